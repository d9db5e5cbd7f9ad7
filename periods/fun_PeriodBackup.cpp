/*
 * Exports the tables of one period, together with the global ones, into a temporary folder, adds a
 * manifest naming them, and zips the folder once the database snapshot has ended. Which tables
 * belong is decided from their names alone. A run over several periods repeats this in order, and
 * the range it works on comes from a builder that takes the last period of a year from a callback.
 * Database exceptions become result texts in the two backup functions, while the period lookup and
 * the list builder let them through.
 */
#include "fun_PeriodBackup.h"

#include "OrvaneZip.h"
#include "WorkFolder.h"
#include "RecordSetFile.h"
#include "dmd_DataModule.h"
#include "fun_CurrentPeriod.h"
#include "fun_PeriodCode.h"
#include "fun_SQLPublic.h"
#include "fun_Schema.h"
#include "fun_SqlDialect.h"
#include "var_GlobeUnit.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {

QString MissingPeriodMessage(const QString &period)
{
    return QStringLiteral("期：") + period + QStringLiteral("不存在，请检查");
}

// The system parameters as saved with a period: every column as it is, the
// current period (DQYWQ) replaced by the saved one.
QString SysMsgQuery()
{
    // The columns are listed one by one so that f_Csz can be swapped in its own place under its
    // own name, keeping the table's column order. The single placeholder takes the period, so only
    // the DQYWQ row of the saved copy differs from the live table.
    QStringList columns;
    for (const QString &c : SqlDialect::ColumnNames(QStringLiteral("tbSysMsg")))
        columns << (c.compare(QLatin1String("f_Csz"), Qt::CaseInsensitive) == 0
                        ? QStringLiteral("CASE WHEN upper(f_Csmc) = 'DQYWQ' THEN ? ELSE f_Csz "
                                         "END AS f_Csz")
                        : c);
    return QStringLiteral("SELECT %1 FROM tbSysMsg").arg(columns.join(QStringLiteral(", ")));
}

// The period list is cut by comparing codes as text, which matches their order because they have
// equal length: a backup of 200311 keeps 200311 and leaves out 200312.
TFileResult SaveForPeriod(const QString &table, const QString &period, const QString &file)
{
    if (table.compare(QLatin1String("tbxtjzq"), Qt::CaseInsensitive) == 0)
        return RecordSetFile::SaveQuery(
            DM.g_conn, QStringLiteral("SELECT * FROM tbxtjzq WHERE f_jzq <= ?"), {period}, file);
    if (table.compare(QLatin1String("tbSysMsg"), Qt::CaseInsensitive) == 0)
        return RecordSetFile::SaveQuery(DM.g_conn, SysMsgQuery(), {period}, file);
    return RecordSetFile::SaveTable(DM.g_conn, table, file);
}

TFileResult WriteManifest(const QString &file, const QStringList &tables)
{
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly))
        return TFileResult::Fail(QStringLiteral("无法写入文件 %1：%2")
                                     .arg(QDir::toNativeSeparators(file), out.errorString()));
    QStringList lines{kBackupMark, g_sProgramVersion};
    lines << tables;
    out.write((lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8());
    // The result of the write above needs no check of its own: QSaveFile remembers a write error
    // and then refuses the commit, so a partial manifest never appears under its final name.
    if (!out.commit())
        return TFileResult::Fail(QStringLiteral("无法写入文件 %1：%2")
                                     .arg(QDir::toNativeSeparators(file), out.errorString()));
    return {};
}

} // namespace

QString DefaultSafekeepingFolder(const QString &name)
{
    QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (base.isEmpty())
        base = QDir::homePath();
    return QDir(base).filePath(QStringLiteral("Orvane/") + name);
}

QString TablePeriod(const QString &table)
{
    // The shortest name that can carry a period is "tb", six digits, "_" and one more character,
    // ten in all. The length is tested before at(8), which must not be called beyond the end of
    // the text.
    if (!IsAllowedTableName(table) || table.size() < 10 || table.at(8) != u'_')
        return QString();
    const QString period = table.mid(2, 6);
    return IsValidPeriodCode(period) ? period : QString();
}

bool IsGlobalTable(const QString &table)
{
    // Global is what remains: an allowed name from which no period can be read.
    return IsAllowedTableName(table) && TablePeriod(table).isEmpty();
}

QStringList BuildPeriodRange(const QString &start, const QString &end,
                             const std::function<int(int year)> &lastOfYear, QString *message,
                             TRangeField *field)
{
    auto refuse = [&](const QString &text, TRangeField f) {
        if (message)
            *message = text;
        if (field)
            *field = f;
        return QStringList();
    };
    // The end is checked before the start, so when both are wrong the message and the field are
    // about the end.
    if (end.size() <= 5 || !IsPeriodCode(end))
        return refuse(QStringLiteral("输入的终止期不对，请检查！"), TRangeField::End);
    if (start.size() <= 5 || !IsPeriodCode(start))
        return refuse(QStringLiteral("输入的起始期不对，请检查！"), TRangeField::Start);
    if (end < start)
        return refuse(QStringLiteral("起始业务期大于终止业务期！\r\n请重新选择！"),
                      TRangeField::Start);
    if (message)
        message->clear();
    if (field)
        *field = TRangeField::None;
    const int firstYear = start.left(4).toInt(), lastYear = end.left(4).toInt();
    QStringList periods;
    for (int year = firstYear; year <= lastYear; ++year) {
        const int from = year == firstYear ? start.mid(4, 2).toInt() : 1;
        // The clamp needs from to be at most 99, which the checks above ensure. Example: start
        // 200211, end 200402, with the callback giving 12 for 2002 and 0 for 2003, yields 200211,
        // 200212, 200301, 200401 and 200402.
        const int to =
            year == lastYear ? end.mid(4, 2).toInt() : std::clamp(lastOfYear(year), from, 99);
        for (int n = from; n <= to; ++n)
            periods << QStringLiteral("%1%2")
                           .arg(year, 4, 10, QLatin1Char('0'))
                           .arg(n, 2, 10, QLatin1Char('0'));
    }
    return periods;
}

QStringList BuildBackupPeriodList(const QString &start, const QString &end, QString *message,
                                  TRangeField *field)
{
    auto lastOfYear = [](int year) {
        const QString y = QStringLiteral("%1").arg(year, 4, 10, QLatin1Char('0'));
        const QString last = SelectValue(QStringLiteral("SELECT MAX(f_jzq) FROM tbxtjzq WHERE "
                                                        "f_jzq >= ? AND f_jzq <= ?"),
                                         {y + QStringLiteral("01"), y + QStringLiteral("99")})
                                 .toString();
        // MAX over no rows is NULL, which reads as an empty text and so gives 0; the range builder
        // raises that to the first number of the year.
        return IsPeriodCode(last) ? last.mid(4, 2).toInt() : 0;
    };
    return BuildPeriodRange(start, end, lastOfYear, message, field);
}

bool PeriodExists(const QString &period)
{
    return SelectValue(QStringLiteral("SELECT f_jzq FROM tbxtjzq WHERE f_jzq = ?"), {period})
        .isValid();
}

TFileResult BackupPeriod(const QString &period, const QString &folder,
                         const TSafekeepingProgress &progress)
{
    if (!IsPeriodCode(period))
        return TFileResult::Fail(MissingPeriodMessage(period));
    // A folder of this backup's own, readable by this user only; what a
    // killed backup left of its own goes first.
    TWorkFolder work(kBackupWorkPrefix);
    if (!work.isValid())
        return TFileResult::Fail(QStringLiteral("无法创建临时文件夹：%1").arg(work.errorString()));

    qint64 rows = 0;
    try {
        // Opened before the existence check, so that the answer and the tables read below belong
        // to the same state. It ends with the try block, so the slower packing doesn't hold it.
        TPeriodSnapshot snapshot;
        if (!PeriodExists(period))
            return TFileResult::Fail(MissingPeriodMessage(period));
        const QStringList all = SqlDialect::TableNames();
        QStringList saved;
        for (int i = 0; i < all.size(); ++i) {
            const QString &table = all.at(i);
            const QString of = TablePeriod(table);
            if (of == period || IsGlobalTable(table)) {
                const TFileResult r = SaveForPeriod(table, period, work.filePath(table));
                if (!r)
                    return r;
                rows += r.rows;
                saved << table;
            }
            // Skipped tables count too, so the figure rises evenly; it stops at 90 and leaves the
            // rest to the packing. With 30 tables, the tenth reports 30.
            if (progress)
                progress(int((i + 1) * 90 / all.size()));
        }
        const TFileResult m = WriteManifest(work.filePath(period + QStringLiteral(".Txt")), saved);
        if (!m)
            return m;
    } catch (const EDatabaseError &e) {
        return TFileResult::Fail(e.Text());
    }

    // The target folder is touched only after all reading has succeeded, so a failed export
    // creates nothing there.
    if (!MakePrivatePath(folder))
        return TFileResult::Fail(
            QStringLiteral("无法创建文件夹 %1").arg(QDir::toNativeSeparators(folder)));
    const TFileResult zip = OrvaneZip(work.path(), QDir(folder).filePath(period),
                                      QStringLiteral("正在压缩..."), kVrxOverwrite);
    if (!zip)
        return zip;
    if (progress)
        progress(100);
    return {true, QString(), rows};
}

TBackupRun BackupPeriods(const QStringList &periods, const QString &folder,
                         const TOverwriteQuestion &overwrite, const TSafekeepingProgress &progress)
{
    TBackupRun run;
    for (const QString &period : periods) {
        try {
            // Looked up before the overwrite question, so that the operator isn't asked about a
            // period that can't be saved.
            if (!PeriodExists(period)) {
                run.message = MissingPeriodMessage(period);
                return run;
            }
        } catch (const EDatabaseError &e) {
            run.message = e.Text();
            return run;
        }
        const QString archive = QDir(folder).filePath(period + QStringLiteral(".Vrx"));
        // Without a question callback an existing archive is kept. A skipped period isn't counted
        // in saved and leaves no message, so an empty message means the run reached its end.
        if (QFileInfo::exists(archive) && !(overwrite && overwrite(period)))
            continue;
        const TFileResult r = BackupPeriod(period, folder, progress);
        if (!r) {
            run.message = r.error;
            return run;
        }
        ++run.saved;
    }
    return run;
}

TFileResult ReadListFile(const QString &file, QStringList *lines, qint64 maxBytes)
{
    lines->clear();
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        return TFileResult::Fail(QStringLiteral("无法打开文件 %1：%2")
                                     .arg(QDir::toNativeSeparators(file), in.errorString()));
    if (in.size() > maxBytes)
        return TFileResult::Fail(
            QStringLiteral("文件 %1 太大，不是本程序写的清单").arg(QDir::toNativeSeparators(file)));
    // The read is bounded as well as the size check, so a file that grows in between can't exceed
    // the limit. Trimming removes the CR left by splitting at LF.
    const QString text = QString::fromUtf8(in.read(maxBytes));
    for (const QString &line : text.split(u'\n')) {
        const QString l = line.trimmed();
        if (!l.isEmpty())
            *lines << l;
    }
    return {};
}

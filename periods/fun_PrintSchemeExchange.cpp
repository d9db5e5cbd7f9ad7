/*
 * Packs the print-layout tables of one kind into an archive and loads such an archive back into
 * the database. Export runs from the table list through one data file per table and a list file in
 * a working folder to the zip. Import unpacks into a working folder, finds the list file, checks
 * its names and then replaces the tables. A data file bears the bare table name, so a line of the
 * list serves both as table name and as file name. Failures travel as TFileResult, and the
 * database exceptions caught here are turned into one.
 */
#include "fun_PrintSchemeExchange.h"

#include "OrvaneZip.h"
#include "RecordSetFile.h"
#include "WorkFolder.h"
#include "dmd_DataModule.h"
#include "fun_PeriodBackup.h"
#include "fun_SQLPublic.h"
#include "fun_Schema.h"
#include "fun_SqlDialect.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryDir>

namespace {

// Upper case, because IsOfKind upper-cases the table name before it searches. The marks do not
// overlap: "TBSTDPRN" does not contain "TBPRN", so a report table of that form is not taken for a
// bill table.
QString KindMark(TSchemeKind kind)
{
    return kind == TSchemeKind::Bill ? QStringLiteral("TBPRN") : QStringLiteral("TBSTD");
}

bool IsOfKind(const QString &table, TSchemeKind kind)
{
    return table.toUpper().contains(KindMark(kind));
}

// The list file of an archive unpacked into folder: the ".txt" member whose
// name ends the archive's name, the longest such; else the only ".txt" member.
QString FindListFile(const QString &folder, const QString &archiveFile)
{
    QString base = QFileInfo(archiveFile).fileName();
    if (base.endsWith(QLatin1String(".Vrx"), Qt::CaseInsensitive))
        base.chop(4);
    QStringList texts;
    QString best;
    for (const QString &name : QDir(folder).entryList(QDir::Files | QDir::Hidden)) {
        if (!name.endsWith(QLatin1String(".txt"), Qt::CaseInsensitive))
            continue;
        texts << name;
        const QString scheme = name.chopped(4);
        // With "AB.Vrx" holding "B.txt" and "AB.txt", both names end the base "AB" and the longer
        // one wins. The match is case-sensitive, unlike the tests of the extensions. An empty
        // scheme, from a member called just ".txt", would end every base and is therefore left out
        // here.
        if (!scheme.isEmpty() && base.endsWith(scheme) && name.size() > best.size())
            best = name;
    }
    // Helps when the archive was renamed so that no member matches. With several unmatched texts
    // the choice would be arbitrary, so the result stays empty and ImportScheme refuses the
    // archive.
    if (best.isEmpty() && texts.size() == 1)
        best = texts.first();
    return best;
}

} // namespace

QString SchemeName(TSchemeKind kind, const QDate &date)
{
    return (kind == TSchemeKind::Bill ? QStringLiteral("单据打印方案")
                                      : QStringLiteral("报表打印方案")) +
           date.toString(QStringLiteral("yyyy-MM-dd"));
}

// Dictionary tables are not filtered out, so a bill export can carry them; ImportScheme is the
// place that passes them over. Database errors are not caught here, the caller has to do it.
QStringList SchemeTables(TSchemeKind kind)
{
    QStringList tables;
    for (const QString &table : SqlDialect::TableNames())
        if (IsOfKind(table, kind) && IsAllowedTableName(table))
            tables << table;
    return tables;
}

bool IsDictionaryTable(const QString &table)
{
    static const QStringList names{QStringLiteral("TBPRNSOURCENAME"), QStringLiteral("TBPRNINV"),
                                   QStringLiteral("TBPRNCELLDATA"),
                                   QStringLiteral("TBPRNFORMDATA")};
    return names.contains(table.toUpper());
}

TFileResult ExportScheme(TSchemeKind kind, const QString &folder, const QDate &date,
                         const TSchemeProgress &progress)
{
    const QString scheme = SchemeName(kind, date);
    TWorkFolder work(kSchemeExportPrefix);
    if (!work.isValid())
        return TFileResult::Fail(QStringLiteral("无法创建临时文件夹：%1").arg(work.errorString()));
    QStringList tables;
    try {
        tables = SchemeTables(kind);
    } catch (const EDatabaseError &e) {
        return TFileResult::Fail(e.Text());
    }
    for (qsizetype i = 0; i < tables.size(); ++i) {
        if (const TFileResult r =
                RecordSetFile::SaveTable(DM.g_conn, tables.at(i), work.filePath(tables.at(i)));
            !r)
            return r;
        // Saving takes the first 90 percent and the zip the rest: with 8 tables the first reports
        // 11 and the last 90. Without tables the body is not entered, so the division never meets
        // a zero.
        if (progress)
            progress(int((i + 1) * 90 / tables.size()));
    }
    QSaveFile list(work.filePath(scheme + QStringLiteral(".txt")));
    if (!list.open(QIODevice::WriteOnly))
        return TFileResult::Fail(list.errorString());
    for (const QString &t : tables)
        list.write((t + QStringLiteral("\r\n")).toUtf8());
    // QSaveFile remembers a failed write and then fails the commit, so the writes above need no
    // check of their own. The list has its final name only after the commit, which must therefore
    // come before the zip.
    if (!list.commit())
        return TFileResult::Fail(list.errorString());

    // The folders made for the archive are private, as the archive is.
    if (!MakePrivatePath(folder))
        return TFileResult::Fail(
            QStringLiteral("无法创建文件夹 %1").arg(QDir::toNativeSeparators(folder)));
    const TFileResult zip = OrvaneZip(work.path(), QDir(folder).filePath(scheme),
                                      QStringLiteral("正在压缩..."), kVrxOverwrite);
    if (zip && progress)
        progress(100);
    return zip;
}

TFileResult ImportScheme(TSchemeKind kind, const QString &archiveFile,
                         const TSchemeProgress &progress)
{
    TWorkFolder work(kSchemeImportPrefix);
    if (!work.isValid())
        return TFileResult::Fail(QStringLiteral("无法创建临时文件夹：%1").arg(work.errorString()));
    if (const TFileResult r = UnpackVrxFile(archiveFile, work.path(), kVrxOverwrite,
                                            kVrxMaxUnpackedBytes, QStringLiteral("正在解压..."));
        !r)
        return r;
    const QString listFile = FindListFile(work.path(), archiveFile);
    if (listFile.isEmpty())
        return TFileResult::Fail(
            QStringLiteral("打印方案 %1 中没有表清单").arg(QFileInfo(archiveFile).fileName()));
    QStringList lines;
    if (const TFileResult r = ReadListFile(work.filePath(listFile), &lines); !r)
        return r;

    // Every name is checked before the first table is touched.
    QStringList tables;
    for (const QString &table : lines) {
        // This test stands before the skipping below, so an unknown name refuses the archive
        // whatever kind it looks like. It also stands before the name is used as a path or handed
        // to ReplaceTable.
        if (!IsAllowedTableName(table))
            return TFileResult::Fail(
                QStringLiteral("打印方案中的表名 %1 不是本系统的表，已拒绝导入").arg(table));
        // A table passed over here does not reach the member check, so its data may be absent from
        // the archive.
        if (IsDictionaryTable(table) || !IsOfKind(table, kind))
            continue;
        if (!QFileInfo(work.filePath(table)).isFile())
            return TFileResult::Fail(QStringLiteral("打印方案中缺少表 %1 的数据").arg(table));
        tables << table;
    }

    qint64 rows = 0;
    // A failed ReplaceTable leaves by its result and a database exception by the catch, both
    // before Commit. A list that leaves no tables commits an empty transaction and succeeds with 0
    // rows.
    try {
        TTransaction t;
        for (qsizetype i = 0; i < tables.size(); ++i) {
            const TFileResult r =
                RecordSetFile::ReplaceTable(DM.g_conn, tables.at(i), work.filePath(tables.at(i)));
            if (!r)
                return r; // the transaction rolls back
            rows += r.rows;
            if (progress)
                progress(int((i + 1) * 100 / tables.size()));
        }
        t.Commit();
    } catch (const EDatabaseError &e) {
        return TFileResult::Fail(e.Text());
    }
    return {true, QString(), rows};
}

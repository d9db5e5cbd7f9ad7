#include "DataTransferUnit.h"

#include "OrvaneZip.h"
#include "RecordSetFile.h"
#include "WorkFolder.h"
#include "cls_BillKind.h"
#include "cls_Com.h"
#include "dmd_DataModule.h"
#include "fun_SQLPublic.h"
#include "fun_Schema.h"
#include "fun_instore.h"
#include "fun_output.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QSqlError>
#include <QTextStream>

#include <algorithm>
#include <map>

namespace {

const QString kListFile = QStringLiteral("ddd.txt");
const QString kSysMsgFile = QStringLiteral("tbsysmsg");
// A list file names the files of one folder: more than this is not ours.
constexpr int kMaxListLines = 10000;

// What a bill-line item is dated by, and the text of a line that exists already.
struct TLineItem
{
    const char *item;
    const char *dateColumn;
    const char *conflict;
    // The bill kind whose save posts these lines, and its rules.
    const TBillKind &(*kind)();
    const TBillRules &(*rules)();
};
const TBillRules &NoRules()
{
    static const TBillRules rules;
    return rules;
}
const TLineItem kLineItems[] = {
    {"clrk", "f_rkrq", "==============入库单号", &InStoreKind, &InStoreRules},
    {"clck", "f_ckrq", "==============出库单号", &OutStoreKind, &OutStoreRules},
    {"clsy", "f_syrq", "==============损溢单号", &ProfitLossKind, &NoRules},
};
const TLineItem *LineItem(const QString &item)
{
    for (const TLineItem &l : kLineItems)
        if (item.compare(QLatin1String(l.item), Qt::CaseInsensitive) == 0)
            return &l;
    return nullptr;
}

// Every file of the folder, but those that keep says to keep.
void ClearFiles(const QString &folder, bool (*keep)(const QString &name) = nullptr)
{
    QDir dir(folder);
    for (const QString &name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System))
        if (!keep || !keep(name))
            dir.remove(name);
}

QString FilePath(const QString &folder, const QString &name)
{
    return folder + u'/' + name;
}

TFileResult Save(const QString &sql, const QVariantList &params, const QString &file)
{
    return RecordSetFile::SaveQuery(DM.g_conn, sql, params, file);
}

// The progress of one build. Writing the table files and packing them each
// go through every row once, so each takes half of the bar. Only a change of
// step or percent is told: the packer reports every chunk it writes.
class TBuildSteps
{
public:
    TBuildSteps(const TPackageProgress &progress, int files) : progress_(progress), files_(std::max(files, 1)) {}

    void Saving(const QString &table) { Tell(QStringLiteral("正在导出%1...").arg(table), saved_++ * 50 / files_); }
    TVrxProgress Packing()
    {
        if (!progress_)
            return {};
        return [this](const QString &caption, qint64 done, qint64 total) {
            Tell(caption, 50 + int(total > 0 ? done * 50 / total : 0));
        };
    }
    void Done() { Tell(step_, 100); }

private:
    void Tell(const QString &step, int percent)
    {
        if (!progress_ || (step == step_ && percent == percent_))
            return;
        step_ = step;
        percent_ = percent;
        progress_(step, percent);
    }
    const TPackageProgress &progress_;
    const int files_;
    int saved_ = 0;
    QString step_;
    int percent_ = -1;
};

// The files an item adds to a package for each period.
int FilesOfItem(const QString &item)
{
    return item == QLatin1String("clrhj") || item == QLatin1String("clyhj") ? 2 : 1;
}

// The rows of a table in the order of its key. Without an order a table
// comes in the order its rows happen to lie in (on the server the order of
// their last changes), and rows of one store room and material stop being
// neighbours: the same data packed to half as much again.
QString OrderByKey(const QString &item)
{
    const TTableDef *def = FindPeriodTableDef(item);
    if (!def || def->primaryKey.isEmpty())
        return QString();
    return QStringLiteral(" ORDER BY ") + def->primaryKey.join(u',');
}

TFileResult PackItem(const QString &p, const QString &item, const QString &start,
                     const QString &end, const QString &folder, TBuildSteps &steps)
{
    auto save = [&](const QString &suffix, const QString &where, const QVariantList &params) {
        const QString table = PeriodTable(p, suffix);
        steps.Saving(table);
        return Save(QStringLiteral("SELECT * FROM ") + table + where + OrderByKey(suffix), params,
                    FilePath(folder, table));
    };
    if (item == QLatin1String("clrhj")) {
        const QString range = QStringLiteral(" WHERE f_rq >= ? AND f_rq <= ?");
        TFileResult r = save(item, range, {start, end});
        if (!r)
            return r;
        return save(QStringLiteral("clrpc"), range, {start, end});
    }
    if (item == QLatin1String("clyhj")) {
        TFileResult r = save(item, QString(), {});
        if (!r)
            return r;
        return save(QStringLiteral("clypc"), QString(), {});
    }
    if (const TLineItem *line = LineItem(item)) {
        const QString date = QLatin1String(line->dateColumn);
        return save(item, QStringLiteral(" WHERE ") + date + QStringLiteral(" >= ? AND ") + date +
                              QStringLiteral(" <= ? AND f_scbz = '0'"),
                    {start, end});
    }
    return save(item, QString(), {});
}

// What a caller puts into the table folder to travel with the package; any
// other file there is left from a build that did not end, and is not sent.
bool TravelsWithPackage(const QString &name)
{
    return name.compare(QLatin1String("Setup.Cfg"), Qt::CaseInsensitive) == 0 ||
           name.compare(QLatin1String("qmr.txt"), Qt::CaseInsensitive) == 0;
}

// The list file, then the archive; the table folder is emptied either way.
TFileResult WriteAndPack(const QString &start, const QString &end, const QString &tableFolder,
                         const QString &packageFolder, TBuildSteps &steps)
{
    QFile list(FilePath(tableFolder, kListFile));
    if (!list.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return TFileResult::Fail(QStringLiteral("不能写入文件：%1").arg(list.fileName()));
    QStringList names = QDir(tableFolder).entryList(QDir::Files | QDir::Hidden | QDir::System);
    if (!names.contains(kListFile))
        names << kListFile;
    QByteArray text = (start + u',' + end + u'\n').toUtf8();
    for (const QString &name : names)
        text += (name + u'\n').toUtf8();
    const bool written = list.write(text) == text.size();
    list.close();
    TFileResult r = written ? OrvaneZip(tableFolder, FilePath(packageFolder, QStringLiteral("SendDataFile")),
                                        QStringLiteral("正在压缩..."), kVrxOverwrite, steps.Packing())
                            : TFileResult::Fail(QStringLiteral("不能写入文件：%1").arg(list.fileName()));
    ClearFiles(tableFolder);
    if (r)
        steps.Done();
    return r;
}

// ---- merge --------------------------------------------------------------

// A package's table file: the table it names and what is merged how.
struct TPackageTable
{
    QString file;   // as listed
    QString period; // six digits
    QString item;   // lower case suffix
};

// The order in which a package's tables are written. The partner's lines
// first: replacing them takes the old ones out of the totals and posts the
// new ones. Its totals rows after them, so a received row replaces its key
// whatever the lines posted there.
int MergeRank(const QString &item)
{
    if (LineItem(item))
        return 0;
    if (item == QLatin1String("clrhj") || item == QLatin1String("clrpc") || item == QLatin1String("clyhj") ||
        item == QLatin1String("clypc"))
        return 1;
    return 2;
}

// The columns of a received set that the local table has, by the schema's
// spelling, with their positions in the set. Names from the file never reach
// a statement: only the schema's do.
struct TColumnMap
{
    QStringList names;
    QList<int> positions;
};
TColumnMap MapColumns(const RecordSetFile::TRecordSet &set, const QString &item)
{
    TColumnMap map;
    const TTableDef *def = FindPeriodTableDef(item);
    if (!def)
        return map;
    for (const TColumnDef &c : def->columns) {
        const int at = set.ColumnIndex(c.name);
        if (at >= 0) {
            map.names << c.name;
            map.positions << at;
        }
    }
    return map;
}

QSqlQuery Prepare(const QString &sql)
{
    QSqlQuery q(DM.g_conn);
    if (!q.prepare(sql))
        ThrowDatabaseError(q.lastError().text());
    return q;
}

void Exec(QSqlQuery &q)
{
    if (!q.exec())
        ThrowDatabaseError(q.lastError().text());
}

QVariant Value(const QVariantList &row, int at)
{
    return at >= 0 && at < row.size() ? row.at(at) : QVariant();
}

QString Marks(qsizetype count)
{
    QStringList marks;
    for (qsizetype i = 0; i < count; ++i)
        marks << QStringLiteral("?");
    return marks.join(u',');
}

void InsertRows(const QString &table, const RecordSetFile::TRecordSet &set, const TColumnMap &map)
{
    QSqlQuery insert =
        Prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(table, map.names.join(u','), Marks(map.names.size())));
    for (const QVariantList &row : set.rows) {
        for (int at : map.positions)
            insert.addBindValue(Value(row, at));
        Exec(insert);
    }
}

// The bills whose local lines a merge replaced, for the log.
struct TReplacedLines
{
    QString billWord;
    std::map<QString, int> linesOfBill;
    int lines = 0;
};

class TMerge
{
public:
    TMerge(const QString &code, const QString &folder, int kind, const QString &start, const QString &end)
        : code_(code), folder_(folder), kind_(kind), start_(start), end_(end)
    {
    }

    // Every table read and checked, one at a time, before the first statement:
    // a refused package costs no transaction, and only one table is held.
    bool Check(const std::vector<TPackageTable> &tables, QString &error) const
    {
        for (const TPackageTable &t : tables) {
            RecordSetFile::TRecordSet set;
            if (!Read(t, set, error))
                return false;
            if (kind_ == kBranchItems && !CheckBranchRows(t, set, error))
                return false;
        }
        return true;
    }

    // Table by table again, each read, checked and written before the next
    // is read. Throws EDatabaseError.
    void Apply(const std::vector<TPackageTable> &tables)
    {
        for (const TPackageTable &t : tables) {
            const QString table = PeriodTable(t.period, t.item);
            if (MergeRank(t.item) == 2) {
                ReplaceTable(table, t.file);
                continue;
            }
            RecordSetFile::TRecordSet set;
            QString error;
            if (!Read(t, set, error) || (kind_ == kBranchItems && !CheckBranchRows(t, set, error)))
                throw EDatabaseError(error);
            if (t.item == QLatin1String("clrhj") || t.item == QLatin1String("clrpc"))
                ReplaceByKey(table, set, t.item,
                             t.item == QLatin1String("clrhj")
                                 ? QStringList{"f_rq", "f_ckbm", "f_clbm", "f_cwbm"}
                                 : QStringList{"f_rq", "f_ckbm", "f_clbm", "f_cwbm", "f_pc"});
            else if (t.item == QLatin1String("clyhj") || t.item == QLatin1String("clypc"))
                ReplaceByKey(table, set, t.item,
                             t.item == QLatin1String("clyhj")
                                 ? QStringList{"f_ckbm", "f_clbm", "f_cwbm"}
                                 : QStringList{"f_ckbm", "f_clbm", "f_cwbm", "f_pc"});
            else if (const TLineItem *line = LineItem(t.item))
                MergeLines(t, set, *line);
        }
    }

    // "============== 本地入库单共12行被替换：R000001（10行）、R000002（2行）"
    QStringList ReplacedText() const
    {
        constexpr int kBillsShown = 20;
        QStringList lines;
        for (const TReplacedLines &r : replaced_) {
            if (r.lines == 0)
                continue;
            QStringList bills;
            for (const auto &[bill, count] : r.linesOfBill) {
                if (bills.size() == kBillsShown) {
                    bills << QStringLiteral("等%1张单据").arg(r.linesOfBill.size());
                    break;
                }
                bills << QStringLiteral("%1（%2行）").arg(bill).arg(count);
            }
            lines << QStringLiteral("============== 本地%1共%2行被替换：%3")
                         .arg(r.billWord)
                         .arg(r.lines)
                         .arg(bills.join(QStringLiteral("、")));
        }
        return lines;
    }

    bool conflict = false;

private:
    bool Read(const TPackageTable &t, RecordSetFile::TRecordSet &set, QString &error) const
    {
        const TFileResult r = RecordSetFile::Read(FilePath(folder_, t.file), set);
        if (!r)
            error = r.error;
        return r.ok;
    }

    // A branch sends only its own store room's rows, and lines of the range.
    // The texts are taken as they are stored: a code or date with a blank
    // would be stored with it and missed by the next merge's deletion.
    bool CheckBranchRows(const TPackageTable &t, const RecordSetFile::TRecordSet &set, QString &error) const
    {
        const int store = set.ColumnIndex(QStringLiteral("f_ckbm"));
        const TLineItem *line = LineItem(t.item);
        const int date = line ? set.ColumnIndex(QLatin1String(line->dateColumn))
                              : set.ColumnIndex(QStringLiteral("f_rq"));
        const bool dated = line || t.item == QLatin1String("clrhj") || t.item == QLatin1String("clrpc");
        if (store < 0 || (dated && date < 0)) {
            error = QStringLiteral("============== 数据表%1缺少仓库编码或日期").arg(t.file);
            return false;
        }
        for (const QVariantList &row : set.rows) {
            if (Value(row, store).toString() != code_) {
                error = QStringLiteral("============== 数据表%1含有其他仓库（%2）的数据，不能加载")
                            .arg(t.file, Value(row, store).toString());
                return false;
            }
            if (dated) {
                const QString d = Value(row, date).toString();
                if (!IsDateRange(d, d) || d < start_ || d > end_) {
                    error = QStringLiteral("============== 数据表%1含有通讯日期以外的数据，不能加载").arg(t.file);
                    return false;
                }
            }
        }
        return true;
    }

    // Every received row replaces the local row of its key.
    void ReplaceByKey(const QString &table, const RecordSetFile::TRecordSet &set,
                      const QString &item, const QStringList &key)
    {
        if (set.rows.empty())
            return;
        const TColumnMap map = MapColumns(set, item);
        QList<int> keyAt;
        QStringList where;
        for (const QString &k : key) {
            keyAt << set.ColumnIndex(k);
            where << k + QStringLiteral(" = ?");
        }
        QSqlQuery del = Prepare(QStringLiteral("DELETE FROM %1 WHERE %2").arg(table, where.join(QStringLiteral(" AND "))));
        for (const QVariantList &row : set.rows) {
            for (int at : keyAt)
                del.addBindValue(Value(row, at));
            Exec(del);
        }
        InsertRows(table, set, map);
    }

    // The partner's lines of the range are replaced: the old ones are taken
    // out of the totals and the new ones posted, as a bill's save does. A
    // line that exists as a live line of another store room refuses the
    // package.
    void MergeLines(const TPackageTable &t, const RecordSetFile::TRecordSet &set, const TLineItem &line)
    {
        const TBillKind &kind = line.kind();
        const QString table = PeriodTable(t.period, t.item);
        const QStringList columns = BillLineColumns(kind);
        const int flagAt = int(columns.indexOf(QStringLiteral("f_scbz")));
        const int billAt = int(columns.indexOf(QStringLiteral("f_djh")));
        // Removed and read back in one statement: a line another workstation
        // saves meanwhile is either removed here and taken out of the totals,
        // or stays with its posting.
        QSqlQuery removed = ExecSql(QStringLiteral("DELETE FROM %1 WHERE f_ckbm = ? AND %2 >= ? AND %2 <= ? RETURNING %3")
                                        .arg(table, QLatin1String(line.dateColumn), columns.join(u',')),
                                    {code_, start_, end_});
        TBillRows oldLines;
        TReplacedLines &replaced = ReplacedOf(kind);
        while (removed.next()) {
            if (removed.value(flagAt).toString() != QLatin1String("0"))
                continue; // a deleted line is in no total
            TBillRow row;
            for (int i = 0; i < columns.size(); ++i)
                row.insert(columns.at(i), removed.value(i));
            ++replaced.linesOfBill[removed.value(billAt).toString()];
            ++replaced.lines;
            oldLines.push_back(std::move(row));
        }
        if (removed.lastError().isValid())
            ThrowDatabaseError(removed.lastError().text());
        removed.finish();
        InsertLines(table, set, t.item, line);
        const TColumnMap map = MapColumns(set, t.item);
        const int flag = set.ColumnIndex(QStringLiteral("f_scbz"));
        TBillRows newLines;
        for (const QVariantList &received : set.rows) {
            if (Value(received, flag).toString() != QLatin1String("0"))
                continue;
            TBillRow row;
            for (int i = 0; i < map.names.size(); ++i)
                row.insert(map.names.at(i).toLower(), Value(received, map.positions.at(i)));
            newLines.push_back(std::move(row));
        }
        RepostLines(kind, t.period, oldLines, newLines, line.rules());
    }

    void InsertLines(const QString &table, const RecordSetFile::TRecordSet &set, const QString &item,
                     const TLineItem &line)
    {
        if (set.rows.empty())
            return;
        // The key of a line is its bill number, line number and deletion
        // mark, so the database itself refuses a line that exists as a live
        // one. The inserts run under a savepoint: when one is refused, the
        // transaction is usable again to find out which line it was.
        const int bill = set.ColumnIndex(QStringLiteral("f_djh"));
        const int lineNo = set.ColumnIndex(QStringLiteral("f_dnxh"));
        ExecSql(QStringLiteral("SAVEPOINT exchange_lines"));
        const TColumnMap map = MapColumns(set, item);
        QSqlQuery insert =
            Prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(table, map.names.join(u','), Marks(map.names.size())));
        for (const QVariantList &row : set.rows) {
            for (int at : map.positions)
                insert.addBindValue(Value(row, at));
            if (insert.exec())
                continue;
            const QString error = insert.lastError().text();
            insert.finish();
            ExecSql(QStringLiteral("ROLLBACK TO SAVEPOINT exchange_lines"));
            const QVariant live =
                SelectValue(QStringLiteral("SELECT 1 FROM %1 WHERE f_djh = ? AND f_dnxh = ? AND f_scbz = '0'").arg(table),
                            {Value(row, bill), Value(row, lineNo)});
            if (!live.isValid())
                throw EDatabaseError(error);
            conflict = true;
            throw EDatabaseError(QString::fromUtf8(line.conflict) + Value(row, bill).toString() +
                                 QStringLiteral("已存在，请检查！"));
        }
        ExecSql(QStringLiteral("RELEASE SAVEPOINT exchange_lines"));
    }

    TReplacedLines &ReplacedOf(const TBillKind &kind)
    {
        for (TReplacedLines &r : replaced_)
            if (r.billWord == kind.name)
                return r;
        replaced_.push_back({kind.name, {}, 0});
        return replaced_.back();
    }

    void ReplaceTable(const QString &table, const QString &file)
    {
        const TFileResult r = RecordSetFile::ReplaceTable(DM.g_conn, table, FilePath(folder_, file),
                                                          RecordSetFile::TNullRule::EmptyOrZero);
        if (!r)
            throw EDatabaseError(r.error);
    }

    const QString code_, folder_;
    const int kind_;
    const QString start_, end_;
    std::vector<TReplacedLines> replaced_;
};

// The tables of the list that this side merges, in the order they are
// written, or an error naming the first file that is not of the partner's kind.
bool PackageTables(const QStringList &files, const QStringList &periods, int kind,
                   std::vector<TPackageTable> &tables, QString &error)
{
    QStringList allowed = ItemsOfKind(kind);
    if (kind == kBranchItems)
        allowed << QStringLiteral("clrpc") << QStringLiteral("clypc");
    QSet<QString> seen;
    for (const QString &file : files) {
        const QString lower = file.toLower();
        if (lower == kListFile || lower == QLatin1String("setup.cfg") || lower == QLatin1String("qmr.txt") ||
            lower == kSysMsgFile)
            continue;
        const QString period = lower.mid(2, 6);
        const QString item = lower.mid(9);
        if (!lower.startsWith(QLatin1String("tb")) || lower.size() < 10 || lower.at(8) != u'_' ||
            !IsValidPeriodCode(period) || !allowed.contains(item) || !IsAllowedTableName(file) ||
            seen.contains(lower)) {
            error = QStringLiteral("============== 数据包中的%1不是对方可以传送的数据，不能加载").arg(file);
            return false;
        }
        seen.insert(lower);
        // Tables of periods this side does not have are skipped.
        if (periods.contains(period))
            tables.push_back({file, period, item});
    }
    std::stable_sort(tables.begin(), tables.end(), [](const TPackageTable &a, const TPackageTable &b) {
        return MergeRank(a.item) < MergeRank(b.item);
    });
    return true;
}

} // namespace

QString GetPeriodsInRange(const QString &start, const QString &end)
{
    QSqlQuery q = ExecSql(QStringLiteral("SELECT f_jzq FROM tbxtjzq WHERE (f_qsrq >= ? AND f_qsrq <= ?) "
                                         "OR (f_jsrq >= ? AND f_jsrq <= ?) OR (f_qsrq <= ? AND f_jsrq >= ?) "
                                         "ORDER BY f_jzq"),
                          {start, end, start, end, start, end});
    QString periods;
    while (q.next()) {
        const QString p = q.value(0).toString().trimmed();
        if (IsValidPeriodCode(p))
            periods += p + u';';
    }
    return periods;
}

QString PackageProgressText(const QString &step, int percent)
{
    return QStringLiteral("%1 %2%").arg(step).arg(percent);
}

int CountChar(const QString &text, QChar c)
{
    return static_cast<int>(text.count(c));
}

TFileResult BuildPackage(const QString &start, const QString &end, const QString &items,
                         int kind, const QString &tableFolder, const QString &packageFolder,
                         const TPackageProgress &progress)
{
    try {
        if (!MakePrivatePath(tableFolder) || !MakePrivatePath(packageFolder))
            return TFileResult::Fail(QStringLiteral("不能建立文件夹：%1").arg(tableFolder));
        ClearFiles(tableFolder, &TravelsWithPackage);
        if (items.isEmpty()) {
            TBuildSteps steps(progress, 1);
            steps.Saving(kSysMsgFile);
            const TFileResult r = Save(QStringLiteral("SELECT * FROM tbSysMsg WHERE UPPER(f_Csmc) <> 'PWD' ORDER BY f_Csmc, f_Csz"), {},
                                       FilePath(tableFolder, kSysMsgFile));
            if (!r) {
                ClearFiles(tableFolder);
                return r;
            }
            return WriteAndPack(start, end, tableFolder, packageFolder, steps);
        }
        if (!IsDateRange(start, end) || !IsItemListOfKind(items, kind))
            return TFileResult::Fail(QStringLiteral("通讯日期或数据项不正确"));
        const QStringList periods = SplitItemList(GetPeriodsInRange(start, end));
        if (periods.isEmpty())
            return TFileResult::Fail(QStringLiteral("通讯日期内没有会计期间"));
        QStringList list;
        int files = 0;
        for (const QString &item : SplitItemList(items)) {
            list << item.toLower();
            files += FilesOfItem(list.last()) * int(periods.size());
        }
        TBuildSteps steps(progress, files);
        QFile::remove(FilePath(packageFolder, QStringLiteral("SendDataFile.Vrx")));
        for (const QString &p : periods)
            for (const QString &item : list) {
                const TFileResult r = PackItem(p, item, start, end, tableFolder, steps);
                if (!r) {
                    ClearFiles(tableFolder);
                    return r;
                }
            }
        return WriteAndPack(start, end, tableFolder, packageFolder, steps);
    } catch (const EDatabaseError &e) {
        ClearFiles(tableFolder);
        return TFileResult::Fail(e.Text());
    }
}

TFileResult UnpackPackage(const QString &archiveFolder, const QString &targetFolder)
{
    if (QDir(targetFolder).exists())
        ClearFiles(targetFolder);
    else if (!MakePrivatePath(targetFolder))
        return TFileResult::Fail(QStringLiteral("不能建立文件夹：%1").arg(targetFolder));
    return OrvaneUnZip(FilePath(archiveFolder, QStringLiteral("SendDataFile")), targetFolder,
                       QStringLiteral("正在解压..."), kVrxOverwrite);
}

bool ReadPackageDates(const QString &folder, QString &start, QString &end)
{
    QFile list(FilePath(folder, kListFile));
    if (!list.open(QIODevice::ReadOnly))
        return false;
    const QString first = QString::fromUtf8(list.readLine(256)).trimmed();
    start = first.section(u',', 0, 0).trimmed();
    end = first.section(u',', 1).trimmed();
    return IsDateRange(start, end);
}

TFileResult MergePackage(const QString &code, const QString &folder, int kind, const QString &askedStart,
                         const QString &askedEnd, const TExchangeLog &log)
{
    auto fail = [&](const QString &text) {
        if (log && text.startsWith(QLatin1String("==============")))
            log(text);
        return TFileResult::Fail(text);
    };
    QString start, end;
    if (!ReadPackageDates(folder, start, end))
        return fail(QStringLiteral("数据包的文件清单不正确"));
    // The range is this side's: a package may cover less of it, never more.
    if (!askedStart.isEmpty() || !askedEnd.isEmpty() || kind == kBranchItems) {
        if (!IsDateRange(askedStart, askedEnd))
            return fail(QStringLiteral("通讯日期不正确"));
        const QString from = std::max(start, askedStart), to = std::min(end, askedEnd);
        if (from > to)
            return fail(QStringLiteral("============== 数据包的日期%1-%2不在通讯日期%3-%4以内，不能加载")
                            .arg(start, end, askedStart, askedEnd));
        start = from;
        end = to;
    }
    QFile list(FilePath(folder, kListFile));
    if (!list.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("数据包的文件清单不正确"));
    list.readLine(256);
    QStringList files;
    while (!list.atEnd()) {
        if (files.size() >= kMaxListLines)
            return fail(QStringLiteral("数据包的文件清单不正确"));
        const QString name = QString::fromUtf8(list.readLine(512)).trimmed();
        if (!name.isEmpty())
            files << name;
    }
    try {
        const QStringList periods = SplitItemList(GetPeriodsInRange(start, end));
        if (periods.isEmpty())
            return fail(QStringLiteral("通讯日期内没有会计期间"));
        std::vector<TPackageTable> tables;
        QString error;
        if (!PackageTables(files, periods, kind, tables, error))
            return fail(error);
        TMerge merge(code, folder, kind, start, end);
        if (!merge.Check(tables, error))
            return fail(error);
        TTransaction transaction;
        merge.Apply(tables);
        transaction.Commit();
        if (log)
            for (const QString &line : merge.ReplacedText())
                log(line);
        TFileResult done;
        return done;
    } catch (const EDatabaseError &e) {
        return fail(e.Text());
    }
}

#include "DataTransferUnit.h"

#include "OrvaneZip.h"
#include "RecordSetFile.h"
#include "WorkFolder.h"
#include "cls_BillKind.h"
#include "cls_Com.h"
#include "dmd_DataModule.h"
#include "fun_CurrentPeriod.h"
#include "fun_DatabaseFailure.h"
#include "fun_PeriodTotals.h"
#include "fun_SQLPublic.h"
#include "fun_StockPosting.h"
#include "fun_WideValues.h"
#include "fun_Schema.h"
#include "fun_SqlDialect.h"
#include "fun_instore.h"
#include "fun_output.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QSqlError>
#include <QTextStream>

#include <algorithm>
#include <functional>
#include <optional>
#include <set>

namespace {

const QString kListFile = QStringLiteral("ddd.txt");
const QString kSysMsgFile = QStringLiteral("tbsysmsg");
const QString kSetupCfgFile = QStringLiteral("Setup.Cfg");
const QString kIdentityFile = QStringLiteral("qmr.txt");
// The files of a package that are no table: the list, what travels with the
// package and the system parameters. A list names each at most once, and in
// this spelling only: a file system tells letter cases apart, so another
// case would be another file.
const QStringList kOwnFiles{kListFile, kSetupCfgFile, kIdentityFile, kSysMsgFile};
// A list file names the files of one folder: more than this is not ours.
constexpr int kMaxListLines = 10000;
// Its first line and kMaxListLines names, as the merge reads them.
constexpr qint64 kMaxListBytes = 256 + qint64(kMaxListLines) * 512;

// The member names of a package's list (its lines after the first, the
// range): false when it names more than a list of ours can.
bool ListedMembers(const QByteArray &text, QStringList &names)
{
    names.clear();
    const QList<QByteArray> lines = text.split('\n');
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QString name = QString::fromUtf8(lines.at(i)).trimmed();
        if (name.isEmpty())
            continue;
        if (names.size() >= kMaxListLines)
            return false;
        names << name;
    }
    return true;
}

// A package's table file: the table it names and what is merged how.
struct TPackageTable
{
    QString file;   // as listed
    QString period; // six digits
    QString item;   // lower case suffix
};

// The items a package of the kind carries (kAnyItems: of either kind).
QStringList PackageItems(int kind)
{
    QStringList items;
    if (kind != kBranchItems)
        items << ItemsOfKind(kHeadItems);
    if (kind != kHeadItems)
        items << ItemsOfKind(kBranchItems) << QStringLiteral("clrpc") << QStringLiteral("clypc");
    return items;
}

QString NotPartnerDataText(const QString &file)
{
    return QStringLiteral("============== 数据包中的%1不是对方可以传送的数据，不能加载").arg(file);
}

// The tables a package's list names, each checked by its name: a file that
// is neither one of the package's own (kOwnFiles, in their spelling) nor a
// table of an item of the kind under its period's name, or one listed twice
// (a table in any letter case), refuses the package, named in error.
bool ListedTables(const QStringList &files, int kind, std::vector<TPackageTable> &tables, QString &error)
{
    const QStringList allowed = PackageItems(kind);
    QSet<QString> seen;
    for (const QString &file : files) {
        if (kOwnFiles.contains(file)) {
            if (seen.contains(file)) {
                error = NotPartnerDataText(file);
                return false;
            }
            seen.insert(file);
            continue;
        }
        const QString lower = file.toLower();
        const QString period = lower.mid(2, 6);
        const QString item = lower.mid(9);
        if (!lower.startsWith(QLatin1String("tb")) || lower.size() < 10 || lower.at(8) != u'_' ||
            !IsValidPeriodCode(period) || !allowed.contains(item) || !IsAllowedTableName(file) ||
            seen.contains(lower)) {
            error = NotPartnerDataText(file);
            return false;
        }
        seen.insert(lower);
        tables.push_back({file, period, item});
    }
    return true;
}

// The dates of a package's list from its first line ("20031201,20031231");
// false when they are no range.
bool ListDates(const QByteArray &firstLine, QString &start, QString &end)
{
    const QString first = QString::fromUtf8(firstLine).trimmed();
    start = first.section(u',', 0, 0).trimmed();
    end = first.section(u',', 1).trimmed();
    return IsDateRange(start, end);
}

// A batch row of the period's batch totals (alias t) of which no line of the
// period says anything: no stock-in or opening-stock line, live or deleted,
// whose posting describes the batch (its stock-in date, production date and
// shelf life) on the row.
QString NotDescribedSql(const QString &period)
{
    QStringList none;
    for (const TBillKind *kind : {&InStoreKind(), &OpeningStockKind()}) {
        const std::vector<TStockTotals> posted = kind->PostedTotals();
        if (std::find(posted.begin(), posted.end(), TStockTotals::PeriodBatch) == posted.end())
            continue;
        for (const TKindPass &pass : kind->passes)
            if (!pass.batchDateColumn.isEmpty())
                none << QStringLiteral("NOT EXISTS (SELECT 1 FROM %1 l WHERE l.%2 = t.f_ckbm AND l.%3 = t.f_cwbm "
                                       "AND l.f_clbm = t.f_clbm AND l.f_pc = t.f_pc)")
                            .arg(PeriodTable(period, kind->lineTable), pass.storeColumn, pass.positionColumn);
    }
    return none.isEmpty() ? QStringLiteral("1 = 1") : none.join(QStringLiteral(" AND "));
}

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

// The stock totals table of an item, if it is one.
std::optional<TStockTotals> StockTotalsOf(const QString &item)
{
    for (TStockTotals t : kStockTotalsOrder)
        if (item == StockTotalsSuffix(t))
            return t;
    return std::nullopt;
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
    return name == kSetupCfgFile || name == kIdentityFile;
}

// The list file, then the archive; the table folder is emptied either way.
TFileResult WriteAndPack(const QString &start, const QString &end, const QString &tableFolder,
                         const QString &packageFolder, TBuildSteps &steps)
{
    QFile list(FilePath(tableFolder, kListFile));
    if (!list.open(QIODevice::WriteOnly | QIODevice::Truncate, QFile::ReadOwner | QFile::WriteOwner))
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

// The order in which a package's tables are written: the partner's lines
// first, then its totals rows, then the rest.
int MergeRank(const QString &item)
{
    if (LineItem(item))
        return 0;
    if (StockTotalsOf(item))
        return 1;
    return 2;
}

// The columns of a received file that the local table has, by the schema's
// spelling, with their positions in the file. Names from the file never reach
// a statement: only the schema's do.
struct TColumnMap
{
    QStringList names;
    QList<int> positions;
};
TColumnMap MapColumns(const RecordSetFile::TRowReader &file, const QString &item)
{
    TColumnMap map;
    const TTableDef *def = FindPeriodTableDef(item);
    if (!def)
        return map;
    for (const TColumnDef &c : def->columns) {
        const int at = file.ColumnIndex(c.name);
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

// The movement columns that the exchanged bill lines post to ("f_rksl",
// "f_rkje" ...): a totals table holds in them what the lines hold.
QStringList LinePostedColumns()
{
    QStringList columns;
    for (const TLineItem &l : kLineItems)
        for (const TKindPass &pass : l.kind().passes)
            columns << QStringLiteral("f_%1sl").arg(pass.pair) << QStringLiteral("f_%1je").arg(pass.pair);
    return columns;
}

// Lines a merge holds at a time: each batch is read, written and posted
// before the next is read, so a package of any size takes the memory of one.
int g_mergeBatchLines = 5000;

// A package's file read a row at a time. Throws EDatabaseError when the
// file does not read whole: the caller's transaction undoes what was written.
// The file is named after its table (tb<period>_<item>), and its rows are
// held to the widths the schema gives that table's columns: a value wider
// than its column refuses the package as it is read, so no row, and no
// batch, takes more memory than the schema allows.
class TPackageFile
{
public:
    TPackageFile(const QString &file) : m_file(file), m_table(QFileInfo(file).fileName())
    {
        if (const QString e = m_reader.Open(file); !e.isEmpty())
            throw EDatabaseError(e);
        if (const TTableDef *def = FindPeriodTableDef(m_table.mid(9)))
            m_reader.LimitWidths(ColumnWidths(*def));
    }
    const RecordSetFile::TRowReader &Reader() const { return m_reader; }
    // The next batch of at most g_mergeBatchLines rows; false when no row is left.
    bool NextBatch(std::vector<QVariantList> &rows)
    {
        rows.clear();
        QVariantList row;
        while (!m_done && int(rows.size()) < g_mergeBatchLines) {
            const int more = m_reader.Next(row);
            if (more < 0)
                throw EDatabaseError(Refusal());
            m_done = more == 0;
            if (!m_done) {
                rows.push_back(row);
                ++m_rows;
            }
        }
        return !rows.empty();
    }

private:
    // A value too wide is told as the branch's operator finds it: in a
    // bill's line by the bill, the line as the bill shows it and the field's
    // caption; in another table by the table and the caption.
    QString Refusal() const
    {
        const QString wide = m_reader.WideColumn();
        if (wide.isEmpty())
            return m_reader.Error();
        const QString bill = WideValueBill(m_file, m_table, wide, m_rows);
        return QStringLiteral("============== %1的%2，不能加载")
            .arg(bill.isEmpty() ? QStringLiteral("数据表") + m_table : bill, WideValueField(m_table, wide));
    }

    const QString m_file;
    const QString m_table;
    RecordSetFile::TRowReader m_reader;
    qint64 m_rows = 0;
    bool m_done = false;
};

// The bills whose local lines a merge replaced, for the log: the first bills
// by number and how many there were, and the lines received in their place.
struct TReplacedLines
{
    QString billWord;
    std::vector<std::pair<QString, int>> firstBills;
    int bills = 0;
    int lines = 0;
    int received = 0;
};
constexpr int kBillsShown = 20;

class TMerge
{
public:
    TMerge(const QString &code, const QString &folder, int kind, const QString &start, const QString &end)
        : code_(code), folder_(folder), kind_(kind), start_(start), end_(end)
    {
        sums_.SumInstead();
    }

    // Every table read and checked, a row at a time, before the first
    // statement: a refused package costs no transaction and little memory.
    bool Check(const std::vector<TPackageTable> &tables, QString &error) const
    {
        try {
            for (const TPackageTable &t : tables) {
                TPackageFile file(FilePath(folder_, t.file));
                const TRowCheck check = RowCheck(t, file.Reader(), error);
                if (!check.ok)
                    return false;
                std::vector<QVariantList> rows;
                while (file.NextBatch(rows))
                    for (const QVariantList &row : rows)
                        if (!CheckRow(t, check, row, error))
                            return false;
            }
        } catch (const EDatabaseError &e) {
            error = e.Text();
            return false;
        }
        return true;
    }

    // Table by table again, a batch at a time, each checked and written
    // before the next is read. The lines go first, as a save writes its own
    // before it posts; what they post is summed, and then every totals and
    // payables row the merge changes (those of the received totals rows too)
    // is taken table by table in the saves' one key order, as a save takes
    // its rows (TBillSave::SumInstead): a merge beside saving workstations
    // waits for them, or they for it, and none deadlocks. Throws
    // EDatabaseError.
    void Apply(const std::vector<TPackageTable> &tables)
    {
        for (const TPackageTable &t : tables) {
            if (MergeRank(t.item) == 2) {
                ReplaceTable(PeriodTable(t.period, t.item), t.file);
                continue;
            }
            ReadChecked(t, [&](const RecordSetFile::TRowReader &file, const TBatch &next) {
                if (const TLineItem *line = LineItem(t.item))
                    MergeLines(t, file, next, *line);
                else
                    TakeTotalsRows(t, file, next);
            });
        }
        sums_.FlushSums();
        for (const TPackageTable &t : tables)
            if (MergeRank(t.item) == 1)
                ReadChecked(t, [&](const RecordSetFile::TRowReader &file, const TBatch &next) {
                    ReplaceTotalsRows(PeriodTable(t.period, t.item), file, next, t.item);
                });
        NameReplacedTransfers(tables);
        FollowOpenings(tables);
    }

    // "============== 本地入库单共3行被删除：HQR1（3行）；代之以对方传来的0行", or
    // where no local line was replaced "============== 对方传来的入库单共95行，本地没有单据被删除";
    // then the transfers whose totals were replaced (NameReplacedTransfers).
    QStringList ReplacedText() const
    {
        QStringList lines;
        for (const TReplacedLines &r : replaced_) {
            if (r.lines == 0) {
                if (r.received > 0)
                    lines << QStringLiteral("============== 对方传来的%1共%2行，本地没有单据被删除")
                                 .arg(r.billWord)
                                 .arg(r.received);
                continue;
            }
            QStringList bills;
            for (const auto &[bill, count] : r.firstBills)
                bills << QStringLiteral("%1（%2行）").arg(bill).arg(count);
            if (r.bills > int(r.firstBills.size()))
                bills << QStringLiteral("等%1张单据").arg(r.bills);
            lines << QStringLiteral("============== 本地%1共%2行被删除：%3；代之以对方传来的%4行")
                         .arg(r.billWord)
                         .arg(r.lines)
                         .arg(bills.join(QStringLiteral("、")))
                         .arg(r.received);
        }
        return lines + transfers_;
    }

    bool conflict = false;

private:
    // The periods after the earliest one the merge changed open, one after
    // the other, as a carry-over from it would have made them: the goods
    // and batch openings of the partner's store room with the previous
    // period's closing and the period's opening-stock lines
    // (OpeningSourcesSql, as the rebuild makes them), the batch rows with
    // the previous period's details of their batches, the payables with the
    // previous period's closing of every key. A table the package carries
    // for that period keeps the partner's openings and details.
    void FollowOpenings(const std::vector<TPackageTable> &tables)
    {
        QString earliest;
        std::set<std::pair<QString, QString>> carried;
        for (const TPackageTable &t : tables) {
            if (MergeRank(t.item) == 2)
                continue;
            if (earliest.isEmpty() || t.period < earliest)
                earliest = t.period;
            carried.insert({t.period, t.item});
        }
        if (earliest.isEmpty())
            return;
        QStringList later;
        QSqlQuery q = ExecSql(QStringLiteral("SELECT f_jzq FROM tbxtjzq WHERE f_jzq > ? ORDER BY f_jzq"), {earliest});
        while (q.next())
            if (const QString p = q.value(0).toString().trimmed(); IsValidPeriodCode(p))
                later << p;
        q.finish();
        for (const QString &period : later) {
            const QString previous = PreviousPeriod(period);
            for (TTotalsKind kind : {TTotalsKind::Goods, TTotalsKind::Batch}) {
                const TPeriodTotalsDef &d = TotalsDef(kind);
                if (carried.count({period, d.periodSuffix}))
                    continue;
                const QString table = PeriodTable(period, d.periodSuffix);
                const QString keys = d.keys.join(QStringLiteral(", "));
                const QString sources = OpeningSourcesSql(period, kind);
                const TSumsTarget target{table, d.keys, d.OpeningColumns(), false, true, d.extraColumns, d.extraValues};
                TakeOpeningRows(target,
                                QStringLiteral("SELECT %1 FROM (%2) s WHERE f_ckbm = ? UNION SELECT %1 FROM %3 "
                                               "WHERE f_ckbm = ?")
                                    .arg(keys, sources, table),
                                {code_, code_});
                WriteSums(target,
                          QStringLiteral("SELECT %1, SUM(q), SUM(a) FROM (%2 UNION ALL SELECT %1, 0, 0 FROM %3) o "
                                         "WHERE f_ckbm = ? GROUP BY %1")
                              .arg(keys, sources, table),
                          {code_});
                // Every row of the partner's store room, new to the period or
                // not, holds its batch's details as the carry-over copies
                // them from the previous period's row, but where a line of
                // the period described the batch since.
                CarryExtraColumns(previous, period, kind,
                                  QStringLiteral("t.f_ckbm = ? AND ") + NotDescribedSql(period), {code_});
            }
            // No package carries payables.
            const TPeriodTotalsDef &d = TotalsDef(TTotalsKind::Payables);
            const QString table = PeriodTable(period, d.periodSuffix), from = PeriodTable(previous, d.periodSuffix);
            const QString keys = d.keys.join(QStringLiteral(", "));
            QStringList closings;
            for (const TOpeningColumn &o : d.openings)
                closings << ClosingSql(o, QStringLiteral("f"));
            const TSumsTarget target{table, d.keys, d.OpeningColumns(), false, true, {}, {}};
            TakeOpeningRows(target, QStringLiteral("SELECT %1 FROM %2 UNION SELECT %1 FROM %3").arg(keys, from, table));
            WriteSums(target, QStringLiteral("SELECT %1, %2 FROM %3 f").arg(keys, closings.join(QStringLiteral(", ")), from));
        }
    }

    // On the server the rows whose openings FollowOpenings writes (every
    // key that keySelect gives, a missing row made with the target's extra
    // values) are taken first, in the saves' key order (the texts compared
    // by their characters, PostingOrder's order), and the openings are read
    // afterwards in statements of their own: a save that posted into one of
    // them (an opening-stock bill's, another merge's) has committed by then
    // and is read, and one that comes later waits for the merge and posts
    // onto what it wrote. The database file lets one writer in at a time.
    void TakeOpeningRows(const TSumsTarget &target, const QString &keySelect, const QVariantList &params = {})
    {
        if (!SqlDialect::IsServer())
            return;
        QStringList order;
        for (const QString &k : target.keys)
            order << QStringLiteral("w.") + k + QStringLiteral(" COLLATE \"C\"");
        QStringList values;
        for (const QString &k : target.keys)
            values << QStringLiteral("w.") + k;
        const QString touched = target.columns.first();
        // An ON CONFLICT that updates takes the row, even where the update
        // changes nothing.
        ExecSql(QStringLiteral("INSERT INTO %1 (%2) SELECT %3 FROM (%4) w WHERE true ORDER BY %5 "
                               "ON CONFLICT (%6) DO UPDATE SET %7 = %1.%7")
                    .arg(target.table, (target.keys + target.extraColumns).join(u','),
                         (values + target.extraValues).join(u','), keySelect, order.join(u','),
                         target.keys.join(u','), touched),
                params);
    }

    // The local transfer lines are not exchanged, so a received totals row
    // knows nothing of this side's transfers into or out of the partner's
    // store room: their figures in the rows it replaces are the partner's.
    // The bills of the range whose period's totals the package carries are
    // named in the log, "============== 本地移库单HQY1移入该仓库，其合计已被对方
    // 传来的合计代替".
    void NameReplacedTransfers(const std::vector<TPackageTable> &tables)
    {
        std::set<QString> periods;
        for (const TPackageTable &t : tables)
            if (MergeRank(t.item) == 1)
                periods.insert(t.period);
        if (periods.empty())
            return;
        const struct
        {
            const char *where, *word;
        } sides[] = {{"f_yrck = ?", "移入"}, {"f_ycck = ? AND f_yrck <> f_ycck", "移出"}};
        for (const auto &side : sides) {
            QStringList bills;
            int count = 0;
            for (const QString &period : periods) {
                const QString where = QStringLiteral(" FROM %1 WHERE %2 AND f_ykrq >= ? AND f_ykrq <= ? AND f_scbz = '0'")
                                          .arg(PeriodTable(period, QStringLiteral("clyk")), QLatin1String(side.where));
                count += SelectValue(QStringLiteral("SELECT COUNT(DISTINCT f_djh)") + where, {code_, start_, end_}).toInt();
                QSqlQuery q = ExecSql(QStringLiteral("SELECT DISTINCT f_djh") + where +
                                          QStringLiteral(" ORDER BY f_djh LIMIT %1").arg(kBillsShown),
                                      {code_, start_, end_});
                while (q.next() && bills.size() < kBillsShown)
                    bills << q.value(0).toString();
            }
            if (count == 0)
                continue;
            if (count > bills.size())
                bills << QStringLiteral("等%1张单据").arg(count);
            transfers_ << QStringLiteral("============== 本地移库单%1%2该仓库，其合计已被对方传来的合计代替")
                              .arg(bills.join(QStringLiteral("、")), QString::fromUtf8(side.word));
        }
    }

    using TBatch = std::function<bool(std::vector<QVariantList> &rows)>;

    // Runs body over a package table's rows, each batch checked as it is read.
    void ReadChecked(const TPackageTable &t,
                     const std::function<void(const RecordSetFile::TRowReader &, const TBatch &)> &body)
    {
        TPackageFile file(FilePath(folder_, t.file));
        QString error;
        const TRowCheck check = RowCheck(t, file.Reader(), error);
        if (!check.ok)
            throw EDatabaseError(error);
        body(file.Reader(), [&](std::vector<QVariantList> &rows) {
            if (!file.NextBatch(rows))
                return false;
            for (const QVariantList &row : rows)
                if (!CheckRow(t, check, row, error))
                    throw EDatabaseError(error);
            return true;
        });
    }

    // The rows of a received totals table, taken with the rows the lines
    // post to before ReplaceTotalsRows changes them.
    void TakeTotalsRows(const TPackageTable &t, const RecordSetFile::TRowReader &file, const TBatch &next)
    {
        const TStockTotals totals = *StockTotalsOf(t.item);
        const int date = file.ColumnIndex(QStringLiteral("f_rq"));
        const int store = file.ColumnIndex(QStringLiteral("f_ckbm"));
        const int position = file.ColumnIndex(QStringLiteral("f_cwbm"));
        const int material = file.ColumnIndex(QStringLiteral("f_clbm"));
        const int batch = file.ColumnIndex(QStringLiteral("f_pc"));
        std::vector<QVariantList> rows;
        std::vector<TStockKey> keys;
        while (next(rows)) {
            keys.clear();
            for (const QVariantList &row : rows)
                keys.push_back({Value(row, date).toString(), Value(row, store).toString(),
                                Value(row, position).toString(), Value(row, material).toString(),
                                Value(row, batch).toString()});
            sums_.TakeStockRows(t.period, totals, keys);
        }
    }

    // Where a branch's rows keep their store room and date.
    struct TRowCheck
    {
        bool ok = false;
        int store = -1;
        int date = -1;
        bool dated = false;
    };
    TRowCheck RowCheck(const TPackageTable &t, const RecordSetFile::TRowReader &file, QString &error) const
    {
        TRowCheck check;
        check.ok = true;
        if (kind_ != kBranchItems)
            return check;
        const TLineItem *line = LineItem(t.item);
        check.store = file.ColumnIndex(QStringLiteral("f_ckbm"));
        check.date = line ? file.ColumnIndex(QLatin1String(line->dateColumn)) : file.ColumnIndex(QStringLiteral("f_rq"));
        check.dated = line || t.item == QLatin1String("clrhj") || t.item == QLatin1String("clrpc");
        if (check.store < 0 || (check.dated && check.date < 0)) {
            error = QStringLiteral("============== 数据表%1缺少仓库编码或日期").arg(t.file);
            check.ok = false;
        }
        return check;
    }

    // A branch sends only its own store room's rows, and lines of the range.
    // The texts are taken as they are stored: a code or date with a blank
    // would be stored with it and missed by the next merge's deletion.
    bool CheckRow(const TPackageTable &t, const TRowCheck &check, const QVariantList &row, QString &error) const
    {
        if (kind_ != kBranchItems)
            return true;
        if (Value(row, check.store).toString() != code_) {
            error = QStringLiteral("============== 数据表%1含有其他仓库（%2）的数据，不能加载")
                        .arg(t.file, Value(row, check.store).toString());
            return false;
        }
        if (check.dated) {
            const QString d = Value(row, check.date).toString();
            if (!IsDateRange(d, d) || d < start_ || d > end_) {
                error = QStringLiteral("============== 数据表%1含有通讯日期以外的数据，不能加载").arg(t.file);
                return false;
            }
        }
        return true;
    }

    // A received totals row takes the place of the local row of its key, but
    // for the movements of the exchanged bill lines: those the local row
    // keeps, as the local lines posted them (a new row gets 0), so the totals
    // go with the lines whatever lines of its own the partner counted and
    // whatever lines of the key this side keeps outside the range.
    void ReplaceTotalsRows(const QString &table, const RecordSetFile::TRowReader &file, const TBatch &next,
                           const QString &item)
    {
        const TStockTotals totals = *StockTotalsOf(item);
        const QStringList keys = StockTotalsKeys(totals);
        const QStringList posted = LinePostedColumns();
        const TColumnMap map = MapColumns(file, item);
        QStringList names, sets;
        QList<int> positions;
        for (int i = 0; i < map.names.size(); ++i) {
            const QString name = map.names.at(i).toLower();
            if (posted.contains(name))
                continue;
            names << name;
            positions << map.positions.at(i);
            if (!keys.contains(name))
                sets << QStringLiteral("%1 = excluded.%1").arg(name);
        }
        QStringList zeroed;
        if (const TTableDef *def = FindPeriodTableDef(item))
            for (const TColumnDef &c : def->columns)
                if (posted.contains(c.name.toLower()))
                    zeroed << c.name.toLower();
        QSqlQuery upsert = Prepare(
            QStringLiteral("INSERT INTO %1 (%2) VALUES (%3) ON CONFLICT (%4) DO %5")
                .arg(table, (names + zeroed).join(u','),
                     Marks(names.size()) + QStringLiteral(",0").repeated(zeroed.size()), keys.join(u','),
                     sets.isEmpty() ? QStringLiteral("NOTHING")
                                    : QStringLiteral("UPDATE SET ") + sets.join(u',')));
        std::vector<QVariantList> rows;
        while (next(rows))
            for (const QVariantList &row : rows) {
                for (int at : positions)
                    upsert.addBindValue(Value(row, at));
                if (!upsert.exec())
                    ThrowDatabaseError(upsert.lastError().text());
            }
    }

    // The partner's lines of the range are replaced: the old ones are taken
    // out of the totals and the new ones posted, as a bill's save does, a
    // batch at a time. A line that exists as a live line of another store
    // room refuses the package.
    void MergeLines(const TPackageTable &t, const RecordSetFile::TRowReader &file, const TBatch &next,
                    const TLineItem &line)
    {
        const TBillKind &kind = line.kind();
        const QString table = PeriodTable(t.period, t.item);
        TReplacedLines &replaced = ReplacedOf(kind);
        NameReplacedBills(table, line, replaced);
        RemoveLines(table, t.period, line, replaced);

        const TColumnMap map = MapColumns(file, t.item);
        const int flag = file.ColumnIndex(QStringLiteral("f_scbz"));
        QSqlQuery insert =
            Prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(table, map.names.join(u','), Marks(map.names.size())));
        std::vector<QVariantList> rows;
        while (next(rows)) {
            InsertLines(insert, table, rows, file, map, line);
            TBillRows received;
            for (const QVariantList &row : rows) {
                if (Value(row, flag).toString() != QLatin1String("0"))
                    continue;
                TBillRow r;
                for (int i = 0; i < map.names.size(); ++i)
                    r.insert(map.names.at(i).toLower(), Value(row, map.positions.at(i)));
                received.push_back(std::move(r));
            }
            replaced.received += int(received.size());
            RepostLines(sums_, kind, t.period, {}, received, line.rules());
        }
    }

    // The bills of the local live lines the merge is to replace, for the log.
    void NameReplacedBills(const QString &table, const TLineItem &line, TReplacedLines &replaced)
    {
        const QString where = QStringLiteral(" FROM %1 WHERE f_ckbm = ? AND %2 >= ? AND %2 <= ? AND f_scbz = '0'")
                                  .arg(table, QLatin1String(line.dateColumn));
        replaced.bills += SelectValue(QStringLiteral("SELECT COUNT(DISTINCT f_djh)") + where, {code_, start_, end_}).toInt();
        QSqlQuery q = ExecSql(QStringLiteral("SELECT f_djh, COUNT(*)") + where +
                                  QStringLiteral(" GROUP BY f_djh ORDER BY f_djh LIMIT %1").arg(kBillsShown),
                              {code_, start_, end_});
        while (q.next() && int(replaced.firstBills.size()) < kBillsShown)
            replaced.firstBills.emplace_back(q.value(0).toString(), q.value(1).toInt());
    }

    // The local lines of the partner's store room in the range, a batch at a
    // time, each removed and read back in one statement and taken out of the
    // totals, until the range holds none: a batch comes back short (or
    // empty) when another workstation took back a bill of it while the
    // statement waited, and the lines that workstation's edit wrote meanwhile
    // are removed by the next.
    // On the server a batch takes its lines in key order (a workstation
    // takes one bill's lines in the same order, LockBillLines), so the two
    // wait for each other and never deadlock. A line another workstation
    // saves after the last batch stays with its posting.
    void RemoveLines(const QString &table, const QString &period, const TLineItem &line, TReplacedLines &replaced)
    {
        const TBillKind &kind = line.kind();
        const QStringList columns = BillLineColumns(kind);
        const int flagAt = int(columns.indexOf(QStringLiteral("f_scbz")));
        const QString date = QLatin1String(line.dateColumn);
        // The database file lets one writer in at a time: there a batch
        // takes its lines in any order, and spares the sort.
        const bool server = SqlDialect::IsServer();
        QSqlQuery remove = Prepare(
            QStringLiteral("DELETE FROM %1 WHERE (f_djh, f_dnxh, f_scbz) IN (SELECT f_djh, f_dnxh, f_scbz FROM %1 "
                           "WHERE f_ckbm = ? AND %2 >= ? AND %2 <= ?%3 LIMIT %4%5) RETURNING %6")
                .arg(table, date, server ? QStringLiteral(" ORDER BY f_djh, f_dnxh, f_scbz") : QString())
                .arg(g_mergeBatchLines)
                .arg(server ? QStringLiteral(" FOR UPDATE") : QString(), columns.join(u',')));
        for (;;) {
            remove.addBindValue(code_);
            remove.addBindValue(start_);
            remove.addBindValue(end_);
            if (!remove.exec())
                ThrowDatabaseError(remove.lastError().text());
            int removed = 0;
            TBillRows oldLines;
            while (remove.next()) {
                ++removed;
                if (remove.value(flagAt).toString() != QLatin1String("0"))
                    continue; // a deleted line is in no total
                TBillRow row;
                for (int i = 0; i < columns.size(); ++i)
                    row.insert(columns.at(i), remove.value(i));
                oldLines.push_back(std::move(row));
            }
            if (remove.lastError().isValid())
                ThrowDatabaseError(remove.lastError().text());
            remove.finish();
            replaced.lines += int(oldLines.size());
            RepostLines(sums_, kind, period, oldLines, {}, line.rules());
            // A statement that waited finds the lines it waited for as they
            // were when it began: the next one, or this check, finds them as
            // they are now.
            if (removed < g_mergeBatchLines && !SelectValue(QStringLiteral("SELECT 1 FROM %1 WHERE f_ckbm = ? AND %2 >= ? AND %2 <= ? LIMIT 1")
                                                 .arg(table, date),
                                             {code_, start_, end_})
                                     .isValid())
                return;
        }
    }

    // The key of a line is its bill number, line number and deletion mark,
    // so the database itself refuses a line that exists as a live one. The
    // inserts run under a savepoint: when one is refused, the transaction is
    // usable again to find out which line it was.
    void InsertLines(QSqlQuery &insert, const QString &table, const std::vector<QVariantList> &rows,
                     const RecordSetFile::TRowReader &file, const TColumnMap &map, const TLineItem &line)
    {
        const int bill = file.ColumnIndex(QStringLiteral("f_djh"));
        const int lineNo = file.ColumnIndex(QStringLiteral("f_dnxh"));
        ExecSql(QStringLiteral("SAVEPOINT exchange_lines"));
        for (const QVariantList &row : rows) {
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
        replaced_.push_back({kind.name, {}, 0, 0, 0});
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
    QStringList transfers_;
    TBillSave sums_;
};

// What the exchange log and the manual load say of a merge the database
// ended half way (the server ended it as a deadlock victim, the connection
// broke, the disk is full): that nothing of it stays, and why, in the
// operator's words. A refusal of the package itself says its own text.
QString MergeEndedText(const EDatabaseError &e)
{
    const QString mark = QStringLiteral("==============");
    if (e.Text().startsWith(mark))
        return e.Text();
    const QString ended = mark + QStringLiteral(" 数据加载中断，本次加载的数据已全部撤回");
    if (dynamic_cast<const EConnectionLost *>(&e))
        return ended + QStringLiteral("：") + kConnectionLostText;
    return WithDatabaseCause(ended, e.Text());
}

// The tables of the list that this side merges, in the order they are
// written, or an error naming the first file that is not of the partner's
// kind. Tables of periods outside the merged range are skipped.
bool PackageTables(const QStringList &files, const QStringList &periods, int kind,
                   std::vector<TPackageTable> &tables, QString &error)
{
    std::vector<TPackageTable> listed;
    if (!ListedTables(files, kind, listed, error))
        return false;
    for (const TPackageTable &t : listed)
        if (periods.contains(t.period))
            tables.push_back(t);
    std::stable_sort(tables.begin(), tables.end(), [](const TPackageTable &a, const TPackageTable &b) {
        return MergeRank(a.item) < MergeRank(b.item);
    });
    return true;
}

// Why a package whose list is text (names: its members) is refused before
// anything of it is written; empty when it may be unpacked. Every name must
// be one a package of the kind carries (ListedTables), and every table of a
// period that this side holds within the package's dates and, where the
// caller gives the range it asked for, within that range: the most a merge
// of it can take. Anything else would only be unpacked to be refused or
// skipped by the merge.
QString ListRefusal(const QByteArray &text, const QStringList &names, int kind, const QString &askedStart,
                    const QString &askedEnd)
{
    std::vector<TPackageTable> tables;
    QString error;
    if (!ListedTables(names, kind, tables, error))
        return error;
    if (tables.empty())
        return QString();
    QString start, end;
    if (!ListDates(text.left(text.indexOf('\n')), start, end))
        return QStringLiteral("数据包的文件清单不正确");
    const bool asked = !askedStart.isEmpty() || !askedEnd.isEmpty();
    if (asked && !IsDateRange(askedStart, askedEnd))
        return QStringLiteral("通讯日期不正确");
    try {
        const QStringList periods = SplitItemList(GetPeriodsInRange(start, end));
        const QStringList askedPeriods = asked ? SplitItemList(GetPeriodsInRange(askedStart, askedEnd)) : periods;
        for (const TPackageTable &t : tables) {
            if (!periods.contains(t.period))
                return QStringLiteral("============== 数据包中的%1属于本方在%2-%3内没有的会计期间%4，不能加载")
                    .arg(t.file, start, end, t.period);
            if (!askedPeriods.contains(t.period))
                return QStringLiteral("============== 数据包中的%1属于通讯日期%2-%3以外的会计期间%4，不能加载")
                    .arg(t.file, askedStart, askedEnd, t.period);
        }
    } catch (const EDatabaseError &e) {
        return e.Text();
    }
    return QString();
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

TFileResult UnpackPackage(const QString &archiveFolder, const QString &targetFolder, int kind,
                          const QString &askedStart, const QString &askedEnd)
{
    if (QDir(targetFolder).exists())
        ClearFiles(targetFolder);
    else if (!MakePrivatePath(targetFolder))
        return TFileResult::Fail(QStringLiteral("不能建立文件夹：%1").arg(targetFolder));
    // The package's list names its members: it is read from the archive
    // first, and only what it names is unpacked, once every name was found
    // to be one this side merges.
    const QString archive = FilePath(archiveFolder, QStringLiteral("SendDataFile.Vrx"));
    QByteArray text;
    if (const TFileResult r = ReadVrxMember(archive, kListFile, kMaxListBytes, text); !r)
        return r;
    QStringList listed;
    if (!ListedMembers(text, listed))
        return TFileResult::Fail(QStringLiteral("数据包的文件清单不正确"));
    if (const QString refusal = ListRefusal(text, listed, kind, askedStart, askedEnd); !refusal.isEmpty())
        return TFileResult::Fail(refusal);
    listed.prepend(kListFile);
    return UnpackListedVrxFile(archive, targetFolder, listed, kVrxOverwrite, UnpackedPackageBytes(),
                               QStringLiteral("正在解压..."));
}

QString ManualLoadFailedText(const QString &mergeError)
{
    QString reason = mergeError;
    while (reason.startsWith(u'='))
        reason.remove(0, 1);
    reason = reason.trimmed();
    return reason.isEmpty() ? QStringLiteral("手工加载失败") : QStringLiteral("手工加载失败：") + reason;
}

int MergeBatchLines()
{
    return g_mergeBatchLines;
}

void SetMergeBatchLines(int lines)
{
    g_mergeBatchLines = std::max(lines, 1);
}

bool ReadPackageDates(const QString &folder, QString &start, QString &end)
{
    QFile list(FilePath(folder, kListFile));
    if (!list.open(QIODevice::ReadOnly))
        return false;
    return ListDates(list.readLine(256), start, end);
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
    QStringList files;
    if (!list.open(QIODevice::ReadOnly) || list.size() > kMaxListBytes || !ListedMembers(list.readAll(), files))
        return fail(QStringLiteral("数据包的文件清单不正确"));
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
        try {
            TTransaction transaction;
            // The merge waits for the workstations it runs beside, however long.
            SqlDialect::UnboundLockWaits();
            // No carry-over or return changes the periods under the merge.
            LockCurrentPeriod(TPeriodLock::Shared);
            merge.Apply(tables);
            transaction.Commit();
        } catch (const EDatabaseError &e) {
            return fail(MergeEndedText(e));
        }
        if (log)
            for (const QString &line : merge.ReplacedText())
                log(line);
        TFileResult done;
        return done;
    } catch (const EDatabaseError &e) {
        return fail(e.Text());
    }
}

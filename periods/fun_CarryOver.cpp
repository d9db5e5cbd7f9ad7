#include "fun_CarryOver.h"

#include "dmd_DataModule.h"
#include "fun_PeriodCode.h"
#include "fun_Prompt.h"
#include "fun_Public.h"
#include "fun_SQLPublic.h"
#include "fun_Schema.h"
#include "fun_SqlDialect.h"
#include "fun_CurrentPeriod.h"
#include "fun_DatabaseFailure.h"
#include "fun_SysParam.h"
#include "var_GlobeUnit.h"

#include "fun_instore.h"

#include <QDate>

#include <map>
#include <utility>

namespace {

struct TMasterStep
{
    const char *suffix;
    const char *status;
};

// Master data in the order copied, with the status line of each.
const TMasterStep kMasterData[] = {
    {"czyda", "正在初始化操作员档案..."},   {"gysda", "正在初始化供应商档案..."},
    {"clda", "正在初始化货物档案..."},      {"bmda", "正在初始化部门档案..."},
    {"ckda", "正在初始化仓库档案..."},      {"rklxda", "正在初始化入库类型档案..."},
    {"cklxda", "正在初始化出库类型档案..."}, {"clyda", "正在初始化货物员档案..."},
    {"cwda", "正在初始化仓位档案..."},
};

struct TMovedTable
{
    const char *suffix;
    const char *dateColumn;
};

// Bills, log and snapshots moved after the totals (whose daily tables move
// with them).
const TMovedTable kMovedTables[] = {
    {"clck", "f_ckrq"}, {"clpd", "f_lrrq"}, {"clrk", "f_rkrq"},  {"clsy", "f_syrq"},
    {"clyk", "f_ykrq"}, {"czrz", "f_jrsj"}, {"pdsy", "f_pdrq"},  {"pdxz", "f_pdrq"},
    {"clkccsh", "f_cshrq"},
};

QString TotalsStatus(TTotalsKind kind)
{
    switch (kind) {
    case TTotalsKind::Goods:
        return QStringLiteral("正在初始化货物月合计表...");
    case TTotalsKind::Payables:
        return QStringLiteral("正在初始化应付月合计表...");
    case TTotalsKind::Batch:
        break;
    }
    return QStringLiteral("正在初始化应收月批次表...");
}

// Every row of the from-period's totals copied into the next period with its
// closing as opening and no movements.
void CopyClosingRows(TTotalsKind kind, const QString &from, const QString &next)
{
    const TPeriodTotalsDef &d = TotalsDef(kind);
    QStringList closings;
    for (const TOpeningColumn &o : d.openings)
        closings << ClosingSql(o, QStringLiteral("f"));
    QStringList copied;
    for (const QString &c : d.keys + d.extraColumns)
        copied << QStringLiteral("f.") + c;
    ExecSql(QStringLiteral("INSERT INTO %1 (%2) SELECT %3, %4 FROM %5 f")
                .arg(PeriodTable(next, d.periodSuffix),
                     (d.keys + d.extraColumns + d.OpeningColumns()).join(QStringLiteral(", ")),
                     copied.join(QStringLiteral(", ")), closings.join(QStringLiteral(", ")),
                     PeriodTable(from, d.periodSuffix)));
}

// One kind of totals: the daily rows after the carry date move; the current
// period's movements become the sums of the daily rows it keeps; every row is
// copied into the next period with its closing as opening; the next period's
// movements become the sums of the moved daily rows.
void CarryTotals(const QString &from, const QString &next, const QString &carryDate,
                 TTotalsKind kind)
{
    MoveRowsAfterCarryDate(TotalsDef(kind).dailySuffix, from, next, QStringLiteral("f_rq"),
                           carryDate);
    RecomputeTotals(from, kind);
    CopyClosingRows(kind, from, next);
    RecomputeTotals(next, kind);
}

using TPayablesKey = std::pair<QString, QString>; // department, supplier

// What the stock-in lines dated after the carry date posted to the period
// payables: their tax-included amounts by the lines' own department and
// supplier, computed as the save computed them.
std::map<TPayablesKey, double> MovedStockInPayables(const QString &from, const QString &carryDate)
{
    std::map<TPayablesKey, double> moved;
    QSqlQuery q = ExecSql(QStringLiteral("SELECT f_bmbm, f_gysbm, f_je, f_clsl FROM %1 "
                                         "WHERE f_rkrq > ? AND f_scbz = '0'")
                              .arg(PeriodTable(from, QStringLiteral("clrk"))),
                          {carryDate});
    while (q.next())
        moved[{q.value(0).toString(), q.value(1).toString()}] +=
            InStoreTaxIncludedAmount(q.value(2).toDouble(), q.value(3).toDouble());
    return moved;
}

// The payables. A daily row is keyed by date and supplier and holds the
// department of the line that created it, so sums of daily rows by
// department move a supplier's stock-ins between departments whenever one
// day's bills come from several. The stock-in amounts therefore move by the
// lines' own departments; the payments keep following the daily rows.
void CarryPayables(const QString &from, const QString &next, const QString &carryDate)
{
    const TPeriodTotalsDef &d = TotalsDef(TTotalsKind::Payables);
    const std::map<TPayablesKey, double> moved = MovedStockInPayables(from, carryDate);
    MoveRowsAfterCarryDate(d.dailySuffix, from, next, QStringLiteral("f_rq"), carryDate);
    const QString keys = d.keys.join(QStringLiteral(", "));
    auto payments = [&](const QString &period) {
        WriteSums({PeriodTable(period, d.periodSuffix), d.keys, {QStringLiteral("f_fkje")}, true,
                   false, {}, {}},
                  QStringLiteral("SELECT %1, SUM(f_brfk) FROM %2 GROUP BY %1")
                      .arg(keys, PeriodTable(period, d.dailySuffix)));
    };
    const QString fromTable = PeriodTable(from, d.periodSuffix);
    payments(from);
    for (const auto &[key, amount] : moved)
        ExecSql(QStringLiteral("UPDATE %1 SET f_rkje = f_rkje - ? WHERE f_bmbm = ? AND "
                               "f_gysbm = ?")
                    .arg(fromTable),
                {amount, key.first, key.second});
    CopyClosingRows(TTotalsKind::Payables, from, next);
    payments(next);
    for (const auto &[key, amount] : moved)
        ExecSql(QStringLiteral("UPDATE %1 SET f_rkje = ? WHERE f_bmbm = ? AND f_gysbm = ?")
                    .arg(PeriodTable(next, d.periodSuffix)),
                {amount, key.first, key.second});
}

// The first day of a period in the period list; empty when it has none.
QString PeriodStart(const QString &period)
{
    const QVariant start =
        SelectValue(QStringLiteral("SELECT f_qsrq FROM tbxtjzq WHERE f_jzq = ?"), {period});
    return start.isValid() && !start.isNull() ? start.toString().trimmed() : QString();
}

} // namespace

bool CarryDateValid(const QString &carryDate)
{
    if (carryDate.size() != 8 || ExtractDigits(carryDate) != carryDate ||
        !QDate::fromString(carryDate, QStringLiteral("yyyyMMdd")).isValid())
        return false;
    const QString start = PeriodStart(g_sCurPeriod);
    if (start.isEmpty() || carryDate < start)
        return false;
    return carryDate <= GetServerNow().toString(QStringLiteral("yyyyMMdd"));
}

QString InvalidCarryDateMessage()
{
    return QStringLiteral("结转日期无效！");
}

QStringList OtherHosts()
{
    QStringList hosts;
    if (!SqlDialect::IsServer())
        return hosts;
    // Our own computer's name as the server keeps it (it cuts long names).
    QSqlQuery q = ExecSql(QStringLiteral(
        "SELECT TRIM(COALESCE(application_name, '')) FROM pg_stat_activity "
        "WHERE datname = current_database() AND backend_type = 'client backend' "
        "AND LOWER(TRIM(COALESCE(application_name, ''))) <> "
        "LOWER(TRIM(current_setting('application_name'))) ORDER BY backend_start, pid"));
    while (q.next())
        hosts << q.value(0).toString();
    return hosts;
}

QString OtherHostsQuestion(const QStringList &hosts)
{
    QString text = QStringLiteral("发现来自主机：");
    for (const QString &h : hosts)
        text += QStringLiteral("\n\t") + h;
    return text + QStringLiteral("\n正对系统进行操作，\n请先断开它们的连接！\n确认要继续结转到下期？");
}

bool CheckOtherHosts(const TPrompter &prompter)
{
    const QStringList hosts = OtherHosts();
    if (hosts.isEmpty())
        return true;
    return prompter.Ask(OtherHostsQuestion(hosts), QStringLiteral("信息"),
                       Prompt::Buttons::YesNo, Prompt::Answer::No,
                       Prompt::Icon::Question) == Prompt::Answer::Yes;
}

void DropPeriodTables(const QString &period)
{
    for (const TTableDef &d : PeriodTableDefs())
        ExecSql(QStringLiteral("DROP TABLE IF EXISTS %1")
                    .arg(PeriodTable(period, d.name.section(u'_', 1).toLower())));
}

void CopyPeriodTable(const QString &suffix, const QString &from, const QString &to)
{
    const QString cols = PeriodColumnList(suffix);
    ExecSql(QStringLiteral("INSERT INTO %1 (%2) SELECT %2 FROM %3")
                .arg(PeriodTable(to, suffix), cols, PeriodTable(from, suffix)));
}

void MoveRowsAfterCarryDate(const QString &suffix, const QString &from, const QString &next,
                            const QString &dateColumn, const QString &carryDate)
{
    const QString cols = PeriodColumnList(suffix);
    const QString source = PeriodTable(from, suffix);
    if (SqlDialect::IsServer()) {
        // One statement, so the rows moved are exactly the rows deleted: as two,
        // each would see the rows committed before it began, and a row
        // committed between them would be deleted without being copied.
        ExecSql(QStringLiteral("WITH moved AS (DELETE FROM %1 WHERE %2 > ? RETURNING %3) "
                               "INSERT INTO %4 (%3) SELECT %3 FROM moved")
                    .arg(source, dateColumn, cols, PeriodTable(next, suffix)),
                {carryDate});
        return;
    }
    // The file's write transaction keeps every other writer out between the two.
    ExecSql(QStringLiteral("INSERT INTO %1 (%2) SELECT %2 FROM %3 WHERE %4 > ?")
                .arg(PeriodTable(next, suffix), cols, source, dateColumn),
            {carryDate});
    ExecSql(QStringLiteral("DELETE FROM %1 WHERE %2 > ?").arg(source, dateColumn), {carryDate});
}

TPeriodResult CarryOver(const QString &from, const QString &next, const QString &carryDate,
                        const TPeriodProgress &progress)
{
    TPeriodResult result;
    const QString startDate = NextStartDate(carryDate);
    if (!IsPeriodCode(from) || next.isEmpty() || next != NextPeriod(from, carryDate) ||
        startDate.isEmpty()) {
        result.error = QStringLiteral("no carry-over from \"%1\" to \"%2\" at \"%3\"")
                           .arg(from, next, carryDate);
        return result;
    }
    progress.Position(0);
    QString newPeriod;
    try {
        TTransaction t;
        // No save runs from here to the commit, and the period started from
        // must still be current: a workstation whose period is out of date
        // would drop the next period's tables with their bills.
        RequireCurrentPeriod(from, TPeriodLock::Exclusive);
        // Read under the lock: the period then ends on the carry date, never
        // before it starts.
        if (carryDate < PeriodStart(from)) {
            result.message = InvalidCarryDateMessage();
            result.error = QStringLiteral("carry date \"%1\" before the start of \"%2\"")
                               .arg(carryDate, from);
            return result;
        }
        progress.Status(QStringLiteral("正在建立月表..."));
        // Tables left by an earlier carry-over that was returned go first.
        DropPeriodTables(next);
        CreatePeriodTables(next);
        int position = 20;
        progress.Position(position);
        for (const TMasterStep &m : kMasterData) {
            progress.Status(QString::fromUtf8(m.status));
            CopyPeriodTable(QLatin1String(m.suffix), from, next);
            if (&m != &kMasterData[0])
                progress.Position(position += 5);
        }
        // The extra barcodes are master data like the rest.
        CopyPeriodTable(QStringLiteral("cltm"), from, next);

        for (TTotalsKind kind : kTotalsKinds) {
            progress.Status(TotalsStatus(kind));
            if (kind == TTotalsKind::Payables)
                CarryPayables(from, next, carryDate);
            else
                CarryTotals(from, next, carryDate, kind);
            progress.Position(position += 5);
        }
        for (const TMovedTable &m : kMovedTables)
            MoveRowsAfterCarryDate(QLatin1String(m.suffix), from, next,
                                   QLatin1String(m.dateColumn), carryDate);
        CopyPeriodTable(QStringLiteral("tcda"), from, next);
        CopyPeriodTable(QStringLiteral("tcnr"), from, next);
        progress.Position(position += 5);

        progress.Status(QStringLiteral("正在修改系统参数..."));
        WriteCurrentPeriod(next);
        ExecSql(QStringLiteral("UPDATE tbxtjzq SET f_jsrq = ? WHERE f_jzq = ?"), {carryDate, from});
        ExecSql(QStringLiteral("DELETE FROM tbxtjzq WHERE f_jzq >= ?"), {next});
        ExecSql(QStringLiteral("INSERT INTO tbxtjzq (f_jzq, f_qsrq, f_jsrq, f_bz) "
                               "VALUES (?, ?, '99999999', '')"),
                {next, startDate});
        // Every opening of the next period is the closing of its key now.
        SetNextOpening(from, next);
        t.Commit();
    } catch (const EPeriodChanged &e) {
        newPeriod = e.Current();
        result.message = result.error = e.Text();
    } catch (const EDatabaseError &e) {
        result.error = e.Text();
        result.message = BusyMessage(e.Text());
        return result;
    }
    if (!newPeriod.isEmpty()) {
        AdoptCurrentPeriod(newPeriod);
        return result;
    }
    AdoptCurrentPeriod(next);
    progress.Position(100);
    result.ok = true;
    return result;
}

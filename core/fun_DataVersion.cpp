/*
 * Decides at start-up whether the database's stored version fits the program, and carries an older
 * database forward step by step. CheckDataVersion reads the parameter, refuses text it can't
 * compare, hands an older database to the installed window and then reads the parameter again.
 * RunDataUpgrade reads the periods once, builds a TUpgrade around them and passes its steps to
 * RunBlock, which gives each block a transaction. Steps are chosen against the version passed in
 * at the beginning, not the one written along the way, and must run in ascending order because
 * later writes of the parameter replace earlier ones.
 */
#include "fun_DataVersion.h"

#include "fun_Prompt.h"
#include "fun_SQLPublic.h"
#include "fun_Schema.h"
#include "fun_SeedData.h"
#include "fun_SqlDialect.h"
#include "fun_SysParam.h"
#include "var_GlobeUnit.h"

#include <QSet>
#include <QSqlQuery>

namespace {

const QString kVersionParam = QStringLiteral("SJKBBH");

// Empty until SetUpgradeWindow is called; CheckDataVersion tests it before the call.
std::function<bool(const QString &)> g_upgradeWindow;

// Both callbacks are optional: calling an empty std::function throws, so each is tested first and
// a caller without a progress bar can leave them unset.
void SetMaximum(const TUpgradeProgress &progress, int value)
{
    if (progress.setMaximum)
        progress.setMaximum(value);
}

void SetPosition(const TUpgradeProgress &progress, int value)
{
    if (progress.setPosition)
        progress.setPosition(value);
}

// The codes come back as stored, untrimmed, and in no guaranteed order because the query has no
// ORDER BY; no step may rely on one period coming before another.
QStringList ReadPeriods()
{
    QStringList periods;
    QSqlQuery q = ExecSql(QStringLiteral("SELECT f_Jzq FROM tbxtjzq"));
    while (q.next())
        periods << q.value(0).toString();
    return periods;
}

// One run of the upgrade: the stored version every step is compared with,
// and the periods every per-period step walks.
class TUpgrade
{
public:
    TUpgrade(const QString &stored, const QStringList &periods, const TUpgradeProgress &progress)
        : m_stored(stored), m_periods(periods), m_progress(progress)
    {
    }

    // True when the stored version is older than the step's. With 8.1.5 stored, "8.1.5" gives
    // false and "8.1.6" gives true, so work resumes just after the last step recorded.
    bool Needed(const QString &version) const { return CompareDataVersion(m_stored, version); }

    void Block1()
    {
        struct TStep
        {
            const char *version;
            void (TUpgrade::*run)();
        };
        // Keep the rows in ascending order. Each finished step overwrites the version parameter,
        // so the last row that runs decides what the database claims to be, and later steps may
        // build on tables made by earlier ones.
        static const TStep steps[] = {
            {"8.1.1", &TUpgrade::Step811}, {"8.1.2", &TUpgrade::Step812},
            {"8.1.3", &TUpgrade::Step813}, {"8.1.4", &TUpgrade::Step814},
            {"8.1.5", &TUpgrade::Step815}, {"8.1.6", &TUpgrade::Step816},
            {"8.1.7", &TUpgrade::Step817}, {"8.1.8", &TUpgrade::Step818},
            {"8.1.9", &TUpgrade::Step819},
        };
        for (const TStep &s : steps) {
            const QString version = QString::fromLatin1(s.version);
            if (!Needed(version))
                continue;
            (this->*s.run)();
            // Written inside the block's transaction: if a later step of the block throws, this
            // value is rolled back together with the step's changes, and the next attempt starts
            // from the old version.
            SetSysParam(kVersionParam, version);
        }
    }

    void Step811()
    {
        for (int i = 0; i < m_periods.size(); ++i)
            SetPosition(m_progress, i + 1);
        CreateContractTables();
    }

    // Rebuilds every period's _pdsy in the current layout, its rows parked in
    // a work table meanwhile. Only the columns both layouts share are copied:
    // a column the old layout lacks takes its default.
    void Step812()
    {
        const TTableDef &def = *FindPeriodTableDef(QStringLiteral("pdsy"));
        // The work table is built from the same definition with "tmp" in place of a period code,
        // so it has the current layout and can hold the rows of one period after another.
        CreatePeriodTable(def, QStringLiteral("tmp"), true);
        const QString work = def.name.arg(QStringLiteral("tmp"));
        const QStringList workColumns = SqlDialect::ColumnNames(work);
        for (const QString &period : m_periods) {
            const QString table = PeriodTable(period, QStringLiteral("pdsy"));
            QStringList shared;
            // The list must be read before the table is dropped. It is used on both sides of each
            // INSERT, so values are matched by column name and a different column order in the two
            // layouts does no harm.
            for (const QString &c : SqlDialect::ColumnNames(table))
                if (workColumns.contains(c, Qt::CaseInsensitive))
                    shared << c;
            // A table without a single shared column is treated as missing. Throwing here ends the
            // block before anything of this period is dropped, and avoids an INSERT with an empty
            // column list.
            if (shared.isEmpty())
                throw EDatabaseError(QStringLiteral("no such table: %1").arg(table));
            const QString list = shared.join(u',');
            // Clears the previous period's rows; without this they would be copied into the next
            // period's table as well.
            ExecSql(QStringLiteral("DELETE FROM %1").arg(work));
            ExecSql(QStringLiteral("INSERT INTO %1 (%2) SELECT %2 FROM %3").arg(work, list, table));
            // The old table can go only now that its rows are parked, and it must go before
            // CreateTablePdsy makes the new one under the same name.
            SqlDialect::DropTable(table);
            CreateTablePdsy(period);
            ExecSql(QStringLiteral("INSERT INTO %1 (%2) SELECT %2 FROM %3").arg(table, list, work));
        }
        SqlDialect::DropTable(work);
    }

    void Step813()
    {
        for (int i = 0; i < m_periods.size(); ++i) {
            CreateTableClkccsh(m_periods.at(i));
            SetPosition(m_progress, i + 1);
        }
    }

    void Step814() { RebuildRightsList(); }

    // The bill tables take the deletion flag into their key, so a deleted line
    // and a live line with the same number can coexist.
    void Step815()
    {
        static const char *const suffixes[] = {"clpd", "clsy", "clrk", "clck", "clyk"};
        for (const QString &period : m_periods)
            for (const char *s : suffixes) {
                const QString suffix = QString::fromLatin1(s);
                const QString table = PeriodTable(period, suffix);
                SqlDialect::ReplacePrimaryKey(
                    table, QStringLiteral("pTb%1_%2").arg(period, suffix),
                    {QStringLiteral("f_djh"), QStringLiteral("f_dnxh"), QStringLiteral("f_scbz")});
            }
    }

    void Step816()
    {
        static const char *const suffixes[] = {"clpd", "clsy", "czrz",   "clrk",  "cwda",
                                               "clck", "clyk", "rklxda", "cklxda"};
        for (const QString &period : m_periods)
            for (const char *s : suffixes)
                WidenRemark(PeriodTable(period, QString::fromLatin1(s)));
        // The period list is a single table shared by all periods, so it is widened once, outside
        // the loop.
        WidenRemark(QStringLiteral("tbxtjzq"));
    }

    void Step817()
    {
        for (int i = 0; i < m_periods.size(); ++i) {
            const QString &period = m_periods.at(i);
            // Periods that already have the table keep it and its rows; the name's mixed case
            // doesn't matter because TableExists ignores case.
            if (!TableExists(PeriodTable(period, QStringLiteral("TCda"))))
                CreateTableTcda(period);
            if (!TableExists(PeriodTable(period, QStringLiteral("TCNR"))))
                CreateTableTcnr(period);
            SetPosition(m_progress, i + 1);
        }
        RebuildRightsList();
    }

    void Step818()
    {
        for (const QString &period : m_periods) {
            const QString table = PeriodTable(period, QStringLiteral("ckda"));
            if (!TableExists(table))
                continue;
            for (const char *c : {"f_dh", "f_ip"}) {
                const QString column = QString::fromLatin1(c);
                if (FieldExists(table, column))
                    continue;
                SqlDialect::AddColumn(
                    table, {column, QStringLiteral("varchar(20)"), false, QStringLiteral("''")});
                // Fills only rows still holding NULL, so old rows read as empty text like new ones
                // and a value already present is kept.
                ExecSql(
                    QStringLiteral("UPDATE %1 SET %2 = '' WHERE %2 IS NULL").arg(table, column));
            }
        }
        RebuildRightsList();
    }

    // Loss quantities were once stored with a positive pack quantity.
    void Step819()
    {
        // Not repeatable: a row with f_sl = -6 and f_bzsl = 2 becomes -2, and a second run would
        // make it 2 again. The version check is what keeps this step from running twice.
        for (const QString &period : m_periods) {
            const QString table = PeriodTable(period, QStringLiteral("clsy"));
            if (TableExists(table))
                ExecSql(QStringLiteral("UPDATE %1 SET f_bzsl = -f_bzsl WHERE f_sl < 0").arg(table));
        }
    }

    void Step8110()
    {
        for (const QString &period : m_periods)
            if (!TableExists(PeriodTable(period, QStringLiteral("cltm"))))
                CreateTableCltm(period);
    }

    void Step8111()
    {
        for (const QString &period : m_periods) {
            const QString table = PeriodTable(period, QStringLiteral("clda"));
            // An existing f_bzq marks the period as done, so its values are not reset to 0 by the
            // UPDATE below.
            if (!TableExists(table) || FieldExists(table, QStringLiteral("f_bzq")))
                continue;
            SqlDialect::AddColumn(table, {QStringLiteral("f_bzq"), QStringLiteral("int"), false,
                                          QStringLiteral("0")});
            ExecSql(QStringLiteral("UPDATE %1 SET f_bzq = 0").arg(table));
        }
    }

    // Steps 8.1.10 and 8.1.11 don't move the bar themselves, so it is put at its maximum once
    // their block has committed.
    void Finished() { SetPosition(m_progress, int(m_periods.size())); }

private:
    // A missing table or column is skipped rather than reported, which lets Step816 use one suffix
    // list for periods that lack some of the tables.
    static void WidenRemark(const QString &table)
    {
        if (TableExists(table) && FieldExists(table, QStringLiteral("f_bz")))
            SqlDialect::AlterColumn(table, QStringLiteral("f_bz"), QStringLiteral("varchar(200)"),
                                    true);
    }

    QString m_stored;
    QStringList m_periods;
    // Only a reference is held, so the caller's progress object must outlive the TUpgrade; in
    // RunDataUpgrade it is the function's own parameter.
    const TUpgradeProgress &m_progress;
};

// Creates the indexes of the period tables' definitions that an existing
// period lacks: indexes defined after its tables were made (the bill tables'
// bill-number index). Tables the period lacks are left to their own steps.
void AddMissingPeriodIndexes(const QStringList &periods)
{
    // Both catalogues are read once and kept in lower case, so the loops below need no query per
    // index and a name the database stores in another case still matches.
    QSet<QString> tables, indexes;
    for (const QString &t : SqlDialect::TableNames())
        tables.insert(t.toLower());
    for (const QString &ix : SqlDialect::IndexNames())
        indexes.insert(ix.toLower());
    for (const QString &stored : periods) {
        const QString period = stored.trimmed();
        // The code is pasted into table and index names, where no bound parameter is possible, so
        // it is checked before any SQL is built from it.
        if (!IsValidPeriodCode(period))
            throw EInvalidPeriod(period);
        for (const TTableDef &def : PeriodTableDefs()) {
            const QString table = def.name.arg(period);
            if (!tables.contains(table.toLower()))
                continue;
            for (const TIndexDef &ix : def.indexes)
                if (!indexes.contains(ix.name.arg(period).toLower()))
                    ExecSql(QStringLiteral("CREATE INDEX %1 ON %2 (%3)")
                                .arg(ix.name.arg(period), table, ix.columns.join(u',')));
        }
    }
}

// Runs one block in a transaction of its own; a failure rolls it back and
// hands the database's text to the caller.
bool RunBlock(const std::function<void()> &body, QString *error)
{
    try {
        // Must live inside the try block: when body throws, the object is destroyed uncommitted
        // before the handler runs, and that undoes the work.
        TTransaction transaction;
        body();
        transaction.Commit();
        return true;
    } catch (const EDatabaseError &e) {
        if (error)
            *error = e.Text();
    } catch (const std::exception &e) {
        if (error)
            *error = QString::fromUtf8(e.what());
    }
    return false;
}

} // namespace

int GetVersionPart(const QString &version, int n)
{
    if (n < 1 || n > 3)
        return 0;
    // The third field runs to the end of the text.
    const QString field = n == 3 ? version.section(u'.', 2) : version.section(u'.', n - 1, n - 1);
    bool ok = false;
    const int value = field.trimmed().toInt(&ok);
    return ok ? value : 0;
}

bool IsDataVersion(const QString &version)
{
    const QStringList fields = version.trimmed().split(u'.');
    if (fields.size() > 3)
        return false;
    for (const QString &field : fields) {
        // Six digits keep the value well inside an int, so toInt can't overflow into 0. Empty text
        // splits into one empty field and fails here, as does "8..1".
        if (field.isEmpty() || field.size() > 6)
            return false;
        for (const QChar c : field)
            if (c < u'0' || c > u'9')
                return false;
    }
    return true;
}

bool CompareDataVersion(const QString &a, const QString &b)
{
    // The first differing field decides: "8.1.9" against "8.1.10" ties on 8 and 1, then 9 < 10
    // gives true, where comparing text would say the opposite. Equal versions give false in both
    // directions.
    for (int n = 1; n <= 3; ++n) {
        const int x = GetVersionPart(a, n);
        const int y = GetVersionPart(b, n);
        if (x != y)
            return x < y;
    }
    return false;
}

bool TableExists(const QString &table)
{
    const QString wanted = table.toUpper();
    for (const QString &name : SqlDialect::TableNames())
        if (name.toUpper() == wanted)
            return true;
    return false;
}

bool FieldExists(const QString &table, const QString &column)
{
    const QString wanted = column.toUpper();
    for (const QString &name : SqlDialect::ColumnNames(table))
        if (name.toUpper() == wanted)
            return true;
    return false;
}

bool RunDataUpgrade(const QString &storedVersion, const TUpgradeProgress &progress, QString *error)
{
    QStringList periods;
    try {
        // Read before any block starts, so all steps and the index pass work on the same list.
        periods = ReadPeriods();
    } catch (const EDatabaseError &e) {
        if (error)
            *error = e.Text();
        return false;
    }
    SetMaximum(progress, int(periods.size()));
    TUpgrade upgrade(storedVersion, periods, progress);

    if (!RunBlock([&] { upgrade.Block1(); }, error))
        return false;
    // Has its own transaction, so a failure here leaves the steps up to 8.1.9 committed and the
    // next run starts at this one.
    if (upgrade.Needed(QStringLiteral("8.1.10"))) {
        if (!RunBlock(
                [&] {
                    upgrade.Step8110();
                    SetSysParam(kVersionParam, QStringLiteral("8.1.10"));
                },
                error))
            return false;
        upgrade.Finished();
    }
    if (upgrade.Needed(QStringLiteral("8.1.11"))) {
        if (!RunBlock(
                [&] {
                    upgrade.Step8111();
                    SetSysParam(kVersionParam, QStringLiteral("8.1.11"));
                },
                error))
            return false;
        upgrade.Finished();
    }
    // Runs even when no step was needed, and after the steps so that tables they created are
    // covered too. A failure returns false although the versions reached stay committed.
    return RunBlock([&] { AddMissingPeriodIndexes(periods); }, error);
}

void SetUpgradeWindow(std::function<bool(const QString &storedVersion)> window)
{
    g_upgradeWindow = std::move(window);
}

bool CheckDataVersion(const TPrompter &prompter)
{
    QString stored = GetSysParam(kVersionParam);
    // A version that is no version would compare as an older one and the
    // upgrade would run over a database of unknown layout.
    if (!stored.trimmed().isEmpty() && !IsDataVersion(stored)) {
        prompter.Message(QStringLiteral("数据版本(") + stored +
                             QStringLiteral(")无法识别，请检查数据库！"),
                         QStringLiteral("信息"), Prompt::Icon::Information);
        return false;
    }
    if (CompareDataVersion(stored, g_sProgramVersion)) {
        if (!g_upgradeWindow || !g_upgradeWindow(stored))
            return false;
    }
    // Read again because the window may have changed the parameter; the checks below must judge
    // the database as it is now.
    stored = GetSysParam(kVersionParam);
    // Neither version being older than the other means they are equal.
    if (!CompareDataVersion(stored, g_sProgramVersion) &&
        !CompareDataVersion(g_sProgramVersion, stored)) {
        // A database of this version made before an index was defined gets
        // it now. The indexes only speed reads up: when one cannot be made
        // (another workstation holds its table), the program runs without it
        // and the next start tries again.
        RunBlock([] { AddMissingPeriodIndexes(ReadPeriods()); }, nullptr);
    }
    if (CompareDataVersion(g_sProgramVersion, stored)) {
        prompter.Message(QStringLiteral("当前程序的版本(") + g_sProgramVersion +
                             QStringLiteral(")低于数据版本(") + stored +
                             QStringLiteral(")，请先升级应用程序！"),
                         QStringLiteral("信息"), Prompt::Icon::Information);
        return false;
    }
    return true;
}

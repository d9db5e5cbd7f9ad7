/*
 * Holds the state and the database helpers that the master-data windows share. The existence
 * checks and the single writing statements run on the one shared query POSUpdate, which each
 * helper closes again after use. The level rebuild works directly on DM.g_conn instead: it reads
 * the whole table into memory, then writes back only the levels and leaf flags that differ. Table
 * and column names are checked before they are put into a statement, while codes are bound as
 * parameters.
 */
#include "fun_ArchivesShareFunction.h"

#include "dmd_DataModule.h"
#include "dmd_POSDM.h"
#include "fun_CodeLevels.h"
#include "fun_Prompt.h"
#include "fun_SQLPublic.h"
#include "fun_SqlDialect.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>

QString g_sArchivePeriod;
bool g_bSaveAccepted = false;
QPointer<QObject> g_frmLocateArchive;
QPointer<QObject> g_frmLocateBrowser;
int g_iLocateTarget = 0;
QString g_sLocateCode;
int g_iLocateLevel = 0;
QString g_sGoodsSearchSQL;
QVariantList g_vGoodsSearchParams;

namespace {

const QString kShareTitle = QStringLiteral("提示");

// Table and column names reach the statements as text: only a period table
// of the program's own naming and a plain column stem are accepted.
void CheckNames(const QString &table, const QString &codeStem)
{
    // Six digits must follow "tb": tb202401_clda passes in either letter case, tb2024_clda throws.
    static const QRegularExpression tableName(QStringLiteral("^tb(\\d{6})_[A-Za-z]+$"),
                                              QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression stem(QStringLiteral("^[A-Za-z]+$"));
    if (!tableName.match(table).hasMatch())
        throw EDatabaseError(QStringLiteral("无效的表名：") + table);
    if (!stem.match(codeStem).hasMatch())
        throw EDatabaseError(QStringLiteral("无效的列名：f_") + codeStem);
}

// Whether a row of the table has f_<stem> equal to the code, read on POSUpdate.
bool CodeFound(const QString &table, const QString &codeStem, const QString &code)
{
    CheckNames(table, codeStem);
    CreatePOSDM();
    TArchiveQuery &q = POSDM->POSUpdate;
    const QString column = QStringLiteral("f_") + codeStem.toLower();
    try {
        q.Open(QStringLiteral("SELECT %1 FROM %2 WHERE %1 = ?").arg(column, table), {code});
    } catch (...) {
        // POSUpdate is shared, so it is closed before the error travels on and is not left open
        // for its next user.
        q.Close();
        throw;
    }
    const bool found = !q.Eof();
    q.Close();
    return found;
}

// Prepares a statement once so that the rebuild can run it for many rows with new values.
QSqlQuery PrepareShared(const QString &sql)
{
    QSqlQuery q(DM.g_conn);
    if (!q.prepare(sql))
        ThrowDatabaseError(q.lastError().text());
    return q;
}

// Binds by position: the new value first, then the code that selects the row, matching the order
// of the placeholders in both UPDATE statements.
void ExecShared(QSqlQuery &q, const QVariant &a, const QVariant &b)
{
    q.bindValue(0, a);
    q.bindValue(1, b);
    if (!q.exec())
        ThrowDatabaseError(q.lastError().text());
}

} // namespace

QString GetDelimitedField(const QString &text, QChar delimiter, int n)
{
    const QStringList parts = text.split(delimiter);
    if (n < 1 || n > parts.size())
        return {};
    const QString field = parts.at(n - 1);
    // Splitting "A-B" at "-" gives "B" for n = 2, but "AB" has a single field equal to the whole
    // text and gives an empty result for n = 1.
    return field == text ? QString() : field;
}

void CloseAdoQuery(TArchiveQuery &query)
{
    if (query.Active())
        query.Close();
}

void ExecArchiveStatement(const QString &statement, const QVariantList &params)
{
    CreatePOSDM();
    TArchiveQuery &q = POSDM->POSUpdate;
    // An earlier user may have left the shared query open, so it is closed before it takes the new
    // statement.
    CloseAdoQuery(q);
    q.Open(statement, params);
    q.Close();
}

bool ConfirmOverwrite(const QString &table, const QString &codeStem, const QString &code,
                      const TPrompter &prompter)
{
    // A new code is accepted without a question; the flag is still set, so it never keeps the
    // answer of an earlier call.
    if (!CodeFound(table, codeStem, code)) {
        g_bSaveAccepted = true;
        return true;
    }
    g_bSaveAccepted =
        prompter.Ask(QStringLiteral("该编码") + code + QStringLiteral("已经存在，是否覆盖？"),
                     kShareTitle, Prompt::Buttons::YesNo, Prompt::Answer::No) == Prompt::Answer::Yes;
    return g_bSaveAccepted;
}

// The result has the opposite sense to ConfirmOverwrite: true here means the code was found and
// the caller should stop.
bool CheckInUse(const QString &messagePrefix, const QString &table, const QString &codeStem,
                bool modify, const QString &code, const TPrompter &prompter)
{
    if (!CodeFound(table, codeStem, code))
        return false;
    prompter.Message(messagePrefix + code +
                         (modify ? QStringLiteral("已经发生业务，不能修改！")
                                 : QStringLiteral("已经发生业务，不能删除！")),
                     kShareTitle, Prompt::Icon::Information);
    return true;
}

void RebuildCodeLevels(const QString &table, const QString &levelParam, const QString &codeStem)
{
    CheckNames(table, codeStem);
    const TCodeLevels levels = TCodeLevels::Read(levelParam);
    const QString column = QStringLiteral("f_") + codeStem.toLower();

    struct TRow
    {
        QString code;
        int level; // as stored
        int leaf;  // as stored
    };
    // The rows are read completely and the reading query ends with its block before the first
    // UPDATE runs on the same connection.
    std::vector<TRow> rows;
    {
        QSqlQuery q(DM.g_conn);
        q.setForwardOnly(true);
        if (!q.exec(QStringLiteral("SELECT %1, f_jb, f_mj FROM %2").arg(column, table)))
            ThrowDatabaseError(q.lastError().text());
        while (q.next())
            rows.push_back({q.value(0).toString(), q.value(1).toInt(), q.value(2).toInt()});
    }

    // Levels first, so that a child stored with a wrong level still counts
    // for its parent when the leaf flags are computed below.
    QSqlQuery setLevel = PrepareShared(QStringLiteral("UPDATE %1 SET f_jb = ? WHERE %2 = ?").arg(table, column));
    for (TRow &r : rows) {
        const int k = levels.LevelOf(r.code);
        // A code whose length fits no level is left alone, and a level that is already right costs
        // no write.
        if (k == 0 || r.level == k)
            continue;
        ExecShared(setLevel, k, r.code);
        // The copy in memory must follow the table, because the parents below are collected from
        // r.level.
        r.level = k;
    }

    // The level-k prefixes of the rows at level k + 1: the codes that have children.
    std::vector<QSet<QString>> parents(size_t(levels.Count() + 1));
    for (const TRow &r : rows)
        if (r.level >= 2 && r.level <= levels.Count())
            parents[size_t(r.level - 1)].insert(r.code.left(levels.Length(r.level - 1)));
    QSqlQuery setLeaf = PrepareShared(QStringLiteral("UPDATE %1 SET f_mj = ? WHERE %2 = ?").arg(table, column));
    for (const TRow &r : rows) {
        const int k = levels.LevelOf(r.code);
        if (k == 0)
            continue;
        const bool hasChildren = parents[size_t(k)].contains(r.code);
        // Any stored value other than 0 counts as a leaf flag, so a childless row is written only
        // when it holds 0.
        if (!hasChildren && r.leaf == 0)
            ExecShared(setLeaf, 1, r.code);
        else if (hasChildren && r.leaf != 0)
            ExecShared(setLeaf, 0, r.code);
    }
}

bool RebuildCodeLevelsInTransaction(const QString &table, const QString &levelParam,
                                    const QString &codeStem, QString *error)
{
    try {
        // Inside a caller's transaction the rebuild is part of it.
        if (SqlDialect::TransactionPending()) {
            RebuildCodeLevels(table, levelParam, codeStem);
            return true;
        }
        TTransaction transaction;
        RebuildCodeLevels(table, levelParam, codeStem);
        transaction.Commit();
        return true;
    } catch (const EDatabaseError &e) {
        if (error)
            *error = e.Text();
        return false;
    }
}

#pragma once
// Routines and state shared by the master-data windows, their imports and
// their neighbours (opening stock, periods, the exchange). Database errors of
// ExecArchiveStatement, ConfirmOverwrite, CheckInUse and RebuildCodeLevels
// reach the caller as EDatabaseError.
#include <QPointer>
#include <QObject>
#include <QString>
#include <QVariant>

class TArchiveQuery;
struct TPrompter;

// The period code every master-data window copies from g_sCurPeriod when it
// is created or shown; the table infix of its record objects.
extern QString g_sArchivePeriod;
// Result of the last ConfirmOverwrite: the code is new or overwriting was accepted.
extern bool g_bSaveAccepted;

// Goods search and its locate request. The targets are guarded: a request to
// a window that has closed does nothing.
extern QPointer<QObject> g_frmLocateArchive; // the material archive window
extern QPointer<QObject> g_frmLocateBrowser; // the goods browser
extern int g_iLocateTarget;                  // 1 the archive, 2 the browser
extern QString g_sLocateCode;
extern int g_iLocateLevel;
extern QString g_sGoodsSearchSQL;
extern QVariantList g_vGoodsSearchParams; // the values g_sGoodsSearchSQL binds

// The n-th field (n >= 1) of a text split at the delimiter; empty whenever
// the field would be the whole text (no delimiter, or n beyond the last field).
QString GetDelimitedField(const QString &text, QChar delimiter, int n);

// Closes the query when it is open.
void CloseAdoQuery(TArchiveQuery &query);

// Runs one writing statement on POSUpdate (created when missing) with bound
// positional parameters, and closes it. Throws EDatabaseError.
void ExecArchiveStatement(const QString &statement, const QVariantList &params = {});

// True when the table has no row whose column "f_" + stem equals the code, or
// when the prompter answers Yes to "该编码<code>已经存在，是否覆盖？"; sets
// g_bSaveAccepted to the result.
bool ConfirmOverwrite(const QString &table, const QString &codeStem, const QString &code,
                      const TPrompter &prompter);

// True when a row of the table has column "f_" + stem equal to the code,
// whatever its deletion flag: then prefix + code + "已经发生业务，不能修改！"
// (modify) or "...不能删除！" has been told to the prompter.
bool CheckInUse(const QString &messagePrefix, const QString &table, const QString &codeStem,
                bool modify, const QString &code, const TPrompter &prompter);

// Recomputes f_jb and f_mj of a level-coded table ("tb" + period + "_clda")
// under the layout of the system parameter (CLJB, BMJB, GYSJB): first the
// level of every code that fits a level, then the leaf flag of every such
// row from the rows one level below that begin with its code. Codes that fit
// no level keep their values. Opens no transaction of its own.
void RebuildCodeLevels(const QString &table, const QString &levelParam, const QString &codeStem);
// RebuildCodeLevels in one transaction on DM.g_conn (inside the caller's
// when one is open); false with the database's text in error when it failed
// and was rolled back.
bool RebuildCodeLevelsInTransaction(const QString &table, const QString &levelParam,
                                    const QString &codeStem, QString *error = nullptr);

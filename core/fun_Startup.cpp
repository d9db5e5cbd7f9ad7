/*
 * Carries out the first activation of the main window and holds the small services around it.
 * RunFirstActivation calls the window steps it is given in a fixed order, then loads the
 * parameters and applies FixSchema, and turns refusals and exceptions into a TStartupResult. Two
 * process-wide callbacks, set from outside, let code without windows end the program or refresh
 * the status bar; until they are set, those requests do nothing.
 */
#include "fun_Startup.h"

#include "GbText.h"
#include "Registry.h"
#include "fun_Bootstrap.h"
#include "fun_Prompt.h"
#include "fun_Public.h"
#include "fun_SQLPublic.h"
#include "fun_Schema.h"
#include "fun_SqlDialect.h"
#include "fun_SysParam.h"
#include "var_GlobeUnit.h"

namespace {
// A static inside a function is built at first use, so the handler can be set or asked for
// regardless of the initialization order of other files.
std::function<void()> &EndHandler()
{
    static std::function<void()> handler;
    return handler;
}
std::function<void()> &Refresher()
{
    static std::function<void()> refresher;
    return refresher;
}
const QString kAccountDatabase = QStringLiteral("OrvaneCK");
} // namespace

void SetProgramEndHandler(std::function<void()> handler)
{
    EndHandler() = std::move(handler);
}

// Returns to the caller once the handler has returned, so the caller must still leave its own
// work, as RunFirstActivation does.
void EndProgram()
{
    if (EndHandler())
        EndHandler()();
}

void ShowApplicationError(const QString &text, const TPrompter &prompter)
{
    prompter.Message(text, kApplicationTitle, Prompt::Icon::Error);
}

bool ConfirmExitSystem(const TPrompter &prompter)
{
    return prompter.Ask(QStringLiteral("请确认是否退出系统？"), QStringLiteral("提示"),
                        Prompt::Buttons::OkCancel, Prompt::Answer::Ok,
                        Prompt::Icon::Question) == Prompt::Answer::Ok;
}

void ReportSettingsFileProblem(const TPrompter &prompter)
{
    const Registry::TFileProblem p = Registry::TakeFileProblem();
    QString text;
    switch (p.kind) {
    case Registry::TFileProblem::Kind::None:
        return;
    case Registry::TFileProblem::Kind::Unwritable:
        text = QStringLiteral("设置文件无法写入：") + p.file;
        break;
    case Registry::TFileProblem::Kind::Damaged:
        // An empty keptAs means no copy of the damaged file was kept, and the text then says that
        // settings are not saved this time.
        text = p.keptAs.isEmpty()
                   ? QStringLiteral("设置文件已损坏且无法写入，本次不保存设置：") + p.file
                   : QStringLiteral("设置文件已损坏，已按默认设置启动：") + p.file +
                         QStringLiteral("\n原文件已另存为：") + p.keptAs;
        break;
    }
    prompter.Message(text, kApplicationTitle, Prompt::Icon::Warning);
}

void SetStatusBarRefresher(std::function<void()> refresher)
{
    Refresher() = std::move(refresher);
}

void RefreshMainStatusBar()
{
    if (Refresher())
        Refresher()();
}

// A blank is one byte, so the result has exactly the wanted length: the label "操作员：" takes 8 bytes
// and a two-character name 4, so a width of 18 adds 6 blanks.
QString PadToGbBytes(const QString &text, int bytes)
{
    const int length = GbByteLength(text);
    return length >= bytes ? text : text + QString(bytes - length, u' ');
}

TStatusTexts StatusBarTexts()
{
    TStatusTexts t;
    t.ready = QStringLiteral("就绪");
    t.company = PadToGbBytes(QStringLiteral("单位名称：") + g_sCompanyName, 34);
    // The period is text with a four-digit year and a two-digit number: "202403" shows as
    // "2024年03期 ".
    t.period = QStringLiteral("当前期：") + g_sCurPeriod.mid(0, 4) + QStringLiteral("年") +
               g_sCurPeriod.mid(4, 2) + QStringLiteral("期 ");
    t.operatorName = PadToGbBytes(QStringLiteral("操作员：") + g_sOperatorName, 18);
    return t;
}

// Each fix-up looks at the catalogue first, so a start on a database already in order changes
// nothing. Both share one transaction.
void FixSchema()
{
    TTransaction t;
    const QString clda = CurTable(QStringLiteral("clda"));
    if (!SqlDialect::ColumnNames(clda).contains(QStringLiteral("f_ssck"), Qt::CaseInsensitive)) {
        const TTableDef *def = FindPeriodTableDef(QStringLiteral("clda"));
        // The column is taken from the schema's own definition, so its type is not stated a second
        // time here.
        for (const TColumnDef &c : def->columns)
            if (c.name.compare(QStringLiteral("f_ssck"), Qt::CaseInsensitive) == 0)
                SqlDialect::AddColumn(clda, c);
    }
    // Only a column that is too short is altered: on the desktop file the
    // change rebuilds the whole table.
    if (SqlDialect::ColumnLength(QStringLiteral("tbczyqx"), QStringLiteral("f_CzyBm")) < 12)
        SqlDialect::AlterColumn(QStringLiteral("tbczyqx"), QStringLiteral("f_CzyBm"),
                                QStringLiteral("varchar(12)"), true);
    t.Commit();
}

// Exactly one of this and CanDeleteAccountSet is true, as both compare g_sDBName with the same
// name.
bool CanCreateAccountSet()
{
    return g_sDBName != kAccountDatabase;
}

bool CanDeleteAccountSet()
{
    return g_sDBName == kAccountDatabase;
}

// The outcome starts as Ready and keeps that value only if no step returns early or throws.
// Exceptions of the three caught kinds do not leave this function; their text goes into error.
TStartupResult RunFirstActivation(const TStartupSteps &steps, const TPrompter &prompter)
{
    TStartupResult r;
    // Before the database: its settings are read from this file.
    ReportSettingsFileProblem(prompter);
    try {
        // Only this step may be left empty. An empty one among the other three throws
        // std::bad_function_call, which ends as Stopped.
        if (steps.createNavigation)
            steps.createNavigation();
        if (steps.openOrCreateDatabase() != TBootstrapResult::Opened) {
            r.outcome = TStartupOutcome::EndProgram;
            return r;
        }
        // The version check only reports its verdict, so the end of the program is requested here,
        // unlike after the sign-on.
        if (!steps.checkDataVersion()) {
            EndProgram();
            r.outcome = TStartupOutcome::EndProgram;
            return r;
        }
        // A sign-on that ends the program has asked for the end itself.
        if (!steps.signOnIfNeeded()) {
            r.outcome = TStartupOutcome::EndProgram;
            return r;
        }
        // The parameters come before the fix-ups because FixSchema works on the table of the
        // current period.
        LoadSysParams();
        FixSchema();
    } catch (const EDatabaseError &e) {
        r.outcome = TStartupOutcome::Stopped;
        r.error = e.Text();
    } catch (const EConvertError &e) {
        r.outcome = TStartupOutcome::Stopped;
        r.error = e.Text();
    } catch (const std::exception &e) {
        r.outcome = TStartupOutcome::Stopped;
        r.error = QString::fromUtf8(e.what());
    }
    return r;
}

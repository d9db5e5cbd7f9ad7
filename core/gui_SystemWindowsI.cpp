#include "gui_SystemWindowsI.h"

#include "frm_ChangePassWord.h"
#include "frm_OpPower.h"
#include "frm_SysMsg.h"
#include "fun_Prompt.h"
#include "fun_Public.h"
#include "fun_SQLPublic.h"
#include "gui_Launcher.h"

bool RunGuarded(const std::function<void()> &work, const QString &failureText)
{
    QString error;
    try {
        work();
        return true;
    } catch (const EDatabaseError &e) {
        error = e.Text();
    } catch (const EConvertError &e) {
        error = e.Text();
    } catch (const std::exception &e) {
        error = QString::fromUtf8(e.what());
    }
    Prompt::Message(failureText.isEmpty() ? error : failureText, QStringLiteral("错误"),
                    Prompt::Icon::Error);
    return false;
}

void RegisterSystemWindowsI()
{
    RegisterWindow(QStringLiteral("TFrmOpPower"),
                   [](const TWindowArgs &) { return new TFrmOpPower; });
    RegisterWindow(QStringLiteral("TFrmChangePassWord"),
                   [](const TWindowArgs &) { return new TFrmChangePassWord; });
    RegisterWindow(QStringLiteral("TFrmSysMsg"),
                   [](const TWindowArgs &) { return new TFrmSysMsg; });

    // Operator management logs every granted call, not only the one that
    // creates the window.
    RegisterLauncher(QStringLiteral("OpenOpPowerEdit"),
                     [](const QString &rightCode) {
                         OpenMdiChild(rightCode, QStringLiteral("TFrmOpPower"),
                                      TLogMode::EveryCall);
                     },
                     {QStringLiteral("TFrmOpPower")});
    RegisterLauncher(QStringLiteral("OpenChangePassWord"),
                     [](const QString &) { OpenChangePassWord(); },
                     {QStringLiteral("TFrmChangePassWord")});
    RegisterLauncher(
        QStringLiteral("OpenSysMsg"),
        [](const QString &rightCode) { OpenModalLogged(rightCode, QStringLiteral("TFrmSysMsg")); },
        {QStringLiteral("TFrmSysMsg")});
}

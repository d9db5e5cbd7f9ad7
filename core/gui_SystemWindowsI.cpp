#include "gui_SystemWindowsI.h"

#include "frm_ChangePassWord.h"
#include "frm_OpPower.h"
#include "frm_SysMsg.h"
#include "gui_Launcher.h"

namespace {
const QString kOpPower = QStringLiteral("TFrmOpPower");
const QString kChangePassWord = QStringLiteral("TFrmChangePassWord");
const QString kSysMsg = QStringLiteral("TFrmSysMsg");

// Operator management logs every granted call, not only the one that
// creates the window.
void OpenOpPowerEdit(const QString &rightCode)
{
    OpenMdiChild(rightCode, kOpPower, TLogMode::EveryCall);
}
void OpenChangePassWordCommand(const QString &)
{
    OpenChangePassWord();
}
void OpenSysMsg(const QString &rightCode)
{
    OpenModalLogged(rightCode, kSysMsg);
}
} // namespace

void RegisterSystemWindowsI()
{
    RegisterWindow(kOpPower, [](const TWindowArgs &) { return new TFrmOpPower; });
    RegisterWindow(kChangePassWord, [](const TWindowArgs &) { return new TFrmChangePassWord; });
    RegisterWindow(kSysMsg, [](const TWindowArgs &) { return new TFrmSysMsg; });
    RegisterLaunchers({
        {"OpenOpPowerEdit", &OpenOpPowerEdit, {kOpPower}},
        {"OpenChangePassWord", &OpenChangePassWordCommand, {kChangePassWord}},
        {"OpenSysMsg", &OpenSysMsg, {kSysMsg}},
    });
}

/*
 * Both launchers open the same window and differ only in the flag and caption they hand to
 * OpenExchange, which passes them on as hooks.
 */
#include "MDIComForm.h"

#include "gui_Launcher.h"
#include "var_GlobeUnit.h"

namespace {
const QString kExchange = QStringLiteral("TfrmPOSCom");

void OpenExchange(const QString &rightCode, bool headOffice, const QString &caption)
{
    TChildHooks hooks;
    // Set from a hook, not before the call, so the global keeps its value if this hook never runs.
    hooks.granted = [headOffice] { g_bHeadOffice = headOffice; };
    hooks.created = [caption](QWidget *w) { w->setWindowTitle(caption); };
    OpenMdiChild(rightCode, kExchange, TLogMode::OnCreate, hooks);
}
} // namespace

void OpenComHead(const QString &rightCode)
{
    OpenExchange(rightCode, true, QStringLiteral("总部数据通讯"));
}

void OpenComBranch(const QString &rightCode)
{
    OpenExchange(rightCode, false, QStringLiteral("分仓库数据通讯"));
}

void RegisterComFormLaunchers()
{
    RegisterLaunchers({
        {"OpenComHead", &OpenComHead, {kExchange}},
        {"OpenComBranch", &OpenComBranch, {kExchange}},
    });
}

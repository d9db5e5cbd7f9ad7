#include "gui_PeriodWindows.h"

#include "frm_AfreshAccount.h"
#include "frm_CarryOver.h"
#include "gui_Launcher.h"

namespace {
const QString kCarry = QStringLiteral("TFrmCarry");

// The carry-over command of the system maintenance: the dialog kept once,
// logged when created, shown modally; it frees itself when it closes.
void OpenCarryOver(const QString &rightCode)
{
    OpenModalOnce(rightCode, kCarry);
}
} // namespace

void RegisterPeriodWindows()
{
    RegisterWindow(kCarry, [](const TWindowArgs &) { return new TFrmCarry; });
    RegisterWindow(QStringLiteral("TfrmAfreshAccount"),
                   [](const TWindowArgs &) { return new TfrmAfreshAccount; });
    // The system launchers do not name the carry-over yet; theirs replaces
    // this one once they do.
    if (!LauncherNames().contains(QStringLiteral("OpenCarryOver")))
        RegisterLaunchers({{"OpenCarryOver", &OpenCarryOver, {kCarry}}});
}

#pragma once
// The windows of operators and rights, the password change and the system
// parameters; the system launchers (MDISystemForm) open them.

// Registers TFrmOpPower, TFrmChangePassWord and TFrmSysMsg.
void RegisterSystemWindowsI();

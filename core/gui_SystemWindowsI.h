#pragma once
// The windows of operators and rights, the password change and the system
// parameters, with their launchers.

// Registers TFrmOpPower, TFrmChangePassWord, TFrmSysMsg and the launchers
// OpenOpPowerEdit, OpenChangePassWord and OpenSysMsg.
void RegisterSystemWindowsI();

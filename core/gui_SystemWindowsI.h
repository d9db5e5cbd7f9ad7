#pragma once
// The windows of operators and rights, the password change and the system
// parameters, with their launchers.
#include <QString>
#include <functional>

// Registers TFrmOpPower, TFrmChangePassWord, TFrmSysMsg and the launchers
// OpenOpPowerEdit, OpenChangePassWord and OpenSysMsg.
void RegisterSystemWindowsI();

// Runs work of a window slot; a database or conversion error becomes the
// "错误" box, with failureText when given and the error's own text
// otherwise. False when it failed.
bool RunGuarded(const std::function<void()> &work, const QString &failureText = QString());

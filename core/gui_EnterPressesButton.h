#pragma once
// One key rule for every window and dialog of the program: Enter (or the
// keypad's Enter) on a focused push or tool button presses it, as Space does.
// A window's own Enter handling (moving through its fields, a default button
// of a dialog) never sees Enter on a button, so "取消" focused cancels and
// "确认" focused confirms wherever the operator is.
class QCoreApplication;

// Installs the rule for the whole application; calling it again is harmless.
void InstallEnterPressesButton(QCoreApplication &app);

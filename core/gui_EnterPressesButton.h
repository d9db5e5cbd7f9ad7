#pragma once
// The key rules of Enter for every window and dialog of the program:
// - Enter (or the keypad's Enter) on a focused push or tool button presses
//   it, as Space does. A window's own Enter handling (moving through its
//   fields, a default button of a dialog) never sees Enter on a button, so
//   "取消" focused cancels and "确认" focused confirms wherever the operator is.
// - A dialog of the program has a default button, pressed by Enter in any of
//   its fields, only when it names one (QPushButton::setDefault). Qt would
//   make the first of its buttons the default of a dialog that names none,
//   so that Enter typed to move on from a field confirmed the dialog (and
//   created a database for a half-typed period): in such a dialog Enter in a
//   field or on a check box presses nothing. Qt's own boxes (messages,
//   files, progress) keep their rules.
class QCoreApplication;
class QDialog;

// Installs both rules for the whole application; calling it again is harmless.
void InstallEnterPressesButton(QCoreApplication &app);

// Takes them out again: for the tests that check who installs them.
void RemoveEnterPressesButton(QCoreApplication &app);

// The second rule for one dialog, as the installed rule applies it whenever
// a dialog of the program is shown.
void KeepOnlyNamedDefaultButton(QDialog &dialog);

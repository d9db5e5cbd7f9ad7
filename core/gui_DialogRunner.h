#pragma once
// Shows modal dialogs. Every window of the program that shows a dialog
// modally goes through ExecDialog, so tests can drive the dialog: a queued
// script gets the shown dialog instead of a nested message loop, fills its
// fields and presses its buttons, and ExecDialog returns the result the
// dialog closed with.
#include <QDialog>
#include <QStringList>
#include <functional>

namespace DialogRunner {

using Script = std::function<void(QDialog &dialog)>;

// The next dialog shown runs this script (in the order queued).
void QueueScript(Script script);
// Scripted mode: a dialog shown with no script queued is rejected at once
// and recorded, so a test never hangs in a loop nobody ends.
void SetScripted(bool scripted);
bool IsScripted();
// Object names of the dialogs shown so far, and those shown without a script.
const QStringList &Shown();
const QStringList &Unscripted();
void Clear();

} // namespace DialogRunner

// QDialog::exec, or the queued script in tests. A dialog that is still open
// when its script ends counts as rejected.
int ExecDialog(QDialog *dialog);

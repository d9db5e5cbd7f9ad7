/*
 * Runs a dialog in Qt's modal loop or, when a script is queued or scripted mode is on, shows it
 * and drives it directly. One process-wide state holds queue, mode and name logs. A script must be
 * queued before its dialog runs.
 */
#include "gui_DialogRunner.h"

#include <QList>
#include <QPointer>

namespace DialogRunner {
namespace {
struct TState
{
    QList<Script> scripts;
    bool scripted = false;
    QStringList shown;
    QStringList unscripted;
};
TState &State()
{
    static TState s;
    return s;
}
} // namespace

void QueueScript(Script script)
{
    State().scripts.append(std::move(script));
}

void SetScripted(bool scripted)
{
    State().scripted = scripted;
}

bool IsScripted()
{
    return State().scripted;
}

const QStringList &Shown()
{
    return State().shown;
}

const QStringList &Unscripted()
{
    return State().unscripted;
}

// Leaves the scripted flag as it was.
void Clear()
{
    State().scripts.clear();
    State().shown.clear();
    State().unscripted.clear();
}

} // namespace DialogRunner

int ExecDialog(QDialog *dialog)
{
    using namespace DialogRunner;
    TState &s = State();
    s.shown.append(dialog->objectName());
    if (!s.scripted && s.scripts.isEmpty())
        return dialog->exec();

    QPointer<QDialog> guard(dialog);
    const bool deleteOnClose = dialog->testAttribute(Qt::WA_DeleteOnClose);
    // Freed below once its result has been read, not by its own close.
    dialog->setAttribute(Qt::WA_DeleteOnClose, false);
    // A reused dialog still holds its last result, which would be returned if the script merely
    // hid it.
    dialog->setResult(QDialog::Rejected);
    dialog->setModal(true);
    dialog->show();
    if (s.scripts.isEmpty()) {
        s.unscripted.append(dialog->objectName());
        dialog->reject();
    } else {
        // Taken off the queue before it runs, so a dialog the script opens gets the next one.
        Script script = s.scripts.takeFirst();
        script(*dialog);
    }
    // The script may have deleted the dialog.
    if (!guard)
        return QDialog::Rejected;
    if (dialog->isVisible())
        dialog->reject();
    const int result = dialog->result();
    // As exec() does: a dialog that frees itself is gone when this returns.
    if (deleteOnClose)
        delete dialog;
    return result;
}

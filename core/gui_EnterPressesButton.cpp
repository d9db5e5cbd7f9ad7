#include "gui_EnterPressesButton.h"

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QPushButton>
#include <QToolButton>

#include <algorithm>

namespace {

const char *const kFilterName = "EnterPressesButton";

// A dialog class of the program: the first Qt class it derives from is
// QDialog itself. QMessageBox, QFileDialog, QProgressDialog and the like are
// Qt's own boxes with their own defaults.
bool IsProgramDialog(const QDialog *dialog)
{
    const QMetaObject *meta = dialog->metaObject();
    while (meta && !QByteArrayView(meta->className()).startsWith('Q'))
        meta = meta->superClass();
    return meta == &QDialog::staticMetaObject;
}

// An application filter sees the key before the button's own filters and its
// window: the rule holds whatever those do with Enter elsewhere.
class TEnterPressesButton : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show) {
            // Qt picks its automatic default button right after the dialog's
            // show event: the dialog's buttons are settled before it.
            auto *dialog = qobject_cast<QDialog *>(watched);
            if (dialog && dialog->isWindow() && IsProgramDialog(dialog))
                KeepOnlyNamedDefaultButton(*dialog);
            return false;
        }
        if (event->type() != QEvent::KeyPress)
            return false;
        const auto *key = static_cast<QKeyEvent *>(event);
        if ((key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) ||
            (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
            return false;
        // Check and radio buttons keep Enter for their dialog, as elsewhere.
        QAbstractButton *button = qobject_cast<QPushButton *>(watched);
        if (!button)
            button = qobject_cast<QToolButton *>(watched);
        if (!button || !button->isEnabled())
            return false;
        button->click();
        return true;
    }
};

} // namespace

void KeepOnlyNamedDefaultButton(QDialog &dialog)
{
    QList<QPushButton *> buttons = dialog.findChildren<QPushButton *>();
    // A dialog opened from this one keeps its own buttons.
    buttons.removeIf([&](const QPushButton *b) { return b->window() != &dialog; });
    if (std::any_of(buttons.cbegin(), buttons.cend(),
                    [](const QPushButton *b) { return b->isDefault(); }))
        return;
    for (QPushButton *b : buttons)
        b->setAutoDefault(false);
}

void InstallEnterPressesButton(QCoreApplication &app)
{
    if (app.findChild<QObject *>(QLatin1String(kFilterName), Qt::FindDirectChildrenOnly))
        return;
    auto *filter = new TEnterPressesButton(&app);
    filter->setObjectName(QLatin1String(kFilterName));
    app.installEventFilter(filter);
}

void RemoveEnterPressesButton(QCoreApplication &app)
{
    delete app.findChild<QObject *>(QLatin1String(kFilterName), Qt::FindDirectChildrenOnly);
}

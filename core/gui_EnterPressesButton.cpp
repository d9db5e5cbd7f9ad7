#include "gui_EnterPressesButton.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QToolButton>

namespace {

const char *const kFilterName = "EnterPressesButton";

// An application filter sees the key before the button's own filters and its
// window: the rule holds whatever those do with Enter elsewhere.
class TEnterPressesButton : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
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

void InstallEnterPressesButton(QCoreApplication &app)
{
    if (app.findChild<QObject *>(QLatin1String(kFilterName), Qt::FindDirectChildrenOnly))
        return;
    auto *filter = new TEnterPressesButton(&app);
    filter->setObjectName(QLatin1String(kFilterName));
    app.installEventFilter(filter);
}

#pragma once
// Stand-ins for windows that later subsystems build: registered under the
// real window's class name, so the real launchers can open them.
#include "fun_SQLPublic.h"
#include "gui_Launcher.h"

#include <QDialog>
#include <QWidget>

namespace StandIn {

// An MDI window, or a dialog that a queued script closes.
inline void Register(const QString &windowClass, const QString &caption = QString(),
                     bool dialog = false)
{
    RegisterWindow(windowClass, [windowClass, caption, dialog](const TWindowArgs &args) {
        QWidget *w = dialog ? static_cast<QWidget *>(new QDialog) : new QWidget;
        w->setObjectName(windowClass);
        w->setWindowTitle(caption.isEmpty() ? windowClass : caption);
        w->setProperty("date", args.date);
        w->setProperty("condition", args.condition ? args.condition->objectName() : QString());
        return w;
    });
}

// Rows of the current period's operation log for a right code, and those
// still open (no exit time).
inline int LogRows(const QString &rightCode)
{
    return SelectValue(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE f_qxbm = ?")
                           .arg(CurTable(QStringLiteral("czrz"))),
                       {rightCode})
        .toInt();
}
inline int OpenLogRows(const QString &rightCode)
{
    return SelectValue(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE f_qxbm = ? AND f_tcsj = ''")
                           .arg(CurTable(QStringLiteral("czrz"))),
                       {rightCode})
        .toInt();
}

} // namespace StandIn

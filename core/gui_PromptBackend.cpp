/*
 * Turns a Prompt question into a modal QMessageBox and the pressed button back into a
 * Prompt::Answer. InstallPromptBackend hands Show to Prompt as a function pointer, so code that
 * asks through Prompt needs no widget header. Show maps icon, buttons and default answer to Qt's
 * values, relabels the buttons, waits for the user and maps the result back.
 */
#include "gui_PromptBackend.h"

#include "fun_Prompt.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace {

QMessageBox::Icon ToIcon(Prompt::Icon icon)
{
    switch (icon) {
    case Prompt::Icon::Information:
        return QMessageBox::Information;
    case Prompt::Icon::Warning:
        return QMessageBox::Warning;
    case Prompt::Icon::Error:
        return QMessageBox::Critical;
    case Prompt::Icon::Question:
        return QMessageBox::Question;
    case Prompt::Icon::None:
        break;
    }
    // Reached for Icon::None, and for a value outside the enum, which then gives a box without an
    // icon.
    return QMessageBox::NoIcon;
}

QMessageBox::StandardButton ToButton(Prompt::Answer answer)
{
    switch (answer) {
    case Prompt::Answer::Ok:
        return QMessageBox::Ok;
    case Prompt::Answer::Cancel:
        return QMessageBox::Cancel;
    case Prompt::Answer::Yes:
        return QMessageBox::Yes;
    case Prompt::Answer::No:
        return QMessageBox::No;
    }
    return QMessageBox::Ok;
}

Prompt::Answer Show(const Prompt::TShown &box, Prompt::Buttons buttons,
                    Prompt::Answer defaultAnswer)
{
    // Stays in force if buttons holds a value outside the enum, so the box still has a button to
    // close it.
    QMessageBox::StandardButtons set = QMessageBox::Ok;
    switch (buttons) {
    case Prompt::Buttons::Ok:
        set = QMessageBox::Ok;
        break;
    case Prompt::Buttons::OkCancel:
        set = QMessageBox::Ok | QMessageBox::Cancel;
        break;
    case Prompt::Buttons::YesNo:
        set = QMessageBox::Yes | QMessageBox::No;
        break;
    case Prompt::Buttons::YesNoCancel:
        set = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
        break;
    }
    // With no active window the parent is null and the box stands alone.
    QMessageBox mb(ToIcon(box.icon), box.title, box.text, set, QApplication::activeWindow());
    mb.setDefaultButton(ToButton(defaultAnswer));
    // The localised captions of the Windows boxes the users know.
    const std::pair<QMessageBox::StandardButton, const char *> captions[] = {
        {QMessageBox::Ok, "确定"},
        {QMessageBox::Cancel, "取消"},
        {QMessageBox::Yes, "是(&Y)"},
        {QMessageBox::No, "否(&N)"}};
    // button() returns null for a button the box lacks, so one table serves every set: for YesNo
    // the Ok and Cancel rows are skipped.
    for (const auto &c : captions)
        if (QAbstractButton *b = mb.button(c.first))
            b->setText(QString::fromUtf8(c.second));
    switch (mb.exec()) {
    case QMessageBox::Ok:
        return Prompt::Answer::Ok;
    case QMessageBox::Yes:
        return Prompt::Answer::Yes;
    case QMessageBox::No:
        return Prompt::Answer::No;
    case QMessageBox::Cancel:
        return Prompt::Answer::Cancel;
    // What follows answers with a button that was offered, the most cautious one: YesNo gives No,
    // YesNoCancel gives Cancel.
    default:
        break;
    }
    // Closed by Esc or the close box.
    return buttons == Prompt::Buttons::Ok      ? Prompt::Answer::Ok
           : buttons == Prompt::Buttons::YesNo ? Prompt::Answer::No
                                               : Prompt::Answer::Cancel;
}

} // namespace

void InstallPromptBackend()
{
    Prompt::SetBackend(&Show);
}

#pragma once
// The one door through which the program shows message boxes and asks
// questions. The windows install a backend that shows real boxes; tests
// install none and read what would have been shown, or queue the answers.
#include <QString>
#include <QStringList>
#include <functional>

namespace Prompt {

enum class Icon { Information, Warning, Error, Question, None };
enum class Answer { Ok, Cancel, Yes, No };
enum class Buttons { Ok, OkCancel, YesNo, YesNoCancel };

struct TShown
{
    QString text;
    QString title;
    Icon icon;
};

// The icon a box shows. A title that names a kind of box has the icon of
// that kind wherever the box appears: "错误" (and "致命错误") the error
// icon, "警告" the warning icon; a question keeps the question icon under any
// title. Under other titles ("提示", "信息", a window's caption) the icon
// asked for.
Icon IconFor(const QString &title, Icon asked);

// The box a message is shown in. A text that tells of a wait on another
// workstation that ended at the bound (the database's own words for it, or
// the busy text, alone or within an action's message) is the one busy box
// wherever it comes from (DatabaseBusyNotice: the busy text alone, "提示",
// the information icon); any other text under its title with IconFor's icon.
TShown BoxFor(const QString &text, const QString &title, Icon asked);

using Backend = std::function<Answer(const TShown &, Buttons, Answer defaultAnswer)>;
void SetBackend(Backend backend); // empty: record only

void Message(const QString &text, const QString &title, Icon icon);
// The failure of an action: the one busy box when databaseText (what the
// database said, may be empty) is a wait that ended at the bound, text
// otherwise.
void TellFailure(const QString &text, const QString &databaseText, const QString &title, Icon icon);
Answer Ask(const QString &text, const QString &title, Buttons buttons, Answer defaultAnswer,
           Icon icon = Icon::Question);

// Without a backend: every box shown is recorded; Ask takes the queued
// answers in order, then the default answer.
const QList<TShown> &Shown();
void ClearShown();
void QueueAnswer(Answer answer);

} // namespace Prompt

// What a GUI-free unit is handed to tell or ask the operator, so the unit
// itself never decides to show a box: the window that calls it hands
// BoxPrompter() (Prompt's boxes), a caller without an operator hands its own.
struct TPrompter
{
    std::function<void(const QString &text, const QString &title, Prompt::Icon icon)> message;
    std::function<Prompt::Answer(const QString &text, const QString &title, Prompt::Buttons buttons,
                                 Prompt::Answer defaultAnswer, Prompt::Icon icon)>
        ask;

    // The box as the text and title call for it (Prompt::BoxFor), whoever shows it.
    void Message(const QString &text, const QString &title, Prompt::Icon icon) const
    {
        const Prompt::TShown box = Prompt::BoxFor(text, title, icon);
        message(box.text, box.title, box.icon);
    }
    // As Prompt::TellFailure.
    void TellFailure(const QString &text, const QString &databaseText, const QString &title,
                     Prompt::Icon icon) const;
    Prompt::Answer Ask(const QString &text, const QString &title, Prompt::Buttons buttons,
                       Prompt::Answer defaultAnswer, Prompt::Icon icon = Prompt::Icon::Question) const
    {
        return ask(text, title, buttons, defaultAnswer, Prompt::IconFor(title, icon));
    }
};
const TPrompter &BoxPrompter();

// The "错误" box's text for a failed statement: its cause in Chinese when
// the database's text names one, the database's text as detail.
QString DatabaseErrorBoxText(const QString &databaseText);

// Runs the body of a window slot that reaches the database. Qt lets no
// exception leave a slot, so whatever the body raises (EDatabaseError,
// EConvertError, any std::exception) becomes one error box with its text.
// Returns false when the body failed.
bool GuardSlot(const std::function<void()> &body, const QString &title = QStringLiteral("错误"));

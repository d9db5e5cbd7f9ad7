/*
 * Settles text, title and icon of each box and hands it to the backend or, without one, to
 * prepared answers. Message passes through BoxFor, which may swap in the busy box; Ask uses
 * IconFor alone, so a question keeps its text. Both end in Show, which works on the one shared
 * State. GuardSlot turns exceptions into such messages, and BoxPrompter offers the same functions
 * to units that are handed a TPrompter.
 */
#include "fun_Prompt.h"

#include "fun_DatabaseFailure.h"
#include "fun_SQLPublic.h"

#include <QList>

#include <exception>

namespace Prompt {
namespace {
struct TState
{
    Backend backend;
    QList<TShown> shown;
    QList<Answer> answers;
};
TState &State()
{
    static TState s;
    return s;
}
} // namespace

Icon IconFor(const QString &title, Icon asked)
{
    if (asked == Icon::Question)
        return asked;
    // The whole trimmed title has to match; a longer title that merely contains one of these words
    // keeps the icon asked for.
    const QString t = title.trimmed();
    if (t == u"错误" || t == u"致命错误")
        return Icon::Error;
    if (t == u"警告")
        return Icon::Warning;
    return asked;
}

TShown BoxFor(const QString &text, const QString &title, Icon asked)
{
    // On a match the caller's text, title and icon are all dropped.
    if (text.contains(DatabaseBusyText()) || IsDatabaseBusyFailure(text))
        return DatabaseBusyNotice();
    return {text, title, IconFor(title, asked)};
}

void SetBackend(Backend backend)
{
    State().backend = std::move(backend);
}

namespace {
Answer Show(const TShown &box, Buttons buttons, Answer defaultAnswer)
{
    TState &s = State();
    // Recorded before the backend runs and also when there is one, so the list grows until
    // ClearShown.
    s.shown.append(box);
    if (s.backend)
        return s.backend(box, buttons, defaultAnswer);
    // Reached only without a backend; an installed one leaves the queue untouched.
    if (!s.answers.isEmpty())
        return s.answers.takeFirst();
    return defaultAnswer;
}
} // namespace

void Message(const QString &text, const QString &title, Icon icon)
{
    Show(BoxFor(text, title, icon), Buttons::Ok, Answer::Ok);
}

void TellFailure(const QString &text, const QString &databaseText, const QString &title, Icon icon)
{
    BoxPrompter().TellFailure(text, databaseText, title, icon);
}

Answer Ask(const QString &text, const QString &title, Buttons buttons, Answer defaultAnswer,
           Icon icon)
{
    return Show({text, title, IconFor(title, icon)}, buttons, defaultAnswer);
}

const QList<TShown> &Shown()
{
    return State().shown;
}

void ClearShown()
{
    // Queued answers are cleared along with the record, so queue new ones after this call.
    State().shown.clear();
    State().answers.clear();
}

void QueueAnswer(Answer answer)
{
    State().answers.append(answer);
}

} // namespace Prompt

QString DatabaseErrorBoxText(const QString &databaseText)
{
    if (const QString cause = DatabaseFailureCause(databaseText); !cause.isEmpty())
        return WithDatabaseCause(cause, databaseText);
    // The program's own texts are Chinese; the database's are not and get a
    // heading in the operator's words.
    for (const QChar c : databaseText)
        if (c.unicode() >= 0x3000)
            return databaseText;
    // Reached when no character is at U+3000 or above. Chinese characters start higher, so a
    // single one returns the text unchanged, while "disk I/O error" gets the heading.
    return WithDatabaseCause(QStringLiteral("数据库操作失败"), databaseText);
}

bool GuardSlot(const std::function<void()> &body, const QString &title)
{
    // The EDatabaseError handler must stay first: the general one would catch it as well and show
    // its text without the cause.
    try {
        body();
        return true;
    } catch (const EDatabaseError &e) {
        // Ended for waiting on another workstation: the box that says so
        // everywhere (Prompt::BoxFor), repeating the action being all it takes.
        Prompt::Message(DatabaseErrorBoxText(e.Text()), title, Prompt::Icon::Error);
    } catch (const std::exception &e) {
        // Every error of the program carries its text as UTF-8.
        Prompt::Message(QString::fromUtf8(e.what()), title, Prompt::Icon::Error);
    }
    return false;
}

void TPrompter::TellFailure(const QString &text, const QString &databaseText, const QString &title,
                            Prompt::Icon icon) const
{
    // The busy text is enough here, as BoxFor recognises it and replaces title and icon.
    Message(IsDatabaseBusyFailure(databaseText) ? DatabaseBusyText() : text, title, icon);
}

const TPrompter &BoxPrompter()
{
    // These targets apply the icon rule a second time to what TPrompter settled; IconFor returns
    // its own result unchanged, so the box stays the same.
    static const TPrompter prompter{&Prompt::Message, &Prompt::Ask};
    return prompter;
}

#include "fun_Prompt.h"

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

void SetBackend(Backend backend)
{
    State().backend = std::move(backend);
}

void Message(const QString &text, const QString &title, Icon icon)
{
    Ask(text, title, Buttons::Ok, Answer::Ok, icon);
}

Answer Ask(const QString &text, const QString &title, Buttons buttons, Answer defaultAnswer,
           Icon icon)
{
    TState &s = State();
    const TShown box{text, title, icon};
    s.shown.append(box);
    if (s.backend)
        return s.backend(box, buttons, defaultAnswer);
    if (!s.answers.isEmpty())
        return s.answers.takeFirst();
    return defaultAnswer;
}

const QList<TShown> &Shown()
{
    return State().shown;
}

void ClearShown()
{
    State().shown.clear();
    State().answers.clear();
}

void QueueAnswer(Answer answer)
{
    State().answers.append(answer);
}

} // namespace Prompt

bool GuardSlot(const std::function<void()> &body, const QString &title)
{
    try {
        body();
        return true;
    } catch (const std::exception &e) {
        // Every error of the program carries its text as UTF-8.
        Prompt::Message(QString::fromUtf8(e.what()), title, Prompt::Icon::Error);
    }
    return false;
}

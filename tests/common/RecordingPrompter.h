#pragma once
// A prompter a test hands to a GUI-free unit in place of the boxes: it keeps
// every box the unit asked for and answers its questions from a queue, then
// with the default answer. Nothing reaches Prompt, so what it records is what
// the unit itself told this prompter.
#include "fun_Prompt.h"

#include <QList>

struct TRecordingPrompter
{
    QList<Prompt::TShown> shown;
    QList<Prompt::Answer> answers;

    TPrompter Prompter()
    {
        return {[this](const QString &text, const QString &title, Prompt::Icon icon) {
                    shown.append({text, title, icon});
                },
                [this](const QString &text, const QString &title, Prompt::Buttons,
                       Prompt::Answer defaultAnswer, Prompt::Icon icon) {
                    shown.append({text, title, icon});
                    return answers.isEmpty() ? defaultAnswer : answers.takeFirst();
                }};
    }
};

// The texts of the boxes Prompt showed that asked nothing, in their order.
inline QStringList ShownMessages()
{
    QStringList texts;
    for (const Prompt::TShown &s : Prompt::Shown())
        if (s.icon != Prompt::Icon::Question)
            texts << s.text;
    return texts;
}

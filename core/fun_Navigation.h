#pragma once
// The navigation window's commands: each number opens one window through its
// launcher with a fixed right code (the same rights as the menu commands).
#include <QString>
#include <vector>

struct TNavCommandDef
{
    int number;
    const char *launcher; // empty for 61, the exit
    const char *rightCode;
    const char *label; // the box's caption on the navigation picture
};

// The commands in the order of their numbers.
const std::vector<TNavCommandDef> &NavigationCommands();
// nullptr for a number that opens nothing.
const TNavCommandDef *FindNavCommand(int number);
// The command text as the picture sends it, as an integer. A text that is
// not a number throws EConvertError.
int NavCommandNumber(const QString &text);

inline constexpr int kNavExit = 61;

#pragma once
// The commands of the main window: every action with its caption (which is
// also its right's name in the catalogue tbqx), the launcher it runs, the
// main menu in order and the tool bar. The windows build themselves from
// these tables.
#include <QString>
#include <vector>

struct TCommandDef
{
    const char *action;  // object name of the action
    const char *caption; // caption; for a guarded command also the right's name
    const char *category;
    const char *launcher;  // the launcher it runs; empty: the main window's own command
    const char *rightCode; // what GetRightCode finds for the caption; empty: no catalogue row
};

// Every action of the main window, in the order of the action list.
const std::vector<TCommandDef> &MainCommands();
const TCommandDef *FindCommand(const QString &action);

// The main menu, one line per item in order: depth 0 is a top-level menu;
// the text is a sub-menu's caption, "-" for a separator, or the object name
// of an action (an item showing that action).
struct TMenuLine
{
    int depth;
    const char *text;
};
const std::vector<TMenuLine> &MainMenuLayout();

// The tool bar, left to right; a separator has no action.
struct TToolButtonDef
{
    const char *name;
    const char *caption;
    const char *action;
    int imageIndex;
};
const std::vector<TToolButtonDef> &MainToolBar();

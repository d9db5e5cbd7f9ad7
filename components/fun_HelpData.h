#pragma once
// What the tree and list pickers show: the entries of the current period's
// master data, one code level at a time for the trees.
#include <QList>
#include <QString>
#include <QStringList>

// Kinds of the pickers (one numbering for the tree and the list).
enum THelpKind {
    hkGoods = 0,      // tree of _clda
    hkStoreRoom = 1,  // list of _ckda
    hkDepartment = 2, // tree of _bmda
    hkKeeper = 3,     // list of _clyda
    hkPosition = 4,   // list of the position codes of _cwda
    hkSupplier = 5,   // tree of _gysda
};

struct THelpEntry
{
    QString code;
    QString name;
    bool hasChildren = false; // entries one level below start with the code
};

bool IsTreeHelpKind(int kind);
QString HelpCaption(int kind);
// "所有货物", "所有部门", "所有供应商"; empty for the list kinds.
QString HelpRootText(int kind);

// The level-1 entries of a tree kind, ordered by code.
QList<THelpEntry> HelpTreeTop(int kind);
// The entries one level below the entry with that code, ordered by code;
// none for a code that no entry has.
QList<THelpEntry> HelpTreeChildren(int kind, const QString &code);

// The rows of a list kind; positions: each code once, of the store rooms whose
// code starts with the filter.
QList<THelpEntry> HelpListRows(int kind, const QString &filter);
QStringList HelpListTitles(int kind);
// The warning when nothing is selected.
QString HelpListEmptyMessage(int kind);

#pragma once
// The rows a new database starts with: system parameters, the first period,
// the two operators, stock-in and stock-out types, the rights catalogue with
// every right granted to operator "000", and the print dictionary.
// None of these routines opens a transaction; database errors throw.
#include <QString>
#include <vector>

struct TRightDef
{
    const char *code;
    const char *name;
    int level;
    int leaf;
};
// The 67 rows of the rights catalogue in insertion order.
const std::vector<TRightDef> &RightsCatalogue();

bool SeedBaseData();
void RebuildRightsList();
void InsertRight(const QString &code, const QString &name, int level, int leaf);
bool InitPrintDictionary();

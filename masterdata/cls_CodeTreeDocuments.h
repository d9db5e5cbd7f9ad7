#pragma once
// What the level-coded record classes (materials, departments, suppliers)
// share: one tree level read at a time, the proposal of the next code under a
// parent and the parent's leaf flag. Children are always found by the
// leading characters of their codes (substr), never by LIKE: codes may hold
// "_" or "%".
#include "cls_Documents.h"

#include <QString>
#include <vector>

// One row of a tree level.
struct TTreeRow
{
    QString code;
    QString name;
    bool group = false; // shown with group images and a placeholder child
};

// How a level-coded table is laid out.
struct TCodeTreeKind
{
    QString levelParam; // the layout parameter: "CLJB", "BMJB", "GYSJB"
    QString codeColumn; // "f_clbm"
    QString nameColumn; // "f_clmc"
    // Departments show a node as a group when rows lie below it; materials
    // and suppliers when its leaf flag is 0.
    bool groupByChildren = false;
};

class TCodeTreeDocuments : public TDocuments
{
public:
    using TDocuments::TDocuments;

    virtual const TCodeTreeKind &Kind() const = 0;

    // The rows with f_jb = level under the parent code (every row of the level
    // for an empty parent), ordered by code. codeLength is L(level), the
    // length of the level's codes, used for the children of each row.
    // Throws EDatabaseError.
    std::vector<TTreeRow> ReadLevel(int level, const QString &parentCode, int codeLength);
    // The code after the highest code of the record's level (its f_jb) under
    // the parent; empty when the level is exhausted or on a database error.
    QString NextCode(const QString &parentCode, int partLength);
    // hasChildren false: f_mj := 1; true: f_mj := 0 when it is 1. Throws
    // EDatabaseError.
    void SetLeafFlag(const QString &code, bool hasChildren);

    // The record's code and level (f_jb).
    void SetCode(const QString &code);
    void SetLevel(int level);
    QString Name();

    // Throws EDatabaseError.
    bool CodeExists(const QString &code);
    bool NameExists(const QString &name);
};

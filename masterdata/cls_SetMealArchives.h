#pragma once
// Material kits of a period: the kits (_tcda, code and name) and their
// contents (_tcnr, one material with its standard quantity per row). Every
// change runs in one transaction; database errors reach the caller as
// EDatabaseError.
#include <QString>
#include <QStringList>
#include <vector>

struct TKit
{
    QString code;
    QString name;
};

struct TKitItem
{
    QString goodsCode;
    QString goodsName; // empty when the material is no longer in the archive
    double quantity = 0;
    bool missing = false; // the material is no longer in the archive
};

// The kits in code order.
std::vector<TKit> ReadKits(const QString &period);
// The contents of a kit in goods-code order, with the materials' names;
// contents whose material was deleted are listed too, marked missing.
std::vector<TKitItem> ReadKitContents(const QString &period, const QString &kitCode);
bool KitExists(const QString &period, const QString &kitCode);
void InsertKit(const QString &period, const QString &kitCode, const QString &name);
void RenameKit(const QString &period, const QString &kitCode, const QString &name);
// The kit and its contents.
void DeleteKit(const QString &period, const QString &kitCode);
// Replaces the kit's contents by the items.
void SaveKitContents(const QString &period, const QString &kitCode,
                     const std::vector<TKitItem> &items);

// The first goods code that occurs again further down; empty codes are left out. Empty
// when there is none.
QString FirstDuplicateGoods(const QStringList &goodsCodes);
// A quantity as typed: true with the number for a text that is one ("."
// or "-" alone is none).
bool ParseKitQuantity(const QString &text, double &quantity);

#pragma once
// The data version of a database (parameter SJKBBH) against the version this
// program needs, and the upgrade steps that bring an older database up to it.
#include <QString>
#include <QStringList>
#include <functional>

// True when version a is older than version b; dotted fields compare as integers.
bool CompareDataVersion(const QString &a, const QString &b);
// Field n (1, 2 or 3) of a dotted version as an integer; 0 when missing.
int GetVersionPart(const QString &version, int n);

bool TableExists(const QString &table);
bool FieldExists(const QString &table, const QString &column);

// Progress of the upgrade: the maximum (number of periods) and the position.
struct TUpgradeProgress
{
    std::function<void(int)> setMaximum;
    std::function<void(int)> setPosition;
};

// Runs the upgrade from the stored version in its three blocks (each its own
// transaction, the reached version written after each). Returns true when
// every block committed; on failure the failing block is rolled back, the
// later blocks do not run, and error receives the database's text.
bool RunDataUpgrade(const QString &storedVersion, const TUpgradeProgress &progress,
                    QString *error = nullptr);

// The upgrade window: shown with the stored version, returns true when it
// closed with OK (the upgrade done). The windows install it.
void SetUpgradeWindow(std::function<bool(const QString &storedVersion)> window);

// Compares the versions and acts: offers the upgrade for an older database,
// tells the user to install a newer program for a newer one. Returns false
// when the program must end.
bool CheckDataVersion();

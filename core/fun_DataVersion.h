#pragma once
// The data version of a database (parameter SJKBBH) against the version this
// program needs, and the upgrade steps that bring an older database up to it.
#include <QString>
#include <QStringList>
#include <functional>

struct TPrompter;

// True when version a is older than version b; dotted fields compare as
// integers. A missing or non-numeric field counts as 0, so an empty version is
// older than every real one and the upgrade is offered for it.
bool CompareDataVersion(const QString &a, const QString &b);
// Field n (1, 2 or 3) of a dotted version as an integer; 0 when missing or
// not an integer. The third field runs to the end of the text.
int GetVersionPart(const QString &version, int n);
// Whether a version can be compared at all: one to three dot-separated fields
// of plain decimal digits, each at most 999999. The comparison reads any other
// text as parts of 0 ("8.1.12-beta" as 8.1.0), so such a version is refused
// before it is compared; an empty one counts as older than all.
bool IsDataVersion(const QString &version);

// Whether the catalogue of DM.g_conn holds the table / the table's column,
// names compared without regard to case.
bool TableExists(const QString &table);
bool FieldExists(const QString &table, const QString &column);

// Progress of the upgrade: the maximum (number of periods) and the position.
struct TUpgradeProgress
{
    std::function<void(int)> setMaximum;
    std::function<void(int)> setPosition;
};

// Runs the upgrade from the stored version in its three blocks (each its own
// transaction, the reached version written after each): steps 8.1.1 to 8.1.9,
// then 8.1.10, then 8.1.11, every step only when its version is newer than
// storedVersion; last, in a transaction of its own, the indexes of the period
// tables' definitions that a period lacks (the bill-number index) are
// created. Returns true when every block committed; on failure the
// failing block is rolled back, the later blocks do not run, and error
// receives the database's text. A period code in tbxtjzq that is not six
// digits fails the block that reaches it.
bool RunDataUpgrade(const QString &storedVersion, const TUpgradeProgress &progress,
                    QString *error = nullptr);

// The upgrade window: shown with the stored version, returns true when it
// closed with OK (the upgrade done). The windows install it.
void SetUpgradeWindow(std::function<bool(const QString &storedVersion)> window);

// Compares the versions and acts: offers the upgrade for an older database
// (no window installed counts as cancelled), tells the prompter that a newer
// program is needed for a newer one, and that the database's version cannot be
// read when it is no version (IsDataVersion). A database of this version gets the indexes its
// periods lack (one made before an index was defined); when they cannot be
// made the program runs without them. Returns false when the program must
// end. Throws EDatabaseError when the data version cannot be read.
bool CheckDataVersion(const TPrompter &prompter);

#pragma once
// Passwords are stored as salted, slow hashes (PBKDF2-SHA256), never in the
// clear. The stored form is upper-case text, so it survives SetSysParam,
// which upper-cases every value:
//   PBKDF2-SHA256$<iterations>$<salt hex>$<hash hex>
#include <QString>

QString HashPassword(const QString &plain);
// True when the typed password matches the stored form. A stored value that
// is not a hash (written by an older installation) is compared as it stands.
bool VerifyPassword(const QString &typed, const QString &stored);
bool IsPasswordHash(const QString &stored);

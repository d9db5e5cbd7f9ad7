#pragma once
// Passwords are stored as salted, slow hashes (PBKDF2-SHA256), never in the
// clear. The stored form is upper-case text, so it survives SetSysParam,
// which upper-cases every value:
//   PBKDF2-SHA256$<iterations>$<salt hex>$<hash hex>
#include <QString>

// The iterations a new hash takes: today's usual figure for PBKDF2-SHA256.
constexpr int kPasswordIterations = 600000;

QString HashPassword(const QString &plain);
// True when the typed password matches the stored form. A stored value that
// is not a hash (written by an older installation) is compared as it stands.
bool VerifyPassword(const QString &typed, const QString &stored);
bool IsPasswordHash(const QString &stored);
// Whether a stored form that just verified should be replaced by a new hash:
// one that is no hash, or a hash of fewer iterations than new ones take.
bool PasswordNeedsRehash(const QString &stored);

// For test programs only, which hash thousands of passwords: new hashes take
// this many iterations (0 restores kPasswordIterations).
void SetPasswordIterationsForTests(int iterations);

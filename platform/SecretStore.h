#pragma once
// Keeps a secret (the database server's password) out of the settings file in
// the clear. The value is sealed with a random key kept in a private file
// (0600) beside the settings file, so it opens for this user on this machine
// only. A value sealed by an older installation with the key derived from the
// machine id still opens; one written in the clear (no seal prefix) is
// accepted unchanged. Protect gives an empty text when no key file can be made.
#include <QString>

namespace SecretStore {

QString Protect(const QString &plain);
// The plain text; for a value that carries the seal prefix but does not open
// (another machine, damage), an empty text.
QString Unprotect(const QString &stored);
bool IsProtected(const QString &stored);

} // namespace SecretStore

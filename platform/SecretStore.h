#pragma once
// Keeps a secret (the database server's password) out of the settings file in
// the clear. The value is sealed with a key bound to this machine, the way the
// machine scope of an operating system's data-protection service would: it
// opens on this machine only. A value written by an older installation in the
// clear (no seal prefix) is still accepted unchanged.
#include <QString>

namespace SecretStore {

QString Protect(const QString &plain);
// The plain text; for a value that carries the seal prefix but does not open
// (another machine, damage), an empty text.
QString Unprotect(const QString &stored);
bool IsProtected(const QString &stored);

} // namespace SecretStore

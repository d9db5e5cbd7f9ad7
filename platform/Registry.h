#pragma once
// Per-workstation settings in an INI file, addressed like registry keys:
// a key path such as "Software\Orvane\Vantry\DBConfig" and a value name.
// Key paths and value names are matched without regard to letter case, as the
// registry does; a new key or value keeps the spelling it was first written with.
#include <QString>
#include <QStringList>

namespace Registry {

// The settings file. Defaults to <config folder>/Orvane/registry.ini;
// tests point it at a temporary folder.
void SetFile(const QString &path);
// Makes the file at path readable by its owner only (0600), creating it
// empty, and its folder (0700), when they do not exist yet. For the settings
// file, the database and the seal key.
void MakePrivateFile(const QString &path);

QString File();

QString ReadString(const QString &keyPath, const QString &name);
// False when the settings file could not be written.
bool WriteString(const QString &keyPath, const QString &name, const QString &value);
bool ValueExists(const QString &keyPath, const QString &name);
QStringList ValueNames(const QString &keyPath);
QStringList SubKeys(const QString &keyPath);
void DeleteValue(const QString &keyPath, const QString &name);
void DeleteKey(const QString &keyPath);
// Makes sure the key exists (opening a key with create does this).
void CreateKey(const QString &keyPath);

} // namespace Registry

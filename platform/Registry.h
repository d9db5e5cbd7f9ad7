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

// What was wrong with the settings file when it was first opened. A file
// that holds what no settings file of ours holds (not UTF-8 text, control
// characters, a line that is neither a group, a comment nor a value, more
// than 8 MB) is moved aside to keptAs ("<name>.bad", or "<name>.bad.<n>"
// when that exists) and the settings start empty. When it cannot be moved,
// keptAs is empty, its values are read as they stand and nothing is written
// to it: what it holds is never lost to a rewrite.
struct TFileProblem
{
    enum class Kind
    {
        None,
        Unwritable, // the file or its folder cannot be written (or made)
        Damaged,
    };
    Kind kind = Kind::None;
    QString file;
    QString keptAs;
};
// The problem of the settings file, once: later calls give Kind::None, so a
// start tells it a single time.
TFileProblem TakeFileProblem();
// Makes the file at path readable by its owner only (0600), creating it
// empty, and its folder (0700), when they do not exist yet. For the settings
// file, the database and the seal key.
void MakePrivateFile(const QString &path);

QString File();

QString ReadString(const QString &keyPath, const QString &name);
// False when the settings file could not be written (or is held, see
// TFileProblem).
bool WriteString(const QString &keyPath, const QString &name, const QString &value);
bool ValueExists(const QString &keyPath, const QString &name);
QStringList ValueNames(const QString &keyPath);
QStringList SubKeys(const QString &keyPath);
void DeleteValue(const QString &keyPath, const QString &name);
void DeleteKey(const QString &keyPath);
// Makes sure the key exists (opening a key with create does this).
void CreateKey(const QString &keyPath);

} // namespace Registry

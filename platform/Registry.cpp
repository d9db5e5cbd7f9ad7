#include "Registry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace Registry {

void MakePrivateFile(const QString &path)
{
    const QString folder = QFileInfo(path).absolutePath();
    if (!QFileInfo::exists(folder) && QDir().mkpath(folder))
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // Created empty and private before anything is written: a settings
    // file saved later keeps the permissions of the one it replaces.
    if (!QFileInfo::exists(path)) {
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.close();
    }
    if (QFileInfo::exists(path))
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
}

namespace {

QString &FileRef()
{
    static QString file;
    return file;
}

// Marks a key that exists but holds no values yet, so empty keys survive.
const QString kKeyMarker = QStringLiteral(".key");

QSettings Open()
{
    const QString f = File();
    MakePrivateFile(f);
    return QSettings(f, QSettings::IniFormat);
}

QStringList SplitPath(const QString &keyPath)
{
    QString p = keyPath;
    p.replace(u'\\', u'/');
    return p.split(u'/', Qt::SkipEmptyParts);
}

// Walks the key path group by group, taking the stored spelling of each part.
// Leaves the settings positioned inside the key; returns false when a part is
// missing (then the remaining parts are entered as spelled).
bool EnterKey(QSettings &s, const QString &keyPath)
{
    bool found = true;
    for (const QString &part : SplitPath(keyPath)) {
        QString use = part;
        if (found) {
            found = false;
            const QStringList groups = s.childGroups();
            for (const QString &g : groups)
                if (g.compare(part, Qt::CaseInsensitive) == 0) {
                    use = g;
                    found = true;
                    break;
                }
        }
        s.beginGroup(use);
    }
    return found;
}

// QSettings takes "/" and "\\" in a key for group separators; a value name
// (a column title such as "单价/元") may hold them, so they are stored escaped.
QString EscapeName(const QString &name)
{
    QString out = name;
    out.replace(u'%', QStringLiteral("%25")).replace(u'/', QStringLiteral("%2F")).replace(u'\\', QStringLiteral("%5C"));
    return out;
}

QString UnescapeName(const QString &stored)
{
    QString out = stored;
    out.replace(QStringLiteral("%2F"), QStringLiteral("/"), Qt::CaseInsensitive)
        .replace(QStringLiteral("%5C"), QStringLiteral("\\"), Qt::CaseInsensitive)
        .replace(QStringLiteral("%25"), QStringLiteral("%"));
    return out;
}

// The stored (escaped) key of a value name, matched without regard to case.
QString StoredName(QSettings &s, const QString &name)
{
    const QStringList keys = s.childKeys();
    for (const QString &k : keys)
        if (UnescapeName(k).compare(name, Qt::CaseInsensitive) == 0)
            return k;
    return QString();
}

} // namespace

void SetFile(const QString &path)
{
    FileRef() = path;
}

QString File()
{
    if (FileRef().isEmpty())
        FileRef() = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                    QStringLiteral("/Orvane/registry.ini");
    return FileRef();
}

QString ReadString(const QString &keyPath, const QString &name)
{
    QSettings s = Open();
    if (!EnterKey(s, keyPath))
        return QString();
    QString stored = StoredName(s, name);
    return stored.isEmpty() ? QString() : s.value(stored).toString();
}

bool WriteString(const QString &keyPath, const QString &name, const QString &value)
{
    QSettings s = Open();
    EnterKey(s, keyPath);
    QString stored = StoredName(s, name);
    s.setValue(stored.isEmpty() ? EscapeName(name) : stored, value);
    s.sync();
    return s.status() == QSettings::NoError;
}

bool ValueExists(const QString &keyPath, const QString &name)
{
    QSettings s = Open();
    return EnterKey(s, keyPath) && !StoredName(s, name).isEmpty();
}

QStringList ValueNames(const QString &keyPath)
{
    QSettings s = Open();
    if (!EnterKey(s, keyPath))
        return {};
    QStringList names;
    for (const QString &k : s.childKeys())
        if (k != kKeyMarker)
            names << UnescapeName(k);
    return names;
}

QStringList SubKeys(const QString &keyPath)
{
    QSettings s = Open();
    if (!EnterKey(s, keyPath))
        return {};
    return s.childGroups();
}

void DeleteValue(const QString &keyPath, const QString &name)
{
    QSettings s = Open();
    if (!EnterKey(s, keyPath))
        return;
    QString stored = StoredName(s, name);
    if (!stored.isEmpty())
        s.remove(stored);
}

void DeleteKey(const QString &keyPath)
{
    QSettings s = Open();
    if (EnterKey(s, keyPath))
        s.remove(QString());
}

void CreateKey(const QString &keyPath)
{
    QSettings s = Open();
    if (!EnterKey(s, keyPath) || (s.childKeys().isEmpty() && s.childGroups().isEmpty()))
        s.setValue(kKeyMarker, QString());
}

} // namespace Registry

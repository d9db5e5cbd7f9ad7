#include "Registry.h"

#include "WorkFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QStringDecoder>

namespace Registry {

void MakePrivateFile(const QString &path)
{
    // Made private, never narrowed afterwards: a reader that opened a file
    // while it was wider open would keep reading what is written later.
    MakePrivatePath(QFileInfo(path).absolutePath());
    // Created empty and private before anything is written: a settings
    // file saved later keeps the permissions of the one it replaces.
    if (!QFileInfo::exists(path)) {
        QFile file(path);
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly,
                      QFile::ReadOwner | QFile::WriteOwner))
            file.close();
    }
    // One that an older installation made open to others.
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

// What the first opening of the current file found.
struct TFileState
{
    bool checked = false;
    bool reported = false;
    // A damaged file that could not be moved aside: never written to.
    bool held = false;
    TFileProblem problem;
};

TFileState &FileState()
{
    static TFileState state;
    return state;
}

// Larger than any settings file of ours: not read whole into memory.
constexpr qint64 kMaxFileSize = 8 * 1024 * 1024;

// Whether the file holds something QSettings would read as settings and,
// on its next save, silently drop or rewrite.
bool IsDamaged(const QString &path)
{
    QFile file(path);
    if (file.size() > kMaxFileSize)
        return true;
    if (!file.open(QIODevice::ReadOnly))
        return false; // nothing to lose; the writing check says the rest
    const QByteArray data = file.readAll();
    for (const char c : data)
        if (static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\n' && c != '\r')
            return true;
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8(data);
    if (utf8.hasError())
        return true;
    for (QStringView line : QStringView(text).split(u'\n')) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(u';') || line.startsWith(u'#'))
            continue;
        const bool group = line.startsWith(u'[') && line.endsWith(u']');
        if (!group && !line.contains(u'='))
            return true;
    }
    return QSettings(path, QSettings::IniFormat).status() == QSettings::FormatError;
}

// Writing needs the folder too: the file is saved through a new file beside
// it and a lock file.
bool IsWritable(const QString &path)
{
    const QFileInfo file(path);
    const QFileInfo folder(file.absolutePath());
    return file.isFile() && file.isWritable() && folder.isDir() && folder.isWritable();
}

QString FreeName(const QString &base)
{
    QString name = base;
    for (int n = 1; QFileInfo::exists(name); ++n)
        name = base + u'.' + QString::number(n);
    return name;
}

// Runs once per settings file, before anything reads or writes it.
void CheckFile(const QString &path)
{
    TFileState &st = FileState();
    if (st.checked)
        return;
    st.checked = true;
    if (QFileInfo(path).isFile() && IsDamaged(path)) {
        const QString bad = FreeName(path + QStringLiteral(".bad"));
        st.problem = {TFileProblem::Kind::Damaged, path, QString()};
        if (!QFile::rename(path, bad)) {
            st.held = true;
            return;
        }
        st.problem.keptAs = bad;
        // It may hold a sealed password, as the file it was.
        QFile::setPermissions(bad, QFile::ReadOwner | QFile::WriteOwner);
    }
    MakePrivateFile(path);
    if (!IsWritable(path) && st.problem.kind == TFileProblem::Kind::None)
        st.problem = {TFileProblem::Kind::Unwritable, path, QString()};
}

QSettings Open()
{
    const QString f = File();
    CheckFile(f);
    if (!FileState().held)
        MakePrivateFile(f);
    return QSettings(f, QSettings::IniFormat);
}

bool Held()
{
    CheckFile(File());
    return FileState().held;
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
    FileState() = {};
}

TFileProblem TakeFileProblem()
{
    CheckFile(File());
    TFileState &st = FileState();
    if (st.reported)
        return {};
    st.reported = true;
    return st.problem;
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
    if (Held())
        return false;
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
    if (Held())
        return;
    QSettings s = Open();
    if (!EnterKey(s, keyPath))
        return;
    QString stored = StoredName(s, name);
    if (!stored.isEmpty())
        s.remove(stored);
}

void DeleteKey(const QString &keyPath)
{
    if (Held())
        return;
    QSettings s = Open();
    if (EnterKey(s, keyPath))
        s.remove(QString());
}

void CreateKey(const QString &keyPath)
{
    if (Held())
        return;
    QSettings s = Open();
    if (!EnterKey(s, keyPath) || (s.childKeys().isEmpty() && s.childGroups().isEmpty()))
        s.setValue(kKeyMarker, QString());
}

} // namespace Registry

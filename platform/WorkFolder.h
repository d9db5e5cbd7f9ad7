#pragma once
// Private working folders and files of an operation that a killed process
// would leave behind. Each is named by the operation's own prefix and locked
// (flock) while its run uses it; the lock goes with the process, however it
// ends. The next run of the operation removes what carries its prefix and
// holds no lock any more, in the folder where such leftovers are made only.
//
// GUI-free: callers report a folder that cannot be made as their own error.
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>

// A folder readable by its owner only, below the system's temporary folder,
// named prefix + "-" + six letters or digits. Stale folders of the prefix are
// removed before it is made; it is removed with the object.
class TWorkFolder
{
public:
    explicit TWorkFolder(const QString &prefix);
    ~TWorkFolder();
    TWorkFolder(const TWorkFolder &) = delete;
    TWorkFolder &operator=(const TWorkFolder &) = delete;

    bool isValid() const { return m_dir.isValid() && m_lock >= 0; }
    QString errorString() const { return m_dir.errorString(); }
    QString path() const { return m_dir.path(); }
    QString filePath(const QString &name) const { return m_dir.filePath(name); }

private:
    QTemporaryDir m_dir;
    int m_lock = -1;
};

// How long a leftover must have stood unchanged before it is taken for one:
// a run holds its lock from a moment after it made the entry.
constexpr int kLeftoverAgeSeconds = 60;

// Removes the entries of folder whose names match pattern (a regular
// expression, anchored whole) that are not locked and older than
// kLeftoverAgeSeconds: folders and their contents, files. Links are never
// followed. The number removed.
int RemoveLeftovers(const QString &folder, const QString &pattern);

// Makes the folder at path and those above it that are missing, each one
// readable by its owner only from the start (0700); folders that exist are
// left as they are. False when the folder is not there afterwards. The
// folders it made, outermost first, are added to made.
bool MakePrivatePath(const QString &path, QStringList *made = nullptr);

// Locks the file or folder at path for the life of the returned descriptor
// (-1 when it could not be opened or locked). Close it with ::close.
int LockEntry(const QString &path);

// The bytes this user may still write on the disk that holds path (or, when
// path is missing, the nearest folder above it that exists); -1 when the
// disk cannot be asked.
qint64 FreeDiskBytes(const QString &path);

// Whether two paths (their nearest existing folders) lie on one disk.
bool OnSameDisk(const QString &a, const QString &b);

// Stands in for the disk in FreeDiskBytes, so a test can see a disk run out
// without filling one; an empty function puts the disk back.
using TFreeDiskProbe = std::function<qint64(const QString &path)>;
void SetFreeDiskProbe(TFreeDiskProbe probe);

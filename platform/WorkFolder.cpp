#include "WorkFolder.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <limits>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace {

int OpenEntry(const QString &path)
{
    return ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
}

// The path itself when it exists, else the nearest folder above it that does.
QString NearestExisting(const QString &path)
{
    QString p = QDir(path).absolutePath();
    while (!QFileInfo::exists(p) && p != QFileInfo(p).path())
        p = QFileInfo(p).path();
    return p;
}

TFreeDiskProbe &FreeDiskProbe()
{
    static TFreeDiskProbe probe;
    return probe;
}

} // namespace

int LockEntry(const QString &path)
{
    const int fd = OpenEntry(path);
    if (fd < 0)
        return -1;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

bool MakePrivatePath(const QString &path, QStringList *made)
{
    const QString target = QDir(path).absolutePath();
    QStringList missing;
    for (QString p = target; !QFileInfo::exists(p) && p != QFileInfo(p).path();
         p = QFileInfo(p).path())
        missing.prepend(p);
    for (const QString &p : std::as_const(missing)) {
        if (!QDir().mkdir(p, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
            break;
        if (made)
            made->append(p);
    }
    return QFileInfo(target).isDir();
}

int RemoveLeftovers(const QString &folder, const QString &pattern)
{
    const QRegularExpression re(QRegularExpression::anchoredPattern(pattern));
    const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-kLeftoverAgeSeconds);
    int removed = 0;
    const QDir dir(folder);
    for (const QFileInfo &entry :
         dir.entryInfoList(QDir::Dirs | QDir::Files | QDir::Hidden | QDir::System |
                           QDir::NoDotAndDotDot)) {
        if (entry.isSymLink() || !re.match(entry.fileName()).hasMatch())
            continue;
        if (entry.lastModified().toUTC() > before)
            continue;
        // A run that still uses the entry holds its lock.
        const int lock = LockEntry(entry.absoluteFilePath());
        if (lock < 0)
            continue;
        const bool gone = entry.isDir() ? QDir(entry.absoluteFilePath()).removeRecursively()
                                        : QFile::remove(entry.absoluteFilePath());
        ::close(lock);
        removed += gone ? 1 : 0;
    }
    return removed;
}

namespace {
// The template of a new folder of the prefix, once the prefix's leftovers
// are gone.
QString FolderTemplate(const QString &prefix)
{
    RemoveLeftovers(QDir::tempPath(),
                    QRegularExpression::escape(prefix) + QStringLiteral("-[A-Za-z0-9]{6}"));
    return QDir::tempPath() + u'/' + prefix + QStringLiteral("-XXXXXX");
}
} // namespace

TWorkFolder::TWorkFolder(const QString &prefix) : m_dir(FolderTemplate(prefix))
{
    // QTemporaryDir makes the folder readable by its owner only.
    if (m_dir.isValid())
        m_lock = LockEntry(m_dir.path());
}

TWorkFolder::~TWorkFolder()
{
    // Removed while still locked, so no other run takes it for a leftover
    // half way.
    m_dir.remove();
    if (m_lock >= 0)
        ::close(m_lock);
}

void SetFreeDiskProbe(TFreeDiskProbe probe)
{
    FreeDiskProbe() = std::move(probe);
}

qint64 FreeDiskBytes(const QString &path)
{
    if (FreeDiskProbe())
        return FreeDiskProbe()(path);
    struct statvfs info;
    if (::statvfs(QFile::encodeName(NearestExisting(path)).constData(), &info) != 0)
        return -1;
    // f_bavail: what is left to a user that is not root, the reserve excluded.
    const long double bytes = static_cast<long double>(info.f_bavail) * info.f_frsize;
    return bytes >= 9e18L ? std::numeric_limits<qint64>::max() : qint64(bytes);
}

bool OnSameDisk(const QString &a, const QString &b)
{
    struct stat sa, sb;
    return ::stat(QFile::encodeName(NearestExisting(a)).constData(), &sa) == 0 &&
           ::stat(QFile::encodeName(NearestExisting(b)).constData(), &sb) == 0 &&
           sa.st_dev == sb.st_dev;
}

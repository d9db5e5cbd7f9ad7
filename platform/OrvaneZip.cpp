#include "OrvaneZip.h"

#include "WorkFolder.h"

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipfileinfo.h>
#include <quazip/quazipnewinfo.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QSet>
#include <QTemporaryDir>
#include <QTemporaryFile>

#include <algorithm>
#include <filesystem>
#include <limits>
#include <optional>
#include <system_error>
#include <unistd.h>

namespace {

constexpr qint64 kChunk = 64 * 1024;

// What the unpacker makes holds the business's data: its owner's only.
constexpr QFile::Permissions kPrivateFile = QFile::ReadOwner | QFile::WriteOwner;
constexpr QFile::Permissions kPrivateFolder =
    QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;

QString Native(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

std::filesystem::path FsPath(const QString &path)
{
    return std::filesystem::path(QFile::encodeName(path).toStdString());
}

// Renames over an existing file in one step (POSIX rename), so readers see the
// old file or the new one, never neither.
bool ReplaceFile(const QString &from, const QString &to, QString *error)
{
    std::error_code ec;
    std::filesystem::rename(FsPath(from), FsPath(to), ec);
    if (ec && error)
        *error = QString::fromStdString(ec.message());
    return !ec;
}

// The member's path below the target folder, with "/" between its parts
// (empty for "./"); nothing for a name that is absolute, carries a drive
// letter or has a ".." part anywhere. Zip files made on Windows may separate
// parts with "\".
std::optional<QString> SafeMemberPath(const QString &name)
{
    QString n = name;
    n.replace(u'\\', u'/');
    if (n.isEmpty() || n.startsWith(u'/') || (n.size() >= 2 && n.at(1) == u':'))
        return std::nullopt;
    QStringList parts;
    for (const QString &part : n.split(u'/', Qt::SkipEmptyParts)) {
        if (part == u"..")
            return std::nullopt;
        if (part != u".")
            parts << part;
    }
    return parts.join(u'/');
}

// A hostile directory may declare sizes that sum past 64 bits: the sum
// stops at the top rather than wrap to a small number.
quint64 AddSize(quint64 sum, quint64 size)
{
    return size > std::numeric_limits<quint64>::max() - sum ? std::numeric_limits<quint64>::max()
                                                            : sum + size;
}

bool IsDirectoryEntry(const QString &name)
{
    return name.endsWith(u'/') || name.endsWith(u'\\');
}

// Puts unpacked members into the target folder one by one and keeps what it
// needs to take every step back: a file it replaced is first linked (or
// copied) into a side folder, and the folders it made, the target's own
// included, are listed. Unless committed, it leaves the target as it was.
class TPlacement
{
public:
    explicit TPlacement(const QString &target) : m_target(QDir(target).absolutePath()) {}
    ~TPlacement()
    {
        if (!m_done)
            Undo();
    }
    TPlacement(const TPlacement &) = delete;
    TPlacement &operator=(const TPlacement &) = delete;

    // Makes the target folder and those above it that are missing.
    bool MakeTarget() { return MakePrivatePath(m_target, &m_folders); }

    // Makes the folders of a relative path below the target that are missing.
    // An error text, empty on success.
    QString MakeFolders(const QString &relative)
    {
        QString path = m_target;
        for (const QString &part : relative.split(u'/', Qt::SkipEmptyParts)) {
            path += u'/' + part;
            const QFileInfo info(path);
            if (info.isDir())
                continue;
            // A file where a folder must go: the member cannot take its place.
            if ((info.exists() || info.isSymLink()) || !QDir().mkdir(path, kPrivateFolder))
                return QStringLiteral("无法创建文件夹：%1").arg(Native(path));
            m_folders << path;
        }
        return QString();
    }

    // Moves an unpacked file to its path below the target. An error text,
    // empty on success.
    QString Place(const QString &from, const QString &relative)
    {
        if (const QString e = MakeFolders(QFileInfo(relative).path()); !e.isEmpty())
            return e;
        const QString to = m_target + u'/' + relative;
        const QFileInfo info(to);
        QString kept;
        if (info.exists() || info.isSymLink()) {
            if (info.isDir() && !info.isSymLink())
                return QStringLiteral("无法写入文件 %1：已有同名的文件夹").arg(Native(to));
            if (!m_aside) {
                m_aside.emplace(m_target + QStringLiteral("/.vrx-XXXXXX"));
                if (!m_aside->isValid())
                    return QStringLiteral("无法写入文件 %1：%2")
                        .arg(Native(to), m_aside->errorString());
            }
            kept = m_aside->filePath(QString::number(m_files.size()));
            if (!Keep(to, kept))
                return QStringLiteral("无法写入文件 %1：无法保留原文件").arg(Native(to));
        }
        QString error;
        // The rename replaces the old file in one step: readers see the old
        // file or the new one.
        if (!ReplaceFile(from, to, &error)) {
            if (!kept.isEmpty())
                QFile::remove(kept);
            return QStringLiteral("无法写入文件 %1：%2").arg(Native(to), error);
        }
        m_files.push_back({to, kept});
        return QString();
    }

    void Commit() { m_done = true; }

private:
    // A second name for the file in the side folder; a copy where the file
    // system has no hard links.
    static bool Keep(const QString &file, const QString &kept)
    {
        std::error_code ec;
        std::filesystem::create_hard_link(FsPath(file), FsPath(kept), ec);
        return !ec || QFile::copy(file, kept);
    }

    void Undo()
    {
        m_done = true;
        for (auto it = m_files.rbegin(); it != m_files.rend(); ++it) {
            if (it->kept.isEmpty())
                QFile::remove(it->to);
            else
                ReplaceFile(it->kept, it->to, nullptr);
        }
        if (m_aside)
            m_aside->remove();
        for (auto it = m_folders.crbegin(); it != m_folders.crend(); ++it)
            QDir().rmdir(*it);
    }

    struct TStep
    {
        QString to;
        QString kept; // the file that was there, in the side folder; empty when none
    };
    QString m_target;
    std::optional<QTemporaryDir> m_aside;
    std::vector<TStep> m_files;
    QStringList m_folders;
    bool m_done = false;
};

} // namespace

TFileResult OrvaneZip(const QString &folder, const QString &archivePath, const QString &caption,
                      int flag, const TVrxProgress &progress)
{
    const QString archive = archivePath + QStringLiteral(".Vrx");
    const QDir dir(folder);
    if (folder.isEmpty() || !dir.exists())
        return TFileResult::Fail(QStringLiteral("要压缩的文件夹不存在：%1").arg(Native(folder)));
    if (!(flag & kVrxOverwrite) && QFileInfo::exists(archive))
        return TFileResult::Fail(QStringLiteral("压缩文件已存在：%1").arg(Native(archive)));

    const QFileInfoList files =
        dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    // The unpacker cannot open a zip file without members, and no caller
    // packs an empty folder: refused here rather than found out on restore.
    if (files.isEmpty())
        return TFileResult::Fail(
            QStringLiteral("文件夹中没有要压缩的文件：%1").arg(Native(folder)));
    qint64 total = 0;
    for (const QFileInfo &f : files)
        total += f.size();

    // The temporary file reserves a unique name beside the archive; QuaZip
    // writes that name and the rename below publishes it. It is locked while
    // this run packs, so a run killed meanwhile leaves one that the next
    // packing into the folder knows for a leftover and removes.
    const QString beside = QFileInfo(archive).absolutePath();
    RemoveLeftovers(beside, QStringLiteral("\\.vrx-[A-Za-z0-9]{6}\\.part"));
    QTemporaryFile part(beside + QStringLiteral("/.vrx-XXXXXX.part"));
    if (!part.open())
        return TFileResult::Fail(
            QStringLiteral("无法创建压缩文件 %1：%2").arg(Native(archive), part.errorString()));
    const int partLock = LockEntry(part.fileName());
    const auto unlock = qScopeGuard([partLock] {
        if (partLock >= 0)
            ::close(partLock);
    });
    part.close();

    QuaZip zip(part.fileName());
    zip.setUtf8Enabled(true);
    if (!zip.open(QuaZip::mdCreate))
        return TFileResult::Fail(QStringLiteral("无法创建压缩文件 %1（错误 %2）")
                                     .arg(Native(archive))
                                     .arg(zip.getZipError()));
    qint64 done = 0;
    QByteArray buffer(kChunk, Qt::Uninitialized);
    for (const QFileInfo &f : files) {
        QFile in(f.absoluteFilePath());
        if (!in.open(QIODevice::ReadOnly))
            return TFileResult::Fail(QStringLiteral("无法读取文件 %1：%2")
                                         .arg(Native(f.absoluteFilePath()), in.errorString()));
        // Members past 4 GiB need the zip64 fields; smaller ones keep the
        // classic headers that every unpacker reads.
        zip.setZip64Enabled(f.size() >= 0xFFFF0000LL);
        QuaZipFile out(&zip);
        if (!out.open(QIODevice::WriteOnly, QuaZipNewInfo(f.fileName(), f.absoluteFilePath())))
            return TFileResult::Fail(QStringLiteral("无法写入压缩文件 %1（错误 %2）")
                                         .arg(Native(archive))
                                         .arg(out.getZipError()));
        for (;;) {
            const qint64 n = in.read(buffer.data(), kChunk);
            if (n < 0)
                return TFileResult::Fail(QStringLiteral("无法读取文件 %1：%2")
                                             .arg(Native(f.absoluteFilePath()), in.errorString()));
            if (n == 0)
                break;
            if (out.write(buffer.constData(), n) != n)
                return TFileResult::Fail(QStringLiteral("无法写入压缩文件 %1（错误 %2）")
                                             .arg(Native(archive))
                                             .arg(out.getZipError()));
            done += n;
            if (progress)
                progress(caption, done, total);
        }
        out.close();
        if (out.getZipError() != UNZ_OK)
            return TFileResult::Fail(QStringLiteral("无法写入压缩文件 %1（错误 %2）")
                                         .arg(Native(archive))
                                         .arg(out.getZipError()));
    }
    zip.close();
    if (zip.getZipError() != UNZ_OK)
        return TFileResult::Fail(QStringLiteral("无法写入压缩文件 %1（错误 %2）")
                                     .arg(Native(archive))
                                     .arg(zip.getZipError()));

    if (!(flag & kVrxOverwrite) && QFileInfo::exists(archive))
        return TFileResult::Fail(QStringLiteral("压缩文件已存在：%1").arg(Native(archive)));
    QString error;
    if (!ReplaceFile(part.fileName(), archive, &error))
        return TFileResult::Fail(
            QStringLiteral("无法保存压缩文件 %1：%2").arg(Native(archive), error));
    part.setAutoRemove(false);
    return {};
}

qint64 VrxDeclaredBytes(const QString &archiveFile, QString *error)
{
    auto fail = [&](const QString &text) {
        if (error)
            *error = text;
        return qint64(-1);
    };
    if (!QFileInfo(archiveFile).isFile())
        return fail(QStringLiteral("压缩文件不存在：%1").arg(Native(archiveFile)));
    QuaZip zip(archiveFile);
    QList<QuaZipFileInfo64> members;
    if (zip.open(QuaZip::mdUnzip))
        members = zip.getFileInfoList64();
    if (!zip.isOpen() || zip.getZipError() != UNZ_OK)
        return fail(
            QStringLiteral("压缩文件 %1 已损坏或不是 Vrx 压缩文件").arg(Native(archiveFile)));
    quint64 declared = 0;
    for (const QuaZipFileInfo64 &m : members)
        declared = AddSize(declared, m.uncompressedSize);
    return qint64(std::min<quint64>(declared, std::numeric_limits<qint64>::max()));
}

TFileResult OrvaneUnZip(const QString &archivePath, const QString &targetFolder,
                        const QString &caption, int flag, const TVrxProgress &progress)
{
    return UnpackVrxFile(archivePath + QStringLiteral(".Vrx"), targetFolder, flag,
                         kVrxMaxUnpackedBytes, caption, progress);
}

namespace {

TFileResult Damaged(const QString &archiveFile)
{
    return TFileResult::Fail(
        QStringLiteral("压缩文件 %1 已损坏或不是 Vrx 压缩文件").arg(Native(archiveFile)));
}

// Opens an archive to read its members; refused when it is missing or no zip archive.
TFileResult OpenToRead(QuaZip &zip, const QString &archiveFile)
{
    if (!QFileInfo(archiveFile).isFile())
        return TFileResult::Fail(QStringLiteral("压缩文件不存在：%1").arg(Native(archiveFile)));
    zip.setZipName(archiveFile);
    // Names without the UTF-8 mark (Info-ZIP on Linux) are UTF-8 bytes too.
    zip.setFileNameCodec("UTF-8");
    if (!zip.open(QuaZip::mdUnzip))
        return Damaged(archiveFile);
    return {};
}

// UnpackVrxFile and UnpackListedVrxFile; listed is null when any member may come.
TFileResult Unpack(const QString &archiveFile, const QString &targetFolder, int flag,
                   qint64 maxUnpackedBytes, const QString &caption, const TVrxProgress &progress,
                   const QSet<QString> *listed)
{
    const QString archive = Native(archiveFile);
    auto damaged = [&] { return Damaged(archiveFile); };
    QuaZip zip;
    if (const TFileResult r = OpenToRead(zip, archiveFile); !r)
        return r;
    const QList<QuaZipFileInfo64> members = zip.getFileInfoList64();
    if (zip.getZipError() != UNZ_OK)
        return damaged();

    // Every name and the declared sizes are checked before anything is written.
    quint64 declared = 0;
    QSet<QString> files;
    for (const QuaZipFileInfo64 &m : members) {
        // Before anything else: a member the list does not name is not
        // looked at further, whatever it holds.
        if (listed && !listed->contains(m.name))
            return TFileResult::Fail(
                QStringLiteral("压缩文件 %1 含有其清单中没有的文件“%2”，已拒绝解压")
                    .arg(archive, m.name));
        const std::optional<QString> safe = SafeMemberPath(m.name);
        if (!safe)
            return TFileResult::Fail(
                QStringLiteral(
                    "压缩文件 %1 含有不安全的文件名“%2”（绝对路径或跳出目标文件夹），已拒绝解压")
                    .arg(archive, m.name));
        const QString path = *safe;
        if (path.isEmpty() && !IsDirectoryEntry(m.name))
            return damaged();
        if (path.isEmpty())
            continue; // "./" and the like
        if (!IsDirectoryEntry(m.name)) {
            // Of two members of one name, one would overwrite the other.
            if (files.contains(path))
                return TFileResult::Fail(
                    QStringLiteral("压缩文件 %1 中的文件“%2”出现了两次，已拒绝解压")
                        .arg(archive, path));
            files.insert(path);
            declared = AddSize(declared, m.uncompressedSize);
            if (!(flag & kVrxOverwrite) && QFileInfo::exists(targetFolder + u'/' + path))
                return TFileResult::Fail(
                    QStringLiteral("文件已存在：%1").arg(Native(targetFolder + u'/' + path)));
        }
    }
    if (declared > quint64(maxUnpackedBytes))
        return TFileResult::Fail(QStringLiteral("压缩文件 %1 解压后超过 %2 字节的上限，已拒绝解压")
                                     .arg(archive)
                                     .arg(maxUnpackedBytes));
    if (const qint64 free = FreeDiskBytes(targetFolder); free >= 0 && declared > quint64(free))
        return TFileResult::Fail(
            QStringLiteral("压缩文件 %1 解压后有 %2 字节，%3 所在的磁盘只剩 %4 字节，已拒绝解压")
                .arg(archive)
                .arg(declared)
                .arg(Native(targetFolder))
                .arg(free));

    // Declared before the staging folder, so that folder is gone when a failed
    // unpack takes away a target folder it made.
    TPlacement placement(targetFolder);
    if (!placement.MakeTarget())
        return TFileResult::Fail(QStringLiteral("无法创建文件夹：%1").arg(Native(targetFolder)));
    QTemporaryDir staging(targetFolder + QStringLiteral("/.vrx-XXXXXX"));
    if (!staging.isValid())
        return TFileResult::Fail(QStringLiteral("无法在 %1 中解压：%2")
                                     .arg(Native(targetFolder), staging.errorString()));
    const QDir stage(staging.path());

    qint64 written = 0;
    QByteArray buffer(kChunk, Qt::Uninitialized);
    QStringList unpacked;
    for (bool more = zip.goToFirstFile(); more; more = zip.goToNextFile()) {
        const QString name = zip.getCurrentFileName();
        const QString path = SafeMemberPath(name).value_or(QString());
        if (path.isEmpty())
            continue;
        if (IsDirectoryEntry(name)) {
            if (!stage.mkpath(path))
                return TFileResult::Fail(
                    QStringLiteral("无法创建文件夹：%1").arg(Native(targetFolder + u'/' + path)));
            continue;
        }
        const QString file = stage.filePath(path);
        if (!stage.mkpath(QFileInfo(path).path()))
            return TFileResult::Fail(
                QStringLiteral("无法创建文件夹：%1").arg(Native(QFileInfo(file).path())));
        QFile out(file);
        if (!out.open(QIODevice::WriteOnly, kPrivateFile))
            return TFileResult::Fail(
                QStringLiteral("无法写入文件 %1：%2").arg(Native(file), out.errorString()));
        // The size the directory declares, as the checks above counted it.
        QuaZipFileInfo64 info;
        if (!zip.getCurrentFileInfo(&info))
            return damaged();
        QuaZipFile in(&zip);
        if (!in.open(QIODevice::ReadOnly))
            return damaged();
        quint64 memberWritten = 0;
        for (;;) {
            const qint64 n = in.read(buffer.data(), kChunk);
            if (n < 0)
                return damaged();
            if (n == 0)
                break;
            // The checks above trust the declared sizes: a member that
            // unpacks to more is stopped here, whatever the zip library does.
            written += n;
            memberWritten += quint64(n);
            if (memberWritten > info.uncompressedSize)
                return TFileResult::Fail(
                    QStringLiteral("压缩文件 %1 中的文件“%2”解压后超过其声明的 %3 字节，已拒绝解压")
                        .arg(archive, name)
                        .arg(info.uncompressedSize));
            if (out.write(buffer.constData(), n) != n)
                return TFileResult::Fail(
                    QStringLiteral("无法写入文件 %1：%2").arg(Native(file), out.errorString()));
            if (progress)
                progress(caption, written, qint64(declared));
        }
        // Closing checks the member's CRC, but only when it came out as long
        // as it declared: one that ends early is found here.
        in.close();
        if (in.getZipError() != UNZ_OK || memberWritten != info.uncompressedSize)
            return damaged();
        if (!out.flush())
            return TFileResult::Fail(
                QStringLiteral("无法写入文件 %1：%2").arg(Native(file), out.errorString()));
        out.close();
        unpacked << path;
    }
    if (zip.getZipError() != UNZ_OK)
        return damaged();
    zip.close();

    // Every member came out whole: move them into the target folder, all of
    // them or, when one cannot go, none.
    for (const QString &path : std::as_const(unpacked))
        if (const QString e = placement.Place(stage.filePath(path), path); !e.isEmpty())
            return TFileResult::Fail(e);
    for (QDirIterator it(staging.path(), QDir::Dirs | QDir::NoDotAndDotDot,
                         QDirIterator::Subdirectories);
         it.hasNext();)
        if (const QString e = placement.MakeFolders(stage.relativeFilePath(it.next()));
            !e.isEmpty())
            return TFileResult::Fail(e);
    placement.Commit();
    return {};
}

} // namespace

TFileResult UnpackVrxFile(const QString &archiveFile, const QString &targetFolder, int flag,
                          qint64 maxUnpackedBytes, const QString &caption,
                          const TVrxProgress &progress)
{
    return Unpack(archiveFile, targetFolder, flag, maxUnpackedBytes, caption, progress, nullptr);
}

TFileResult UnpackListedVrxFile(const QString &archiveFile, const QString &targetFolder,
                                const QStringList &listed, int flag, qint64 maxUnpackedBytes,
                                const QString &caption, const TVrxProgress &progress)
{
    const QSet<QString> names(listed.cbegin(), listed.cend());
    return Unpack(archiveFile, targetFolder, flag, maxUnpackedBytes, caption, progress, &names);
}

TFileResult ReadVrxMember(const QString &archiveFile, const QString &name, qint64 maxBytes,
                          QByteArray &bytes)
{
    bytes.clear();
    const QString archive = Native(archiveFile);
    auto damaged = [&] {
        bytes.clear();
        return Damaged(archiveFile);
    };
    QuaZip zip;
    if (const TFileResult r = OpenToRead(zip, archiveFile); !r)
        return r;
    if (!zip.setCurrentFile(name, QuaZip::csSensitive)) {
        if (zip.getZipError() != UNZ_OK)
            return damaged();
        return TFileResult::Fail(QStringLiteral("压缩文件 %1 中没有文件“%2”").arg(archive, name));
    }
    QuaZipFileInfo64 info;
    if (!zip.getCurrentFileInfo(&info))
        return damaged();
    if (info.uncompressedSize > quint64(std::max<qint64>(maxBytes, 0)))
        return TFileResult::Fail(
            QStringLiteral("压缩文件 %1 中的文件“%2”超过 %3 字节的上限，已拒绝读取")
                .arg(archive, name)
                .arg(maxBytes));
    QuaZipFile in(&zip);
    if (!in.open(QIODevice::ReadOnly))
        return damaged();
    // One byte more than declared is asked for, so a member that comes out
    // longer shows without more being held.
    bytes.resize(qsizetype(info.uncompressedSize) + 1);
    qint64 got = 0;
    while (got < bytes.size()) {
        const qint64 n = in.read(bytes.data() + got, bytes.size() - got);
        if (n < 0)
            return damaged();
        if (n == 0)
            break;
        got += n;
    }
    in.close();
    if (in.getZipError() != UNZ_OK || quint64(got) != info.uncompressedSize)
        return damaged();
    bytes.resize(got);
    return {};
}

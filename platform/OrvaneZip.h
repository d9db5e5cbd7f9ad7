#pragma once
// The ".Vrx" archives of backups, print schemes, exchange packages and the
// default print schemes. A ".Vrx" file is a standard zip archive (deflate,
// UTF-8 member names), so the ordinary zip tools list and unpack it.
//
// Callers give the archive path without ".Vrx", as they name their archives.
// GUI-free: errors come back as text, never as a message box.
#include "FileResult.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>

// The flag of OrvaneZip and OrvaneUnZip: replace an archive, or unpacked files,
// that exist already. Without it such a file is an error and stays as it was.
constexpr int kVrxOverwrite = 1;

// An archive whose members declare more than this many bytes in all is
// refused, and unpacking stops when they come out larger than they declared,
// so a small archive cannot fill the disk.
constexpr qint64 kVrxMaxUnpackedBytes = qint64(2) * 1024 * 1024 * 1024;

// Told while packing or unpacking: the caller's caption, bytes done, bytes in all.
// A window that passes one can keep its progress display moving.
using TVrxProgress = std::function<void(const QString &caption, qint64 done, qint64 total)>;

// Packs every file of folder (hidden ones too, no sub-folders) into
// archivePath + ".Vrx", each member named as its file. The archive is written
// under a temporary name beside the target and renamed at the end, so a failed
// or interrupted run never leaves half an archive under the real name.
// A missing or empty folder is an error.
TFileResult OrvaneZip(const QString &folder, const QString &archivePath,
                      const QString &caption = QString(), int flag = kVrxOverwrite,
                      const TVrxProgress &progress = {});

// Unpacks archivePath + ".Vrx" into targetFolder (created when missing), every
// member under its own name. All or nothing: the members are unpacked into a
// private folder inside targetFolder and moved into place only when every one
// of them came out whole; a member that cannot take its place then (a file
// where its folder must go) puts back every one moved before it, so the
// target is left as it was. Refused, with nothing written: a member whose name is
// absolute or climbs out of the target ("../x"), a damaged or foreign archive,
// one whose members declare more than kVrxMaxUnpackedBytes or than the
// target's disk has free (FreeDiskBytes, WorkFolder.h). Unpacking stops, the
// archive named, when the members come out larger than they declared.
TFileResult OrvaneUnZip(const QString &archivePath, const QString &targetFolder,
                        const QString &caption = QString(), int flag = kVrxOverwrite,
                        const TVrxProgress &progress = {});

// OrvaneUnZip on the full file name of an archive with a size limit of the
// caller's choice. Each member is checked as it comes out against the size
// it declares: more stops the unpack, less refuses the archive as damaged.
TFileResult UnpackVrxFile(const QString &archiveFile, const QString &targetFolder, int flag,
                          qint64 maxUnpackedBytes, const QString &caption = QString(),
                          const TVrxProgress &progress = {});

// UnpackVrxFile for an archive whose members are known beforehand (an
// exchange package lists its own): every member's name must be one of
// listed, exactly as written there, or the archive is refused with nothing
// written, the first member that is not listed named in the error. So what
// is unpacked is what the list names, bounded by those members' declared
// sizes against the limit and the free disk.
TFileResult UnpackListedVrxFile(const QString &archiveFile, const QString &targetFolder,
                                const QStringList &listed, int flag, qint64 maxUnpackedBytes,
                                const QString &caption = QString(),
                                const TVrxProgress &progress = {});

// Reads the member of that name (exactly) of an archive (its full file name)
// into bytes, unpacking nothing to disk. Refused when the archive is
// missing or damaged, has no such member, the member declares more than
// maxBytes, or it comes out other than it declared.
TFileResult ReadVrxMember(const QString &archiveFile, const QString &name, qint64 maxBytes,
                          QByteArray &bytes);

// The bytes the members of an archive (its full file name) declare they
// unpack to, as its directory says, read without unpacking; -1, with the
// reason in error, when it is missing, damaged or no zip archive.
qint64 VrxDeclaredBytes(const QString &archiveFile, QString *error = nullptr);

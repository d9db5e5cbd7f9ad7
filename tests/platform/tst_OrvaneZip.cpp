/*
 * Packs and unpacks .Vrx archives in a temporary folder made afresh for each test and compares
 * whole folder trees before and after. Archives come from the code under test, from the system's
 * zip command, or from MakeZip, which writes members that ordinary packing would not, with
 * DeclareSize altering their sizes afterwards. Tree compares files alone, while Snapshot also sees
 * folders, for the tests that a failed unpack leaves no trace. The helpers check with QtTest
 * macros, which on failure return from the helper alone, so the test goes on with the failure
 * recorded.
 */
#include "OrvaneZip.h"
#include "TestRegistry.h"
#include "WorkFolder.h"

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipnewinfo.h>

#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

#include <sys/time.h>
#include <unistd.h>

namespace {

void WriteFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    QVERIFY2(f.open(QIODevice::WriteOnly), qPrintable(path));
    f.write(bytes);
}

QByteArray ReadFile(const QString &path)
{
    QFile f(path);
    // A marker rather than an empty result, so that a lost file does not compare equal to an empty
    // one such as the sample file "empty".
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray("<missing>");
    return f.readAll();
}

// Every file below folder (hidden ones too) with its contents, by relative path.
QMap<QString, QByteArray> Tree(const QString &folder)
{
    // The map sorts by path, so two trees compare equal whatever order the disk lists them in.
    // Folders leave no entry of their own: an empty one goes unnoticed here.
    QMap<QString, QByteArray> files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        files[QDir(folder).relativeFilePath(path)] = ReadFile(path);
    }
    return files;
}

// Runs one of the ordinary zip tools; the UTF-8 locale lets them show and
// write Chinese member names as they are.
int Run(const QString &program, const QStringList &args, const QString &workDir,
        QByteArray *out = nullptr)
{
    const QString exe = QStandardPaths::findExecutable(program);
    if (exe.isEmpty())
        return -100;
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("LC_ALL", "C.UTF-8");
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(workDir);
    p.start(exe, args);
    p.waitForFinished(-1);
    if (out)
        *out = p.readAllStandardOutput();
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

// The files a scheme export leaves in its work folder, more or less: binary
// tables, a list file with a Chinese name, an empty file and a hidden one.
QMap<QString, QByteArray> SampleFiles()
{
    // 40000 bytes run through all 256 values 156 times and 64 values more, zero, CR and LF among
    // them, so stopping at a zero byte or converting line ends would show.
    QByteArray binary;
    for (int i = 0; i < 40000; ++i)
        binary.append(char(i % 256));
    return {{"tbPrnCell", binary},
            {"单据打印方案2003-01-15.txt", "tbPrnCell\r\ntbPrnLine\r\n"},
            {"empty", QByteArray()},
            {".hidden", "h"}};
}

struct TMember
{
    QString name;
    QByteArray data;
    bool stored = false; // no compression: the bytes appear as they are
};

// Every entry below folder, hidden ones too: files with their bytes, folders
// marked as such.
QMap<QString, QByteArray> Snapshot(const QString &folder)
{
    QMap<QString, QByteArray> entries;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        entries[QDir(folder).relativeFilePath(path)] =
            it.fileInfo().isDir() ? QByteArray("<folder>") : ReadFile(path);
    }
    return entries;
}

// Writes the members in the order given and does not check their names, so duplicates, absolute
// paths and names with .. go in as they stand.
void MakeZip(const QString &file, const QList<TMember> &members)
{
    QuaZip zip(file);
    zip.setUtf8Enabled(true);
    QVERIFY(zip.open(QuaZip::mdCreate));
    for (const TMember &m : members) {
        QuaZipFile f(&zip);
        // Method 0 stores the bytes uncompressed, so a test can find and change them in the
        // archive; Z_DEFLATED compresses them.
        QVERIFY(f.open(QIODevice::WriteOnly, QuaZipNewInfo(m.name), nullptr, 0,
                       m.stored ? 0 : Z_DEFLATED));
        f.write(m.data);
        f.close();
        QCOMPARE(f.getZipError(), UNZ_OK);
    }
    zip.close();
}

// Rewrites the size a member declares it unpacks to, in its local header and
// in the central directory alike, as a hostile packer would.
void DeclareSize(const QString &archive, const QByteArray &name, quint32 size)
{
    // Works on the bytes in memory and writes them back in one go. Only the declared size changes:
    // the packed data and checksum stay, so the member no longer matches its own header.
    QByteArray bytes = ReadFile(archive);
    int patched = 0;
    // A central header has 46 fixed bytes, a local one 30, so the bound keeps every fixed field
    // within the buffer for both. Stepping by 2 passes the PK just found, also after a continue.
    for (qsizetype at = 0; (at = bytes.indexOf("PK", at)) >= 0 && at + 46 <= bytes.size(); at += 2) {
        const QByteArray signature = bytes.mid(at, 4);
        const bool local = signature == QByteArray("PK\x03\x04", 4);
        if (!local && signature != QByteArray("PK\x01\x02", 4))
            continue;
        // The name follows the fixed part: at byte 30 of a local header, its length at 26 and the
        // unpacked size at 22; in the central directory these are 46, 28 and 24.
        const qsizetype nameAt = at + (local ? 30 : 46);
        const quint16 length = qFromLittleEndian<quint16>(bytes.constData() + at + (local ? 26 : 28));
        if (bytes.mid(nameAt, length) != name)
            continue;
        qToLittleEndian<quint32>(size, bytes.data() + at + (local ? 22 : 24));
        ++patched;
    }
    // One local and one central header must have changed. 0 would mean the name is not in the
    // archive, 4 that two members share it.
    QCOMPARE(patched, 2);
    WriteFile(archive, bytes);
}

} // namespace

class tst_OrvaneZip : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void packedFolderIsAStandardZip()
    {
        QTemporaryDir root;
        const QString src = root.filePath("work"), out = root.filePath("out");
        const auto files = SampleFiles();
        for (auto it = files.begin(); it != files.end(); ++it)
            WriteFile(src + '/' + it.key(), it.value());
        WriteFile(src + "/sub/not-packed", "x"); // folders are not packed
        // The target folder has to exist already: packing does not make it, as
        // packingRefusesWhatCannotBeUnpacked shows.
        QDir().mkpath(out);

        const QString base = out + "/单据打印方案2003-01-15";
        const TFileResult r = OrvaneZip(src, base, "正在压缩...", kVrxOverwrite);
        QVERIFY2(r.ok, qPrintable(r.error));
        // Nothing but the archive is left in the target folder.
        QCOMPARE(QDir(out).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{"单据打印方案2003-01-15.Vrx"});

        QByteArray listing;
        QCOMPARE(Run("unzip", {"-Z1", base + ".Vrx"}, out, &listing), 0);
        QStringList names = QString::fromUtf8(listing).split('\n', Qt::SkipEmptyParts);
        names.sort();
        QStringList expected = files.keys();
        expected.sort();
        QCOMPARE(names, expected);

        // Read back twice, first by an independent tool, then by OrvaneUnZip: a mistake shared by
        // packing and unpacking would pass the second check alone.
        QCOMPARE(Run("unzip", {"-q", base + ".Vrx", "-d", root.filePath("byUnzip")}, out), 0);
        QCOMPARE(Tree(root.filePath("byUnzip")), files);

        const TFileResult back =
            OrvaneUnZip(base, root.filePath("byUs"), "正在解压...", kVrxOverwrite);
        QVERIFY2(back.ok, qPrintable(back.error));
        QCOMPARE(Tree(root.filePath("byUs")), files);
    }

    void archiveOfTheZipCommandIsUnpacked()
    {
        QTemporaryDir root;
        const QString src = root.filePath("src");
        auto files = SampleFiles();
        files["子目录/内容.txt"] = "里面";
        for (auto it = files.begin(); it != files.end(); ++it)
            WriteFile(src + '/' + it.key(), it.value());
        // -r also stores the folder entry "子目录/".
        QCOMPARE(Run("zip", {"-q", "-r", "-X", root.filePath("made.Vrx"), "."}, src), 0);

        const TFileResult r = OrvaneUnZip(root.filePath("made"), root.filePath("target"));
        QVERIFY2(r.ok, qPrintable(r.error));
        QCOMPARE(Tree(root.filePath("target")), files);
    }

    void existingFilesFollowTheFlag()
    {
        QTemporaryDir root;
        const QString src = root.filePath("src"), base = root.filePath("pack");
        WriteFile(src + "/a", "first");
        QVERIFY(OrvaneZip(src, base).ok);
        WriteFile(src + "/a", "second");

        const QByteArray before = ReadFile(base + ".Vrx");
        const TFileResult kept = OrvaneZip(src, base, QString(), 0);
        QVERIFY(!kept.ok);
        QVERIFY2(kept.error.contains("已存在"), qPrintable(kept.error));
        QCOMPARE(ReadFile(base + ".Vrx"), before);

        // Packs "second" over the archive holding "first"; the last line of the test reads
        // "second" only if both this packing and the final unpacking replaced what was there.
        QVERIFY(OrvaneZip(src, base, QString(), kVrxOverwrite).ok);
        const QString target = root.filePath("target");
        WriteFile(target + "/a", "old");
        const TFileResult refused = OrvaneUnZip(base, target, QString(), 0);
        QVERIFY(!refused.ok);
        QCOMPARE(ReadFile(target + "/a"), QByteArray("old"));

        QVERIFY(OrvaneUnZip(base, target, QString(), kVrxOverwrite).ok);
        QCOMPARE(ReadFile(target + "/a"), QByteArray("second"));
    }

    void packingRefusesWhatCannotBeUnpacked()
    {
        QTemporaryDir root;
        WriteFile(root.filePath("full/a"), "a");
        QDir().mkpath(root.filePath("empty"));
        QVERIFY(!OrvaneZip(root.filePath("missing"), root.filePath("pack")).ok);
        const TFileResult empty = OrvaneZip(root.filePath("empty"), root.filePath("pack"));
        QVERIFY(!empty.ok);
        QVERIFY2(empty.error.contains("没有要压缩的文件"), qPrintable(empty.error));
        QVERIFY(!OrvaneZip(root.filePath("full"), root.filePath("no/such/folder/pack")).ok);
        // Neither a finished archive nor a hidden part file may remain after the three refusals.
        // Folders are not listed, so full and empty do not count.
        QCOMPARE(QDir(root.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
    }

    // A kind in angle brackets names a case that the test builds specially; any other kind is
    // itself the name of the second member. expect is a piece of the error text that must appear,
    // so a refusal for the wrong reason fails.
    void badArchiveWritesNothing_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("expect");
        QTest::newRow("member climbs out") << "../evil.txt"
                                           << "不安全";
        // Goes into a and up twice, which ends one level above the target, like ../evil.txt. A
        // check of the first path part alone would miss it.
        QTest::newRow("member climbs out from a folder") << "a/../../evil.txt"
                                                         << "不安全";
        QTest::newRow("member climbs out with backslashes") << "..\\evil.txt"
                                                            << "不安全";
        QTest::newRow("absolute member") << "<absolute>"
                                         << "不安全";
        QTest::newRow("member with a drive letter") << "C:/evil.txt"
                                                    << "不安全";
        QTest::newRow("larger than the limit") << "<big>"
                                               << "上限";
        QTest::newRow("damaged member") << "<damaged>"
                                        << "损坏";
        QTest::newRow("truncated archive") << "<truncated>"
                                           << "损坏";
        QTest::newRow("not an archive") << "<foreign>"
                                        << "损坏";
        QTest::newRow("no archive") << "<missing>"
                                    << "不存在";
        QTest::newRow("member twice") << "<twice>"
                                      << "“dup”出现了两次";
        // ./sub//dup and sub/dup are the same file once the path is tidied, and the message gives
        // the tidied name.
        QTest::newRow("member twice, spelled apart") << "<twice spelled apart>"
                                                     << "“sub/dup”出现了两次";
        QTest::newRow("member declares more than it holds") << "<declares more>"
                                                            << "损坏";
        QTest::newRow("member declares less than it holds") << "<declares less>"
                                                            << "损坏";
    }
    void badArchiveWritesNothing()
    {
        QFETCH(QString, kind);
        QFETCH(QString, expect);
        QTemporaryDir root;
        // The target lies one level down in t, so a member that climbs out by one step would land
        // at t/evil.txt, still within the temporary folder where the checks below can find it.
        const QString outside = root.filePath("t"), target = root.filePath("t/target");
        const QString archive = root.filePath("bad.Vrx");
        WriteFile(target + "/keep.txt", "kept");

        // A sound member comes first, so "nothing written" means something.
        const TMember good{"good.txt", "good"};
        const QByteArray payload(200000, 'z');
        if (kind == "<absolute>") {
            MakeZip(archive, {good, {outside + "/evil.txt", "evil"}});
        } else if (kind == "<big>") {
            MakeZip(archive, {good, {"big", QByteArray(3 * 1024 * 1024, '\0')}});
        } else if (kind == "<damaged>") {
            MakeZip(archive, {good, {"data", payload, true}});
            QByteArray bytes = ReadFile(archive);
            // Changes one byte, 1000 into the stored data. Every length stays right, so only the
            // checksum can tell. This needs the member stored: compressed, the payload would not
            // be found.
            bytes[bytes.indexOf(payload) + 1000] = 'y';
            WriteFile(archive, bytes);
        } else if (kind == "<truncated>") {
            MakeZip(archive, {good, {"data", payload}});
            // A zip's central directory stands at the end, so keeping the first 300 bytes loses
            // what a reader needs to find the members.
            WriteFile(archive, ReadFile(archive).left(300));
        } else if (kind == "<foreign>") {
            WriteFile(archive, "tbPrnCell\r\ntbPrnLine\r\n");
        } else if (kind == "<twice>") {
            MakeZip(archive, {good, {"dup", "first"}, {"dup", "second"}});
        } else if (kind == "<twice spelled apart>") {
            MakeZip(archive, {good, {"sub/dup", "first"}, {"./sub//dup", "second"}});
        } else if (kind == "<declares more>" || kind == "<declares less>") {
            MakeZip(archive, {good, {"data", payload}});
            // The member holds 200000 bytes. Both false sizes, 250000 and 150000, are below the
            // limit of 1048576, so the refusal must come from the mismatch and not from the limit.
            DeclareSize(archive, "data", kind == "<declares more>" ? 250000 : 150000);
        } else if (kind != "<missing>") {
            MakeZip(archive, {good, {kind, "evil"}});
        }

        // The limit of 1 MiB lets the 200000 byte payload through and stops the 3 MiB member.
        // Overwriting is allowed, so an existing file cannot be the reason for a refusal.
        const TFileResult r = UnpackVrxFile(archive, target, kVrxOverwrite, 1024 * 1024);
        QVERIFY(!r.ok);
        QVERIFY2(r.error.contains(expect), qPrintable(r.error));
        const QMap<QString, QByteArray> untouched{{"keep.txt", "kept"}};
        QCOMPARE(Tree(target), untouched);
        // Looked for one and two levels above the target; the listing then proves that t holds
        // nothing but the target, hidden leftovers included.
        QVERIFY(!QFileInfo::exists(outside + "/evil.txt"));
        QVERIFY(!QFileInfo::exists(root.filePath("evil.txt")));
        QCOMPARE(QDir(outside).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{"target"});
    }

    // An archive whose members are listed beforehand is unpacked only when
    // it holds nothing else: a member the list does not name, however well
    // it packs, is refused by its name before anything is written. Names
    // are compared as written.
    void onlyListedMembersAreUnpacked()
    {
        QTemporaryDir root;
        const QString archive = root.filePath("pack.Vrx"), target = root.filePath("target");
        MakeZip(archive, {{"ddd.txt", "20030101,20030131\ntb1\n"},
                          {"tb1", "one"},
                          {"padding", QByteArray(16 * 1024 * 1024, '\0')}});
        QVERIFY(QFileInfo(archive).size() < 100 * 1024);
        WriteFile(target + "/keep.txt", "kept");
        const QMap<QString, QByteArray> before = Snapshot(target);

        TFileResult r = UnpackListedVrxFile(archive, target, {"ddd.txt", "tb1"}, kVrxOverwrite,
                                            kVrxMaxUnpackedBytes);
        QVERIFY(!r.ok);
        QVERIFY2(r.error.contains("“padding”") && r.error.contains("pack.Vrx"), qPrintable(r.error));
        QCOMPARE(Snapshot(target), before);

        // padding is now listed, so the case of TB1 is the one thing left to refuse: tb1 in the
        // archive does not match it.
        r = UnpackListedVrxFile(archive, target, {"ddd.txt", "TB1", "padding"}, kVrxOverwrite,
                                kVrxMaxUnpackedBytes);
        QVERIFY(!r.ok);
        QVERIFY2(r.error.contains("“tb1”"), qPrintable(r.error));
        QCOMPARE(Snapshot(target), before);

        // The list is an upper bound: a listed name that the archive lacks is no error.
        r = UnpackListedVrxFile(archive, target, {"ddd.txt", "tb1", "padding", "missing"},
                                kVrxOverwrite, kVrxMaxUnpackedBytes);
        QVERIFY2(r.ok, qPrintable(r.error));
        QCOMPARE(Tree(target).keys(), (QStringList{"ddd.txt", "keep.txt", "padding", "tb1"}));
    }

    // One member read into memory, no more than the caller allows and only
    // as long as it declared.
    void oneMemberIsRead()
    {
        QTemporaryDir root;
        const QString archive = root.filePath("pack.Vrx");
        MakeZip(archive, {{"ddd.txt", "list"}, {"big", QByteArray(300000, 'b')}, {"short", QByteArray(200000, 's')}});
        DeclareSize(archive, "short", 250000);
        QByteArray bytes;
        // "list" is 4 bytes long, so a limit equal to the size still passes; 299999 for the 300000
        // bytes of big is one too few.
        TFileResult r = ReadVrxMember(archive, "ddd.txt", 4, bytes);
        QVERIFY2(r.ok, qPrintable(r.error));
        QCOMPARE(bytes, QByteArray("list"));
        r = ReadVrxMember(archive, "big", 299999, bytes);
        QVERIFY2(!r.ok && r.error.contains("上限"), qPrintable(r.error));
        QVERIFY(bytes.isEmpty());
        r = ReadVrxMember(archive, "DDD.TXT", 1000, bytes);
        QVERIFY2(!r.ok && r.error.contains("“DDD.TXT”"), qPrintable(r.error));
        // The limit is well above the declared 250000, so the refusal comes from the 200000 bytes
        // that are really there, and these are not handed out.
        r = ReadVrxMember(archive, "short", 1000000, bytes);
        QVERIFY2(!r.ok && r.error.contains("损坏"), qPrintable(r.error));
        QVERIFY(bytes.isEmpty());
        r = ReadVrxMember(root.filePath("none.Vrx"), "ddd.txt", 1000, bytes);
        QVERIFY2(!r.ok && r.error.contains("不存在"), qPrintable(r.error));
    }

    // What is unpacked holds the business's data: files and the folders made
    // for them are their owner's only from the start.
    void unpackedFilesArePrivate()
    {
        QTemporaryDir root;
        const QString archive = root.filePath("pack.Vrx"), target = root.filePath("new/deeper");
        MakeZip(archive, {{"a", "a"}, {"sub/b", "b"}});
        const TFileResult r = UnpackVrxFile(archive, target, kVrxOverwrite, 1024 * 1024);
        QVERIFY2(r.ok, qPrintable(r.error));
        // Qt reports the rights of the owner and of the current user separately; the test owns the
        // files, so both sets appear. The comparison is exact, so any right for group or others
        // fails it.
        const auto file = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser;
        const auto folder = file | QFile::ExeOwner | QFile::ExeUser;
        QCOMPARE(QFileInfo(target + "/a").permissions(), file);
        QCOMPARE(QFileInfo(target + "/sub/b").permissions(), file);
        for (const QString &made : {root.filePath("new"), target, target + "/sub"})
            QCOMPARE(QFileInfo(made).permissions(), folder);
        QVERIFY(OrvaneZip(target + "/sub", root.filePath("again")).ok);
        QCOMPARE(QFileInfo(root.filePath("again.Vrx")).permissions(), file);
    }

    // A packing killed part-way leaves its hidden part file beside the
    // archive: the next packing into that folder removes it, and only what is
    // such a leftover (not one that a running packing holds, not a new one,
    // not another name).
    void packingRemovesLeftPartFiles()
    {
        QTemporaryDir root;
        const QString out = root.filePath("out");
        WriteFile(root.filePath("src/a"), "a");
        const auto make = [&](const QString &name, bool old) {
            const QString path = out + '/' + name;
            WriteFile(path, "part of an archive");
            if (old) {
                // Two hours back for both access and modification time, which makes the file old
                // enough to count as left behind.
                const timeval times[2] = {{time(nullptr) - 7200, 0}, {time(nullptr) - 7200, 0}};
                QCOMPARE(::utimes(QFile::encodeName(path).constData(), times), 0);
            }
        };
        // The one file that meets every condition: right name, old, and not locked. The four after
        // it each fail one of them.
        make(".vrx-Ab12Cd.part", true);
        make(".vrx-InUse1.part", true);
        make(".vrx-Fresh1.part", false);
        make(".vrx-other.part.kept", true);
        make("mine.part", true);
        // Held open across the packing and closed after it, so that the file counts as in use
        // throughout.
        const int held = LockEntry(out + "/.vrx-InUse1.part");
        QVERIFY(held >= 0);
        QVERIFY(OrvaneZip(root.filePath("src"), out + "/pack").ok);
        ::close(held);
        QStringList left = QDir(out).entryList(QDir::Files | QDir::Hidden);
        left.sort();
        QCOMPARE(left, (QStringList{".vrx-Fresh1.part", ".vrx-InUse1.part",
                                    ".vrx-other.part.kept", "mine.part", "pack.Vrx"}));
    }

    // An archive is unpacked only when the target's disk has room for what
    // its members declare; the disk is asked before anything is written.
    void unpackNeedsRoomForWhatItDeclares_data()
    {
        QTest::addColumn<qint64>("spare"); // free bytes beyond what the archive declares
        QTest::addColumn<bool>("unpacked");
        QTest::newRow("a byte short") << qint64(-1) << false;
        QTest::newRow("just enough") << qint64(0) << true;
    }
    void unpackNeedsRoomForWhatItDeclares()
    {
        QFETCH(qint64, spare);
        QFETCH(bool, unpacked);
        QTemporaryDir root;
        const QString archive = root.filePath("pack.Vrx"), target = root.filePath("new/target");
        MakeZip(archive, {{"a", QByteArray(300000, 'a')}, {"sub/b", "b"}});
        const qint64 declared = VrxDeclaredBytes(archive);
        QCOMPARE(declared, qint64(300001));
        QStringList asked;
        // Stands in for the real disk, so that room one byte short can be set up exactly. It notes
        // each path asked about and refers to locals of this test.
        SetFreeDiskProbe([&](const QString &path) {
            asked << path;
            return declared + spare;
        });
        // Puts the real disk back however the test ends. Declared after the locals the probe
        // refers to, it runs before they are destroyed.
        const auto realDisk = qScopeGuard([] { SetFreeDiskProbe({}); });

        const TFileResult r = UnpackVrxFile(archive, target, kVrxOverwrite, 1024 * 1024);
        QCOMPARE(r.ok, unpacked);
        QCOMPARE(asked, QStringList{target});
        if (unpacked) {
            QCOMPARE(Tree(target).keys(), (QStringList{"a", "sub/b"}));
            return;
        }
        QVERIFY2(r.error.contains("pack.Vrx") && r.error.contains("磁盘只剩 300000 字节"),
                 qPrintable(r.error));
        QVERIFY(!QFileInfo::exists(root.filePath("new")));
    }

    // The disk itself: asked of the nearest folder that exists.
    void freeDiskOfFoldersToBeMade()
    {
        QTemporaryDir root;
        const QString missing = root.filePath("not/yet");
        QVERIFY(FreeDiskBytes(root.path()) > 0);
        QVERIFY(FreeDiskBytes(missing) > 0);
        QVERIFY(OnSameDisk(root.path(), missing));
        // /proc is a file system of its own on Linux, so it does not share a disk with the
        // temporary folder.
        QVERIFY(!OnSameDisk(root.path(), "/proc"));
        QString error;
        WriteFile(root.filePath("foreign.Vrx"), "no zip archive");
        QCOMPARE(VrxDeclaredBytes(root.filePath("foreign.Vrx"), &error), qint64(-1));
        QVERIFY2(error.contains("foreign.Vrx"), qPrintable(error));
    }

    // A member that cannot take its place after others have: those go back.
    void failurePartWayLeavesTheTargetAsItWas()
    {
        QTemporaryDir root;
        const QString target = root.filePath("target"), archive = root.filePath("pack.Vrx");
        // The order matters: a1 replaces a file and new.txt adds one before b/x fails, because b
        // is a file in the target and cannot be a folder too; c comes after the failure.
        MakeZip(archive, {{"a1", "new a1"}, {"new.txt", "new"}, {"b/x", "new x"}, {"c", "new c"}});
        WriteFile(target + "/a1", "old a1");
        WriteFile(target + "/b", "a file where the folder b must go");
        WriteFile(target + "/c", "old c");
        WriteFile(target + "/sub/keep", "kept");
        const QMap<QString, QByteArray> before = Snapshot(target);

        const TFileResult r = UnpackVrxFile(archive, target, kVrxOverwrite, 1024 * 1024);
        QVERIFY(!r.ok);
        QVERIFY2(r.error.contains("无法创建文件夹"), qPrintable(r.error));
        QCOMPARE(Snapshot(target), before);

        // A target folder made for the unpack goes again with it; here the
        // archive itself cannot be laid out ("d" is a file and a folder).
        MakeZip(archive, {{"d", "file"}, {"d/y", "inside"}});
        const QString fresh = root.filePath("new/deeper");
        QVERIFY(!UnpackVrxFile(archive, fresh, kVrxOverwrite, 1024 * 1024).ok);
        QVERIFY(!QFileInfo::exists(root.filePath("new")));
    }
};

PELLAM_TEST(tst_OrvaneZip)
#include "tst_OrvaneZip.moc"

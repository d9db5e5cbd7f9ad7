/*
 * Runs the Registry settings store against real ini files in a temporary folder, checking what
 * callers get back and what ends up on disk. The store is shared by the whole process: SetFile
 * picks its file, and later calls work on that file until the next SetFile. The tests therefore
 * prepare a file on disk, call SetFile again where a new program start is meant, read or write,
 * and then ask TakeFileProblem what went wrong. That call also clears the report, so a test that
 * needs its details keeps the result in a variable.
 */
#include "TestRegistry.h"

#include "Registry.h"
#include "SecretStore.h"

#include <sys/stat.h>

#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

class tst_Registry : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;

private Q_SLOTS:
    // Qt Test calls this before each test function and again before each data row. The name it
    // uses carries no row tag, so the rows of one test share a file and must cope with what the
    // row before left, while different tests stay apart.
    void init() { Registry::SetFile(m_dir.filePath(QString::fromLatin1(QTest::currentTestFunction()) + ".ini")); }

    // The settings file and its folder are made private whatever the umask;
    // the seal key lives in a private file beside it, and a value sealed
    // with it opens again.
    void privateFilesAndSealKey()
    {
        const QString folder = m_dir.filePath("private");
        Registry::SetFile(folder + "/registry.ini");
        // With mask 022 a plainly created file would come out as 0644 and a folder as 0755, so
        // private modes can only come from code that sets them. The mask belongs to the whole
        // process, hence the restore after sealing.
        const mode_t mask = umask(022);
        QVERIFY(Registry::WriteString("Software\\Orvane\\Vantry\\DBConfig", "Server", "db1"));
        const QString sealed = SecretStore::Protect("s3cret");
        umask(mask);
        // Qt keeps the permissions in four hex digits: owner, current user, group, others. 0x7077
        // drops the user digit, which depends on who runs the test, and keeps the rest; a 0755
        // folder would give 0x7055 here and fail.
        QCOMPARE(QFileInfo(folder).permissions() & QFile::Permissions(0x7077), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QCOMPARE(QFileInfo(folder + "/registry.ini").permissions() & QFile::Permissions(0x7077), QFile::ReadOwner | QFile::WriteOwner);
        QCOMPARE(QFileInfo(folder + "/seal.key").permissions() & QFile::Permissions(0x7077), QFile::ReadOwner | QFile::WriteOwner);
        QCOMPARE(QFileInfo(folder + "/seal.key").size(), 32);
        QVERIFY(sealed.startsWith("sealed2:"));
        QCOMPARE(SecretStore::Unprotect(sealed), QString("s3cret"));
        // Another user's key (another file) does not open it.
        QVERIFY(QFile::remove(folder + "/seal.key"));
        // The key has to come from the file again: one remembered from the successful call above
        // would still open the value.
        QCOMPARE(SecretStore::Unprotect(sealed), QString());
    }

    void keysAndNamesIgnoreCase()
    {
        Registry::WriteString("Software\\Orvane\\Vantry\\BillId", "RkDjh", "00000007");
        QCOMPARE(Registry::ReadString("software/orvane/VANTRY/billid", "RKDJH"), QString("00000007"));
        // Writing under another spelling must replace the value, not add a second one. The list
        // below then holds one name, in the spelling first written.
        Registry::WriteString("SOFTWARE\\orvane\\vantry\\BILLID", "rkdjh", "00000008");
        QCOMPARE(Registry::ValueNames("Software\\Orvane\\Vantry\\BillId"), QStringList{"RkDjh"});
        QCOMPARE(Registry::ReadString("Software\\Orvane\\Vantry\\BillId", "RkDjh"), QString("00000008"));
        QVERIFY(!Registry::ValueExists("Software\\Orvane\\Vantry\\BillId", "Other"));
        QCOMPARE(Registry::ReadString("Software\\Nothing", "x"), QString());
    }

    void valueNamesMayHoldSeparators_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("slash") << "单价/元";
        QTest::newRow("backslash") << "a\\b";
        QTest::newRow("percent") << "税率%";
        // Looks like an escaped slash but is plain text: it must come back as x%2Fy, not as x/y.
        QTest::newRow("escape look-alike") << "x%2Fy";
    }
    void valueNamesMayHoldSeparators()
    {
        QFETCH(QString, name);
        const QString key = "Software\\Orvane\\Vantry\\Columns\\frmTest";
        QVERIFY(Registry::WriteString(key, name, "80"));
        QCOMPARE(Registry::ReadString(key, name), QString("80"));
        QCOMPARE(Registry::ValueNames(key), QStringList{name});
        // A slash stored unescaped would split the name: "单价/元" would turn into a subkey "单价"
        // holding a value "元".
        QVERIFY(Registry::SubKeys(key).isEmpty());
        // The next row uses the same file and expects its own name alone in the list, so this one
        // has to go.
        Registry::DeleteValue(key, name);
        QVERIFY(!Registry::ValueExists(key, name));
    }

    void emptyKeysExistAndDelete()
    {
        Registry::CreateKey("Software\\Orvane\\Vantry\\DBConfig");
        // A key without values must still be listed, so its existence has to be recorded by
        // itself.
        QCOMPARE(Registry::SubKeys("Software\\Orvane\\Vantry"), QStringList{"DBConfig"});
        QVERIFY(Registry::ValueNames("Software\\Orvane\\Vantry\\DBConfig").isEmpty());
        Registry::DeleteKey("software\\orvane\\vantry\\dbconfig");
        QVERIFY(Registry::SubKeys("Software\\Orvane\\Vantry").isEmpty());
    }

    // What no settings file of ours holds is moved aside whole, byte for
    // byte, and the settings start empty; what the program writes, and what
    // a person may add by hand, is read as it is.
    void damagedFileIsKeptAsideWhole_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("damaged");
        QByteArray noise(4096, Qt::Uninitialized);
        // A fixed formula gives the same bytes on each run: 13, 252, 235 and so on. As 7919 is
        // odd, any 256 bytes in a row hold each byte value once, zero and invalid UTF-8 included.
        for (int i = 0; i < noise.size(); ++i)
            noise[i] = char((i * 7919 + 13) % 256);
        QTest::newRow("binary noise") << noise << true;
        QTest::newRow("zeros after a crash") << QByteArray(512, '\0') << true;
        QTest::newRow("a line that is no setting")
            << QByteArray("[DBConfig]\nDBName=x\nhello world\n") << true;
        QTest::newRow("a group left open") << QByteArray("[DBConfig\nDBName=x\n") << true;
        QTest::newRow("not UTF-8") << QByteArray("[DBConfig]\nDBName=\xff\xfe\xc3\n") << true;
        // The character needs three bytes in UTF-8 and only two are there, as when a write stops
        // halfway.
        QTest::newRow("cut inside a character") << QByteArray("[a]\nb=\xe4\xbb") << true;
        QTest::newRow("empty") << QByteArray() << false;
        QTest::newRow("comments and blank lines")
            << QByteArray("; kept by hand\r\n\r\n# too\n[DBConfig]\nDBName = OrvaneCK\n") << false;
        // Starts with a UTF-8 byte order mark. The escaped name spells 单价/元, and the quoted value
        // holds a comma, a semicolon and an equals sign that must not be taken for syntax.
        QTest::newRow("Chinese, quoted and escaped values")
            << QByteArray("\xef\xbb\xbf[Columns]\n%U5355%U4EF7%2F%U5143=80\nnote=\"a, b; c=d\"\n"
                          "name=\xe4\xbb\x93\xe5\xba\x93\\n2\n")
            << false;
    }
    void damagedFileIsKeptAsideWhole()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, damaged);
        const QString file = Registry::File();
        QFile::remove(file + ".bad"); // left by the row before
        {
            // The inner scope closes the file, so the bytes have left QFile's buffer before
            // Registry reads them.
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(content);
        }
        // Read before the problem is taken, so that the store has met the file by then; the value
        // is judged further down, for damaged rows only.
        const QString before = Registry::ReadString("DBConfig", "DBName");
        const Registry::TFileProblem p = Registry::TakeFileProblem();
        if (!damaged) {
            QVERIFY(p.kind == Registry::TFileProblem::Kind::None);
            QVERIFY(!QFileInfo::exists(file + ".bad"));
            QFile f(file);
            QVERIFY(f.open(QIODevice::ReadOnly));
            // Merely reading a sound file must not rewrite it: comments, blank lines and mixed
            // line endings stay as they were.
            QCOMPARE(f.readAll(), content);
            return;
        }
        QVERIFY(p.kind == Registry::TFileProblem::Kind::Damaged);
        QCOMPARE(p.file, file);
        QCOMPARE(p.keptAs, file + ".bad");
        QCOMPARE(before, QString()); // started as with no settings
        QFile kept(p.keptAs);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), content);
        // The test created the original with default permissions, often readable by others, so
        // moving it aside has to tighten them too.
        QCOMPARE(kept.permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
        // The fresh file takes what is written; the problem is told once.
        QVERIFY(Registry::WriteString("DBConfig", "DBName", "OrvaneCK"));
        QCOMPARE(Registry::ReadString("DBConfig", "DBName"), QString("OrvaneCK"));
        QVERIFY(Registry::TakeFileProblem().kind == Registry::TFileProblem::Kind::None);
    }

    // Whatever the program saves it reads back as sound on the next start.
    void savedFileIsNeverTakenForDamaged()
    {
        const QString key = "Software\\Orvane\\Vantry\\Columns\\frmTest";
        for (const QString &name :
             {QString("单价/元"), QString("a\\b"), QString("税率%"), QString("x=y;z")})
            QVERIFY(Registry::WriteString(key, name, "多行\n值, \"引号\" ;#="));
        // A key with no values needs its own form in the file, and that form must also pass as
        // sound.
        Registry::CreateKey("Software\\Orvane\\Empty");
        Registry::SetFile(Registry::File()); // as a new start finds it
        QVERIFY(Registry::TakeFileProblem().kind == Registry::TFileProblem::Kind::None);
        QCOMPARE(Registry::ReadString(key, "单价/元"), QString("多行\n值, \"引号\" ;#="));
    }

    // An older damaged file kept aside is not overwritten by the next one.
    void anEarlierKeptFileStays()
    {
        const QString file = Registry::File();
        for (const QByteArray &content : {QByteArray("first\n"), QByteArray("second\n")}) {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(content);
            f.close();
            // Setting the same path again makes the store look at the file afresh; otherwise the
            // second content could go unnoticed behind what was loaded for the first.
            Registry::SetFile(file);
            Registry::ReadString("a", "b");
        }
        QFile first(file + ".bad"), second(file + ".bad.1");
        QVERIFY(first.open(QIODevice::ReadOnly));
        QVERIFY(second.open(QIODevice::ReadOnly));
        QCOMPARE(first.readAll(), QByteArray("first\n"));
        QCOMPARE(second.readAll(), QByteArray("second\n"));
    }

    void fileBelowAPlainFileCannotBeWritten()
    {
        // A plain file stands where the folder should be, so the folder cannot be made even by
        // root. That is why this test needs no skip, unlike readOnlyFolder.
        QFile blocker(m_dir.filePath("blocker"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        const QString file = m_dir.filePath("blocker/registry.ini");
        Registry::SetFile(file);
        QVERIFY(!Registry::WriteString("DBConfig", "DBName", "x"));
        const Registry::TFileProblem p = Registry::TakeFileProblem();
        QVERIFY(p.kind == Registry::TFileProblem::Kind::Unwritable);
        QCOMPARE(p.file, file);
        QVERIFY(Registry::TakeFileProblem().kind == Registry::TFileProblem::Kind::None);
    }

    // A folder the user may not write: the sound file is read but cannot be
    // saved; a damaged one cannot be moved aside, so it is read as it stands
    // and never rewritten.
    void readOnlyFolder()
    {
        const QString folder = m_dir.filePath("readonly");
        QVERIFY(QDir().mkpath(folder));
        const QString file = folder + "/registry.ini";
        const QByteArray damaged("[DBConfig]\nDBName=kept\nnot a setting\n");
        {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(damaged);
        }
        // Creating or renaming a file takes write permission on its folder, so switching that bit
        // alone blocks both, while the file's own mode stays as it is.
        const auto writable = [&](bool on) {
            return QFile::setPermissions(folder,
                                         QFile::ReadOwner | QFile::ExeOwner |
                                             (on ? QFile::WriteOwner : QFile::Permissions()));
        };
        QVERIFY(writable(false));
        // Runs on the early returns of a failed check or a skip as well; without write permission
        // the temporary folder could not be emptied at the end.
        const auto restore = qScopeGuard([&] { writable(true); });
        {
            QFile probe(folder + "/probe");
            // Root is not held by permission bits, so success here means the conditions of this
            // test cannot be set up.
            if (probe.open(QIODevice::WriteOnly)) {
                probe.remove();
                QSKIP("this user writes in a read-only folder anyway (root)");
            }
        }
        Registry::SetFile(file);
        QCOMPARE(Registry::ReadString("DBConfig", "DBName"), QString("kept"));
        QVERIFY(!Registry::WriteString("DBConfig", "DBName", "new"));
        // Deleting is tried as well as writing: the byte comparison below shows that neither
        // touched the file.
        Registry::DeleteKey("DBConfig");
        const Registry::TFileProblem p = Registry::TakeFileProblem();
        QVERIFY(p.kind == Registry::TFileProblem::Kind::Damaged);
        // An empty keptAs tells the caller that the damaged file is still in its old place.
        QVERIFY(p.keptAs.isEmpty());
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), damaged);
        f.close();

        // Made sound, it is read but cannot be written.
        QVERIFY(writable(true));
        {
            QFile sound(file);
            QVERIFY(sound.open(QIODevice::WriteOnly));
            sound.write("[DBConfig]\nDBName=kept\n");
        }
        QVERIFY(writable(false));
        // Starts over on the repaired file, so the refusal to write below comes from the folder
        // and is reported as Unwritable, no longer as Damaged.
        Registry::SetFile(file);
        QCOMPARE(Registry::ReadString("DBConfig", "DBName"), QString("kept"));
        QVERIFY(!Registry::WriteString("DBConfig", "DBName", "new"));
        QVERIFY(Registry::TakeFileProblem().kind == Registry::TFileProblem::Kind::Unwritable);
    }
};

PELLAM_TEST(tst_Registry)
#include "tst_Registry.moc"

// The exchange's settings files: the 451-byte Setup.Cfg in GB18030 with
// fields cut at character boundaries, and the item lists of Comm.ini; the
// folders the exchange works in.
#include "GbText.h"
#include "OrvaneZip.h"
#include "TestRegistry.h"
#include "cls_Com.h"

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

namespace {

// The permission bits of the file.
int Mode(const QString &path)
{
    // The keyword struct is needed because the function stat has the same name as the type.
    struct stat info;
    // The mask drops the file type and keeps the permission, set-id and sticky bits. A file that
    // cannot be examined gives -1, which equals no mode, so a comparison with 0600 fails for a
    // missing file too.
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 07777) : -1;
}

// A failed QVERIFY in here marks the test as failed but returns only from this helper, so the
// calling test still runs on. The file is closed when f goes out of scope.
void WriteAll(const QString &path, const QByteArray &bytes)
{
    // Opening a file for writing creates no folders, so missing parents are made first; the nested
    // staging path of the unpack test relies on it.
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// A file that cannot be opened reads as empty, so only a comparison with non-empty content tells a
// missing file from a right one.
QByteArray ReadAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// QtTest runs each private slot as a test and calls the slot of the same name ending in _data
// first to get its rows. The tests that work on files make their own temporary folder, so they
// leave nothing for one another.
class tst_ExchangeSettings : public QObject
{
    Q_OBJECT

private slots:
    void setupCfgFields_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("codeBack");
        QTest::addColumn<QString>("nameBack");
        QTest::newRow("short") << "02" << QStringLiteral("一分店") << "02" << QStringLiteral("一分店");
        // The code's field holds 15 bytes: 15 digits come back whole, and in the next row the
        // sixteenth is lost.
        QTest::newRow("code fills its field") << QString(15, u'7') << "n" << QString(15, u'7') << "n";
        QTest::newRow("code one too long") << QString(16, u'7') << "n" << QString(15, u'7') << "n";
        // Ten Chinese characters fill the name's 20 bytes; the eleventh is dropped.
        QTest::newRow("name of Chinese characters") << "1" << QString(11, QChar(0x4E2D)) << "1"
                                                    << QString(10, QChar(0x4E2D));
        // 19 bytes used: a character of two bytes no longer fits and is not split.
        QTest::newRow("cut at a character boundary") << "1" << "a" + QString(10, QChar(0x4E2D)) << "1"
                                                     << "a" + QString(9, QChar(0x4E2D));
    }
    // Each row is written and read back, and the name is also checked in the raw bytes, so a
    // mistake made alike by writer and reader would still show.
    void setupCfgFields()
    {
        QFETCH(QString, code);
        QFETCH(QString, name);
        QFETCH(QString, codeBack);
        QFETCH(QString, nameBack);
        QTemporaryDir dir;
        const QString path = dir.filePath("Setup.Cfg");
        // The 250 letters are longer than the branch items' field; writing still succeeds and only
        // the first 200 come back.
        const TSetupCfg cfg{"20030101", "20030131", code, name, QString(250, u'b'), "clda;bmda;"};
        QVERIFY(WriteSetupCfg(path, cfg));
        QCOMPARE(QFileInfo(path).size(), qint64(kSetupCfgSize));
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        // The name starts at byte 31, after two dates of 8 bytes and the code's 15. Only the bytes
        // the name uses are compared: in the row cut at a character boundary these are 1 + 9 * 2 =
        // 19 of the 20, and the byte left over is not looked at.
        QCOMPARE(bytes.mid(31, 20).left(GbByteLength(nameBack)), ToGb18030(nameBack));
        TSetupCfg back;
        QVERIFY(ReadSetupCfg(path, back));
        QCOMPARE(back.startDate, QStringLiteral("20030101"));
        QCOMPARE(back.endDate, QStringLiteral("20030131"));
        QCOMPARE(back.partnerCode, codeBack);
        QCOMPARE(back.partnerName, nameBack);
        QCOMPARE(back.branchItems, QString(200, u'b'));
        QCOMPARE(back.headItems, QStringLiteral("clda;bmda;"));
    }

    // A file that is not a whole record leaves the settings as they were.
    void setupCfgNotWhole()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("Setup.Cfg");
        TSetupCfg cfg{"a", "b", "c", "d", "e", "f"};
        // The file does not exist yet, so this is the missing file; the 450 bytes written below,
        // one short of a record, are the second case.
        QVERIFY(!ReadSetupCfg(path, cfg));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(450, 'x'));
        // Closing writes out the buffered bytes; without it the read below, which opens the file
        // by its path, might find fewer than 450.
        f.close();
        QVERIFY(!ReadSetupCfg(path, cfg));
        QCOMPARE(cfg.partnerCode, QStringLiteral("c"));
    }

    void commItems()
    {
        QTemporaryDir dir;
        const QString ini = dir.filePath("Comm.ini");
        QCOMPARE(ReadCommItems(ini, kHeadItems), QString());
        QCOMPARE(ReadCommItems(ini, kBranchItems), QString());
        // The items are saved in another order than they are read back: bmda goes in before clda,
        // yet the list is "clda;bmda;". The order of a list thus does not depend on the order of
        // saving.
        for (const QString item : {"bmda", "clda", "clck", "clrhj"})
            QVERIFY(WriteCommItem(ini, item, true));
        QVERIFY(WriteCommItem(ini, "gysda", false));
        QCOMPARE(ReadCommItems(ini, kHeadItems), QStringLiteral("clda;bmda;"));
        QCOMPARE(ReadCommItems(ini, kBranchItems), QStringLiteral("clrhj;clck;"));
        // A plain QSettings checks the layout on disk apart from ReadCommItems: a group chbox_
        // plus the item, with HB 1 for the branch item clck and 0 for the head item clda.
        QSettings s(ini, QSettings::IniFormat);
        QCOMPARE(s.value("chbox_clck/HB").toInt(), 1);
        QCOMPARE(s.value("chbox_clda/HB").toInt(), 0);
        QCOMPARE(s.value("chbox_clda/TableName").toString(), QStringLiteral("clda"));
    }

    // Comm.ini and Setup.Cfg hold the exchange's partners and items: the
    // owner's only, new ones and ones an older version left open.
    void settingsFilesArePrivate_data()
    {
        QTest::addColumn<bool>("existing");
        QTest::newRow("new") << false;
        QTest::newRow("left open") << true;
    }
    void settingsFilesArePrivate()
    {
        QFETCH(bool, existing);
        const mode_t mask = ::umask(022);
        ::umask(mask);
        QTemporaryDir dir;
        const TExchangeFolders f{dir.filePath("database/exchange")};
        QVERIFY(f.Create());
        if (existing)
            for (const QString &path : {f.CommIni(), f.SetupCfg(), f.IdentityFile()}) {
                WriteAll(path, QByteArray());
                // This sets mode 0644 outright, whatever the umask, so the writers have to narrow
                // a file that already exists and not just create new ones with 0600.
                QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                                                        QFile::ReadOther));
            }
        QVERIFY(WriteCommItem(f.CommIni(), "clda", true));
        QVERIFY(WriteSetupCfg(f.SetupCfg(), {"20030101", "20030131", "02", "n", "clrk;", "clda;"}));
        QVERIFY(WriteIdentityFile(f.IdentityFile(), "02"));
        QCOMPARE(Mode(f.CommIni()), 0600);
        QCOMPARE(Mode(f.SetupCfg()), 0600);
        QCOMPARE(Mode(f.IdentityFile()), 0600);
        QCOMPARE(ReadAll(f.IdentityFile()), QByteArray("@02@\n"));
        // Saved again, they stay so.
        QVERIFY(WriteCommItem(f.CommIni(), "bmda", true));
        QVERIFY(WriteSetupCfg(f.SetupCfg(), {"20030101", "20030131", "03", "n", "clrk;", "clda;"}));
        QCOMPARE(Mode(f.CommIni()), 0600);
        QCOMPARE(Mode(f.SetupCfg()), 0600);
        // The second save added bmda and kept clda from the first, so saving an item does not
        // replace the others.
        QCOMPARE(ReadCommItems(f.CommIni(), kHeadItems), QStringLiteral("clda;bmda;"));
    }

    // An unpack killed part-way leaves its staging folder among the
    // unpacked tables, with what it had written: the next unpack takes it
    // away with the rest of what lay there.
    void unpackRemovesKilledUnpack()
    {
        QTemporaryDir dir;
        const TExchangeFolders f{dir.filePath("exchange")};
        QVERIFY(f.Create());
        WriteAll(dir.filePath("package/qmr.txt"), "[02]");
        WriteAll(dir.filePath("package/ddd.txt"), "20031201,20031231\nqmr.txt\nddd.txt\n");
        QVERIFY(OrvaneZip(dir.filePath("package"), f.Receive() + "/SendDataFile").ok);
        const QString staging = f.RecvTables() + "/.vrx-Ab12Cd";
        WriteAll(staging + "/tbclck200312", QByteArray(1024 * 1024, 'x'));
        // A file inside a subfolder makes sure that whole folders are removed, not just files
        // lying directly among the tables.
        WriteAll(f.RecvTables() + "/old/tbclsy200312", "from before");
        QVERIFY(f.Unpack(f.Receive()).ok);
        // The staging folder's name starts with a dot, so without QDir::Hidden a leftover one
        // would go unseen here.
        QCOMPARE(QDir(f.RecvTables()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 (QStringList{"ddd.txt", "qmr.txt"}));
    }

    // The longest a dialogue may last: six hours unless a number of minutes
    // up to 30 days is set. A whole number out of range means the nearer
    // bound, any other text the six hours; the log is told which and why.
    void dialogueMinutes_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("minutes");
        QTest::addColumn<QString>("why");
        // 360 minutes are the six hours, and 43200 are 30 * 24 * 60. An unset value takes the
        // default without a message.
        QTest::newRow("unset") << QString() << 360 << QString();
        QTest::newRow("90") << "90" << 90 << QString();
        QTest::newRow("30 days") << "43200" << 43200 << QString();
        QTest::newRow("one more") << "43201" << 43200
                                  << QStringLiteral("通讯时限DialogueMinutes的设置“43201”不在1到43200之间，按43200分钟计");
        QTest::newRow("99999") << "99999" << 43200
                               << QStringLiteral("通讯时限DialogueMinutes的设置“99999”不在1到43200之间，按43200分钟计");
        // This value does not fit into 64 bits, yet it must count as a whole number out of range
        // and give 43200, not the 360 of a text that is no number.
        QTest::newRow("beyond any number") << "99999999999999999999" << 43200
                                           << QStringLiteral("通讯时限DialogueMinutes的设置“99999999999999999999”不在1到43200之间，按43200分钟计");
        QTest::newRow("zero") << "0" << 1
                              << QStringLiteral("通讯时限DialogueMinutes的设置“0”不在1到43200之间，按1分钟计");
        QTest::newRow("negative") << "-1" << 1
                                  << QStringLiteral("通讯时限DialogueMinutes的设置“-1”不在1到43200之间，按1分钟计");
        QTest::newRow("no number") << "abc" << 360
                                   << QStringLiteral("通讯时限DialogueMinutes的设置“abc”不是整数，按360分钟计");
        // A floating-point conversion would accept this as 1000; only whole numbers written out
        // count, so it gives the default.
        QTest::newRow("exponent") << "1e3" << 360
                                  << QStringLiteral("通讯时限DialogueMinutes的设置“1e3”不是整数，按360分钟计");
    }
    void dialogueMinutes()
    {
        QFETCH(QString, value);
        QFETCH(int, minutes);
        QFETCH(QString, why);
        QVERIFY(WriteCommValue(QStringLiteral("DialogueMinutes"), value));
        QString told;
        QCOMPARE(DialogueMinutes(&told), minutes);
        QCOMPARE(told, why);
        // The message is optional: without a string to fill, the bound is the same.
        QCOMPARE(DialogueMinutes(), minutes);
    }

    void itemListsOfAKind_data()
    {
        QTest::addColumn<QString>("list");
        // QtTest checks each value's type against its column, so the rows cast the kind to int.
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("ok");
        QTest::newRow("empty") << "" << int(kBranchItems) << true;
        QTest::newRow("branch items") << "clrhj;clyhj;clrk;clck;clsy;" << int(kBranchItems) << true;
        // One item of the other kind spoils the whole list, even after a valid one.
        QTest::newRow("head item from a branch") << "clrk;clda;" << int(kBranchItems) << false;
        QTest::newRow("operators") << "czyda;" << int(kHeadItems) << false;
        QTest::newRow("injection") << "clda;x;drop table y;" << int(kHeadItems) << false;
        // The last item needs its semicolon too, the form in which ReadCommItems returns its
        // lists.
        QTest::newRow("not terminated") << "clda" << int(kHeadItems) << false;
    }
    void itemListsOfAKind()
    {
        QFETCH(QString, list);
        QFETCH(int, kind);
        QFETCH(bool, ok);
        QCOMPARE(IsItemListOfKind(list, kind), ok);
    }
};

// A class with Q_OBJECT defined in a .cpp file needs its generated moc code included after the
// definition, as done below.
PELLAM_TEST(tst_ExchangeSettings)
#include "tst_ExchangeSettings.moc"

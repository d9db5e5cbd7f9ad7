#include "TestRegistry.h"

#include "Registry.h"
#include "SecretStore.h"

#include <sys/stat.h>

#include <QTemporaryDir>
#include <QtTest>

class tst_Registry : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;

private Q_SLOTS:
    void init() { Registry::SetFile(m_dir.filePath(QString::fromLatin1(QTest::currentTestFunction()) + ".ini")); }

    // The settings file and its folder are made private whatever the umask;
    // the seal key lives in a private file beside it, and a value sealed
    // with it opens again.
    void privateFilesAndSealKey()
    {
        const QString folder = m_dir.filePath("private");
        Registry::SetFile(folder + "/registry.ini");
        const mode_t mask = umask(022);
        QVERIFY(Registry::WriteString("Software\\Orvane\\Vantry\\DBConfig", "Server", "db1"));
        const QString sealed = SecretStore::Protect("s3cret");
        umask(mask);
        QCOMPARE(QFileInfo(folder).permissions() & QFile::Permissions(0x7077), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QCOMPARE(QFileInfo(folder + "/registry.ini").permissions() & QFile::Permissions(0x7077), QFile::ReadOwner | QFile::WriteOwner);
        QCOMPARE(QFileInfo(folder + "/seal.key").permissions() & QFile::Permissions(0x7077), QFile::ReadOwner | QFile::WriteOwner);
        QCOMPARE(QFileInfo(folder + "/seal.key").size(), 32);
        QVERIFY(sealed.startsWith("sealed2:"));
        QCOMPARE(SecretStore::Unprotect(sealed), QString("s3cret"));
        // Another user's key (another file) does not open it.
        QVERIFY(QFile::remove(folder + "/seal.key"));
        QCOMPARE(SecretStore::Unprotect(sealed), QString());
    }

    void keysAndNamesIgnoreCase()
    {
        Registry::WriteString("Software\\Orvane\\Vantry\\BillId", "RkDjh", "00000007");
        QCOMPARE(Registry::ReadString("software/orvane/VANTRY/billid", "RKDJH"), QString("00000007"));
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
        QTest::newRow("escape look-alike") << "x%2Fy";
    }
    void valueNamesMayHoldSeparators()
    {
        QFETCH(QString, name);
        const QString key = "Software\\Orvane\\Vantry\\Columns\\frmTest";
        QVERIFY(Registry::WriteString(key, name, "80"));
        QCOMPARE(Registry::ReadString(key, name), QString("80"));
        QCOMPARE(Registry::ValueNames(key), QStringList{name});
        QVERIFY(Registry::SubKeys(key).isEmpty());
        Registry::DeleteValue(key, name);
        QVERIFY(!Registry::ValueExists(key, name));
    }

    void emptyKeysExistAndDelete()
    {
        Registry::CreateKey("Software\\Orvane\\Vantry\\DBConfig");
        QCOMPARE(Registry::SubKeys("Software\\Orvane\\Vantry"), QStringList{"DBConfig"});
        QVERIFY(Registry::ValueNames("Software\\Orvane\\Vantry\\DBConfig").isEmpty());
        Registry::DeleteKey("software\\orvane\\vantry\\dbconfig");
        QVERIFY(Registry::SubKeys("Software\\Orvane\\Vantry").isEmpty());
    }
};

PELLAM_TEST(tst_Registry)
#include "tst_Registry.moc"

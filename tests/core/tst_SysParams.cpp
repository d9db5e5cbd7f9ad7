/*
 * Checks that parameters in the tbSysMsg table and connection and deployment settings in the
 * registry-style store can be written, read back and loaded. Values go in through the setters or
 * raw SQL. LoadSysParams and LoadDBConfig then copy them into global variables, which are what
 * most of the tests compare. Those globals outlive a single test, so each test opens its own
 * database first and sets whatever it depends on before loading.
 */
#include "TestDatabase.h"
#include "TestRegistry.h"

#include "Registry.h"
#include "SecretStore.h"
#include "fun_Public.h"
#include "fun_Password.h"
#include "fun_SQLPublic.h"
#include "fun_SysParam.h"
#include "var_GlobeUnit.h"

#include <QFile>
#include <QtTest>

class tst_SysParams : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void cleanupTestCase() { TestDatabase::CloseAndDrop(); }

    void setAndGetUpperCase()
    {
        PELLAM_OPEN_NEW_DB();
        // A name without a row reads as empty text instead of raising an error.
        QCOMPARE(GetSysParam("NEVERWRITTEN"), QString());
        // Both the name and the value are folded to upper case: "ab01" stored under "dwbm" reads
        // back as "AB01" under either spelling.
        SetSysParam("dwbm", "ab01");
        QCOMPARE(GetSysParam("DWBM"), QString("AB01"));
        QCOMPARE(GetSysParam("dwbm"), QString("AB01"));
        SetSysParam("DwBm", "x2");
        // The third spelling has to update the existing row. A second row for the same parameter
        // would raise this count to 2.
        QCOMPARE(SelectValue("SELECT COUNT(*) FROM tbSysMsg WHERE f_csmc = 'DWBM'").toInt(), 1);
        QCOMPARE(GetSysParam("DWBM"), QString("X2"));
    }

    void loadDefaultsAndFlags_data()
    {
        QTest::addColumn<QString>("pchs");
        QTest::addColumn<bool>("batch");
        QTest::newRow("one") << "1" << true;
        QTest::newRow("Y") << "Y" << false;
        // The flag needs exactly "1". The value is not trimmed, so a leading blank turns it off.
        QTest::newRow("blank one") << " 1" << false;
        // Empty text here means that no PCHS row is inserted at all.
        QTest::newRow("missing") << "" << false;
    }
    void loadDefaultsAndFlags()
    {
        QFETCH(QString, pchs);
        QFETCH(bool, batch);
        PELLAM_OPEN_NEW_DB();
        // With these rows gone, LoadSysParams has to supply its own defaults for them.
        ExecSql("DELETE FROM tbSysMsg WHERE f_csmc IN ('DJJD', 'QSSL', 'PCHS')");
        if (!pchs.isEmpty())
            ExecSql("INSERT INTO tbSysMsg (f_csmc, f_csz) VALUES ('PCHS', ?)", {pchs});
        g_sDBName.clear(); // as after the account set was deleted
        LoadSysParams();
        QCOMPARE(g_sDBName, QString("OrvaneCK"));
        QCOMPARE(g_iPriceDecimals, 2);
        QCOMPARE(g_dTaxRate, 0.17);
        QCOMPARE(g_bBatchAccounting, batch);
        QCOMPARE(g_iQtyDecimals, 2);
        QCOMPARE(g_iTaxPriceDecimals, 2);
        QCOMPARE(g_sCurPeriod, QString("200301"));
        QCOMPARE(g_sCompanyName, QString("测试单位"));
    }

    void badValueLeavesTheStateAsItWas()
    {
        PELLAM_OPEN_NEW_DB();
        // Loading 3 first gives the globals a state that differs from the 2 stored next, so a
        // partial load would show.
        SetSysParam("SLJD", "3");
        LoadSysParams();
        QCOMPARE(g_iQtyDecimals, 3);
        SetSysParam("SLJD", "2");
        SetSysParam("DWMC", "NEW NAME");
        // This value is not a number. SLJD and DWMC are valid, so a loader that assigned each
        // value as it read it could already have changed them when the error is raised.
        SetSysParam("QSSL", "abc");
        bool thrown = false;
        try {
            LoadSysParams();
        } catch (const EConvertError &e) {
            thrown = true;
            QVERIFY(e.Text().contains("QSSL"));
        }
        QVERIFY(thrown);
        // Still 3 and not the stored 2: all values are converted before any global is touched.
        QCOMPARE(g_iQtyDecimals, 3);
        QCOMPARE(g_sCompanyName, QString("测试单位"));
    }

    void dbConfig()
    {
        PELLAM_OPEN_EMPTY_DB();
        QCOMPARE(ReadDBConfig("DBType"), QString());
        QVERIFY(Registry::SubKeys("Software\\Orvane\\Vantry").contains("DBConfig"));
        LoadDBConfig();
        QCOMPARE(g_iDBType, 1);
        QCOMPARE(g_iDBCreate, 1);

        // Blanks around the number are accepted. The 0 differs from the default of 1, so a value
        // that failed to parse would not pass.
        WriteDBConfig("DBType", " 0 ");
        WriteDBConfig("dbservername", "db.example");
        WriteDBPassword("s3cret密码");
        LoadDBConfig();
        QCOMPARE(g_iDBType, 0);
        QCOMPARE(g_sDBServer, QString("db.example"));
        QCOMPARE(g_sDBPassword, QString("s3cret密码"));
        // Lookup ignores case, while the file keeps the spelling of the first write.
        QCOMPARE(ReadDBConfig("DBSERVERNAME"), QString("db.example"));
        // The password is not in the settings file in the clear.
        QFile f(Registry::File());
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray text = f.readAll();
        QVERIFY(!text.contains("s3cret"));
        QVERIFY(text.contains("dbservername=")); // the first spelling is kept

        // A password an older installation stored in the clear is still accepted.
        WriteDBConfig("UserPassword", "plain");
        LoadDBConfig();
        QCOMPARE(g_sDBPassword, QString("plain"));
        // A sealed value that was tampered with does not open.
        QString sealed = SecretStore::Protect("abc");
        // Two characters are replaced by two others, so the length stays the same and only the
        // content is wrong.
        sealed.chop(2);
        sealed += "AA";
        QCOMPARE(SecretStore::Unprotect(sealed), QString());
    }

    void deploymentSettings()
    {
        PELLAM_OPEN_EMPTY_DB();
        QCOMPARE(DefaultAdminPassword(), QString("QW487"));
        QCOMPARE(InitialOperatorPassword(), QString("000"));
        // Set in the clear, kept as a salted hash from the first read on.
        Registry::WriteString(kDeploymentKey, "AdminPassword", "zz9");
        const QString stored = DefaultAdminPassword();
        QVERIFY(IsPasswordHash(stored));
        // The administrator password is folded to upper case before hashing, so "zz9" verifies as
        // "ZZ9".
        QVERIFY(VerifyPassword("ZZ9", stored));
        QCOMPARE(Registry::ReadString(kDeploymentKey, "AdminPassword"), stored);
        // A second read returns the stored hash unchanged. Hashing it again would lock out the
        // password.
        QCOMPARE(DefaultAdminPassword(), stored);
        Registry::DeleteValue(kDeploymentKey, "AdminPassword");
        // The operator's first password likewise, taken as written.
        Registry::WriteString(kDeploymentKey, "InitialOperatorPassword", "Op1");
        const QString initial = InitialOperatorPassword();
        QVERIFY(IsPasswordHash(initial));
        QVERIFY(VerifyPassword("Op1", initial));
        // Unlike the administrator password, this one stays case-sensitive.
        QVERIFY(!VerifyPassword("OP1", initial));
        QCOMPARE(Registry::ReadString(kDeploymentKey, "InitialOperatorPassword"), initial);
        QCOMPARE(InitialOperatorPassword(), initial);
        Registry::DeleteValue(kDeploymentKey, "InitialOperatorPassword");
        // Once the value is deleted, the built-in default applies again.
        QCOMPARE(InitialOperatorPassword(), QString("000"));
    }
};

PELLAM_DB_TEST(tst_SysParams)
#include "tst_SysParams.moc"

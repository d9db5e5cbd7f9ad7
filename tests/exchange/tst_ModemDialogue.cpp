// The exchange over a modem line between two workstations on two databases,
// the line being a simulated pair of modems on pseudo-terminals: the head
// office calls, and the branch calls.
#include "ExchangeFixture.h"
#include "ExchangePeer.h"
#include "Registry.h"
#include "SimulatedModems.h"
#include "TestDatabase.h"
#include "TestRegistry.h"
#include "fun_ModemDialogue.h"
#include "fun_ModemLine.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace ExchangeFixture;

// The tests run the head office's side of a modem exchange in this program and put a partner on
// the other end of a simulated modem pair, then judge the outcome by the engine's end signal, its
// log, the database and the working folders. A full exchange is driven in both calling directions,
// and a partner that never sends is used to check both time limits. The database is made new
// before each data row, so the row counts are absolute. Whichever side answers has to be listening
// before the other one dials.
class tst_ModemDialogue : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        PELLAM_OPEN_NEW_DB();
        SeedHeadOffice(30);
        // This row is the probe for both tests. It belongs to '02', so a completed exchange must
        // replace it with the branch's own rows, while a broken-off one must leave it in place.
        ExecSql(QStringLiteral("INSERT INTO %1 (f_rkrq, f_bmbm, f_clbm, f_gysbm, f_djh, f_dnxh, f_ckbm, f_cwbm, f_sl) "
                               "VALUES (?, 'D1', 'M00001', 'S1', 'OLD', 1, '02', 'A', 5)").arg(CurTable("clrk")),
                {Day(2)});
    }
    void cleanupTestCase() { TestDatabase::CloseAndDrop(); }

    void exchange_data()
    {
        // The answering direction has no row with every partner: allPartners changes only the
        // wording looked for in the log, and that is checked only when the head office calls.
        QTest::addColumn<bool>("headCalls");
        QTest::addColumn<bool>("allPartners");
        QTest::newRow("head office calls") << true << false;
        QTest::newRow("head office calls every partner") << true << true;
        QTest::newRow("branch calls") << false << false;
    }
    void exchange()
    {
        QFETCH(bool, headCalls);
        QFETCH(bool, allPartners);
        TSimulatedModems modems;
        QVERIFY(modems.Ok());
        QTemporaryDir head, branch;
        TExchangeConfig c;
        c.headOffice = true;
        c.unitCode = "01";
        c.folders.root = head.path();
        c.partnerCode = "02";
        c.partnerName = QStringLiteral("一分店");
        c.startDate = Day(0);
        c.endDate = Day(9);
        c.headItems = kHeadItemList;
        c.branchItems = kBranchItemList;
        c.allPartners = allPartners;
        TModemDialogue engine(c, modems.Device(0), "010-2");
        QStringList log;
        connect(&engine, &TModemDialogue::Log, this, [&](const QString &l) { log << l; });
        QSignalSpy ended(&engine, &TModemDialogue::Ended);
        std::unique_ptr<TPeer> peer;
        // The engine holds device 0 of the pair and the peer is handed device 1, so whatever one
        // side dials reaches the other.
        const QStringList keys{"modem=" + modems.Device(1)};
        if (headCalls) {
            // The peer has to report ready before the engine dials. In the other branch the order
            // turns round: the engine must be answering before the peer that calls is created.
            peer = std::make_unique<TPeer>("answer", branch.path(), 0, 0, "02", 40, keys);
            QVERIFY(peer->WaitReady());
            engine.Call();
        } else {
            QVERIFY(engine.Answer());
            peer = std::make_unique<TPeer>("call", branch.path(), 0, 0, "02", 40, keys);
        }
        // wait() reports only a signal that arrives while it runs. Ended may already have come
        // while the peer was being started, so a spy that is not empty counts as well.
        QVERIFY(ended.wait(120000) || !ended.isEmpty());
        QVERIFY2(engine.Finished(), qPrintable(log.join(u'\n')));
        // Calling every partner in turn, the packing step has words of its own.
        if (headCalls)
            QVERIFY2(log.contains(allPartners ? QStringLiteral("============== 下载打包数据")
                                              : QStringLiteral("============== 数据下载打包")),
                     qPrintable(log.join(u'\n')));
        QCOMPARE(peer->Finish(120000), 0);
        QVERIFY(peer->Log().contains(QStringLiteral("============== 文件加载完毕")));
        // The first word of the peer's summary must give the 30 passed to SeedHeadOffice, so the
        // whole head office list reached the branch.
        QCOMPARE(peer->Value("SUMMARY").section(u' ', 0, 0), QStringLiteral("clda=30"));
        // The peer was given 40 as well. A load that added to the old rows instead of replacing
        // them would leave 41 here and one 'OLD' row below.
        QCOMPARE(Count("clrk", "WHERE f_ckbm = '02'"), 40);
        QCOMPARE(Count("clrk", "WHERE f_djh = 'OLD'"), 0);
        // The totals in clrhj have to follow the rows just loaded; loading clrk alone would leave
        // the two sums apart.
        QCOMPARE(Sum(QStringLiteral("SELECT SUM(f_rksl) FROM %1 WHERE f_ckbm = '02'").arg(CurTable("clrhj"))),
                 Sum(QStringLiteral("SELECT SUM(f_sl) FROM %1 WHERE f_ckbm = '02'").arg(CurTable("clrk"))));
        // The working folders went with the dialogue, on both sides.
        QCOMPARE(QDir(head.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList());
        // The engine and both temporary folders still exist at this point, so the empty listings
        // come from the end of the dialogue and not from a destructor.
        QCOMPARE(QDir(branch.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList());
    }

    // A branch that takes the head office's package and then holds the line
    // without sending its own is hung up on, so the head office can call
    // the next partner: after the wait for its next transfer, or at the
    // bound of a whole dialogue, however long that wait.
    void silentPartnerIsHungUp_data()
    {
        QTest::addColumn<int>("waitMs");
        QTest::addColumn<qint64>("dialogueMs");
        QTest::addColumn<QString>("line");
        // Each row makes the other limit too long to matter: 2 seconds of waiting against 360
        // minutes (21,600,000 ms), then 10 minutes of waiting against 4 seconds. The casts give
        // the values the type declared for the column.
        QTest::newRow("wait") << 2000 << qint64(360) * 60000 << QStringLiteral("============== 对方没有应答，通讯结束");
        QTest::newRow("whole dialogue") << 600000 << qint64(4000)
                                        << QStringLiteral("============== 通讯超过4秒，通讯结束");
    }

    void silentPartnerIsHungUp()
    {
        QFETCH(int, waitMs);
        QFETCH(qint64, dialogueMs);
        QFETCH(QString, line);
        TSimulatedModems modems;
        QVERIFY(modems.Ok());
        QTemporaryDir head, branch;
        // A bare line stands in for the branch: it answers and takes files, but no code here makes
        // it send one.
        TModemLine silent(modems.Device(1), branch.path());
        QVERIFY(silent.Open());
        silent.Answer();
        QSignalSpy received(&silent, &TModemLine::FileReceived);
        TExchangeConfig c;
        c.headOffice = true;
        c.unitCode = "01";
        c.folders.root = head.path();
        c.partnerCode = "02";
        c.startDate = Day(0);
        c.endDate = Day(9);
        c.headItems = kHeadItemList;
        c.branchItems = kBranchItemList;
        c.waitMs = waitMs;
        c.dialogueMs = dialogueMs;
        TModemDialogue engine(c, modems.Device(0), "010-2");
        QStringList log;
        connect(&engine, &TModemDialogue::Log, this, [&](const QString &l) { log << l; });
        QSignalSpy ended(&engine, &TModemDialogue::Ended);
        engine.Call();
        // The 60 seconds lie above the limit under test and far below the other one, so an end
        // within them can come only from the limit meant.
        QVERIFY(ended.wait(60000) || !ended.isEmpty());
        // One file received shows that the call and the first transfer worked, so the hang-up came
        // during the wait for the partner's own package.
        QCOMPARE(received.size(), 1);
        // Ended is emitted for a failed dialogue too; Finished() is what tells the two apart.
        QVERIFY(!engine.Finished());
        QVERIFY2(log.contains(line), qPrintable(log.join(u'\n')));
        QCOMPARE(Count("clrk", "WHERE f_djh = 'OLD'"), 1);
    }
};

PELLAM_DB_TEST(tst_ModemDialogue)
#include "tst_ModemDialogue.moc"

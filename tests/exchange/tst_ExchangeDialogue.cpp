// The exchange over 127.0.0.1 between two workstations on two databases: this
// process is the head office, a peer process the branch. Both sequences, and
// the peers that must be refused.
#include "ExchangeFixture.h"
#include "ExchangePeer.h"
#include "HostilePartner.h"
#include "LoadLibUnit.h"
#include "TestDatabase.h"
#include "TestRegistry.h"
#include "GbText.h"
#include "OrvaneZip.h"
#include "Registry.h"
#include "fun_ExchangeDialogue.h"

#include <QDirIterator>
#include <QScopeGuard>
#include <QTimer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace ExchangeFixture;

namespace {

const QStringList kSequence1{">FD_RECV", "<ZD_SEND", "<FD_RECVOK", ">FD_DOWN", "<ZD_RECV",
                             ">FD_SEND", ">ZD_RECVOK", "<ZD_LOAD"};
const QStringList kSequence2{"<ZD_RECVTEST", ">FD_SENDTEST", ">ZD_RECVTESTOK", "<ZD_SENDCFG",
                             "<FD_RECVCFGOK", ">FD_DOWN", "<ZD_RECV", ">FD_SEND", ">ZD_RECVOK",
                             "<ZD_DOWN", ">FD_RECV", "<ZD_SEND", "<FD_RECVOK", ">FD_LOAD"};
const QByteArray kToken = "HOSTIL";

// The library's token for the test's partners, and a first-frame wait in
// milliseconds where given, for as long as the object lives.
class TPartnerEnv
{
public:
    explicit TPartnerEnv(const QByteArray &firstFrameMs = {})
    {
        qputenv(SORVAK_TOKEN_VARIABLE, kToken);
        if (!firstFrameMs.isEmpty())
            qputenv(SORVAK_FIRST_FRAME_VARIABLE, firstFrameMs);
    }
    ~TPartnerEnv()
    {
        qunsetenv(SORVAK_TOKEN_VARIABLE);
        qunsetenv(SORVAK_FIRST_FRAME_VARIABLE);
    }
    TPartnerEnv(const TPartnerEnv &) = delete;
    TPartnerEnv &operator=(const TPartnerEnv &) = delete;
};
const QString kAnswering = QStringLiteral("============== 应答成功，等待接收数据......");

QByteArray Frame(const QByteArray &text)
{
    return text + QByteArray(256 - text.size(), '\0');
}

// Whether anything takes a connection on the port of 127.0.0.1.
bool Listening(int port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    ::inet_pton(AF_INET, "127.0.0.1", &a.sin_addr);
    const bool connected = ::connect(fd, reinterpret_cast<const sockaddr *>(&a), sizeof a) == 0;
    ::close(fd);
    return connected;
}

qint64 BytesBelow(const QString &root)
{
    qint64 bytes = 0;
    QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        bytes += it.nextFileInfo().size();
    return bytes;
}

} // namespace

class tst_ExchangeDialogue : public QObject
{
    Q_OBJECT

    QTemporaryDir head_, branch_;
    int control_ = 0, file_ = 0;
    QStringList log_;

    TExchangeConfig HeadConfig()
    {
        TExchangeConfig c;
        c.headOffice = true;
        c.unitCode = "01";
        c.folders.root = head_.path();
        c.controlPort = control_;
        c.filePort = file_;
        c.partnerCode = "02";
        c.partnerName = QStringLiteral("一分店");
        c.partnerIp = "127.0.0.1";
        c.partners = LoadPartners("01");
        c.startDate = Day(0);
        c.endDate = Day(9);
        c.headItems = kHeadItemList;
        c.branchItems = kBranchItemList;
        c.waitMs = 30000;
        return c;
    }

    // Runs the head office's engine until it ended.
    bool Run(TExchangeDialogue &engine, bool call)
    {
        log_.clear();
        connect(&engine, &TExchangeDialogue::Log, this, [this](const QString &l) { log_ << l; });
        QSignalSpy ended(&engine, &TExchangeDialogue::Ended);
        if (call)
            engine.Call();
        else if (!engine.Answer())
            return false;
        return !ended.isEmpty() || ended.wait(60000);
    }

    // Has the engine answer, its log in log_.
    bool Answer(TExchangeDialogue &engine)
    {
        log_.clear();
        connect(&engine, &TExchangeDialogue::Log, this, [this](const QString &l) { log_ << l; });
        return engine.Answer();
    }

    // Waits, handling events, until the engine has answered the times (its
    // first answer counts); false after ms.
    bool AnsweredTimes(int times, int ms = 60000)
    {
        QElapsedTimer timer;
        timer.start();
        while (log_.count(kAnswering) < times) {
            if (timer.elapsed() > ms)
                return false;
            QTest::qWait(20);
        }
        return true;
    }

    QString BranchLines(const QString &store)
    {
        return QString::number(Count("clrk", "WHERE f_ckbm = ?", {store})) + u'/' +
               QString::number(Count("clck", "WHERE f_ckbm = ?", {store}));
    }

    // The head office's totals of the branch equal the sums of its merged lines.
    void CheckTotals(const QString &store)
    {
        const double in = Sum(QStringLiteral("SELECT SUM(f_sl) FROM %1 WHERE f_ckbm = ?").arg(CurTable("clrk")), {store});
        const double out = Sum(QStringLiteral("SELECT SUM(f_sl) FROM %1 WHERE f_ckbm = ?").arg(CurTable("clck")), {store});
        QVERIFY(in > 0);
        QCOMPARE(Sum(QStringLiteral("SELECT SUM(f_rksl) FROM %1 WHERE f_ckbm = ?").arg(CurTable("clrhj")), {store}), in);
        QCOMPARE(Sum(QStringLiteral("SELECT SUM(f_cksl) FROM %1 WHERE f_ckbm = ?").arg(CurTable("clrhj")), {store}), out);
        QCOMPARE(Sum(QStringLiteral("SELECT SUM(f_rksl) FROM %1 WHERE f_ckbm = ?").arg(CurTable("clyhj")), {store}), in);
        QCOMPARE(Sum(QStringLiteral("SELECT SUM(f_cksl) FROM %1 WHERE f_ckbm = ?").arg(CurTable("clyhj")), {store}), out);
    }

private slots:
    void initTestCase() { SetTcpLibraryFolder(QStringLiteral(SORVAK_LIBRARY_DIR)); }

    void init()
    {
        PELLAM_OPEN_NEW_DB();
        SeedHeadOffice(120);
        // Lines of the branch the head office had from an earlier exchange,
        // and a line of another branch that must stay.
        ExecSql(QStringLiteral("INSERT INTO %1 (f_rkrq, f_bmbm, f_clbm, f_gysbm, f_djh, f_dnxh, f_ckbm, f_cwbm, f_sl) "
                               "VALUES (?, 'D1', 'M00001', 'S1', 'OLD', 1, '02', 'A', 5)").arg(CurTable("clrk")),
                {Day(2)});
        ExecSql(QStringLiteral("INSERT INTO %1 (f_rkrq, f_bmbm, f_clbm, f_gysbm, f_djh, f_dnxh, f_ckbm, f_cwbm, f_sl) "
                               "VALUES (?, 'D1', 'M00001', 'S1', 'OTHER', 1, '03', 'A', 5)").arg(CurTable("clrk")),
                {Day(2)});
        control_ = FreePort();
        file_ = FreePort();
        QDir(head_.path()).removeRecursively();
        QDir(branch_.path()).removeRecursively();
        QDir().mkpath(head_.path());
        QDir().mkpath(branch_.path());
    }
    void cleanupTestCase() { TestDatabase::CloseAndDrop(); }

    // Sequence 1: the head office calls, the branch answers.
    void headOfficeCalls()
    {
        TPeer peer("answer", branch_.path(), control_, file_, "02", 100);
        QVERIFY(peer.WaitReady());
        TExchangeDialogue engine(HeadConfig());
        QSignalSpy packing(&engine, &TExchangeDialogue::PackingText);
        QVERIFY(Run(engine, true));
        QVERIFY2(engine.Finished(), qPrintable(log_.join(u'\n')));
        QCOMPARE(peer.Finish(), 0);
        QCOMPARE(engine.Transcript(), kSequence1);
        // The build of its package was shown as it went.
        QVERIFY(packing.size() > 2);
        QCOMPARE(packing.last().at(0).toString(), QStringLiteral("正在压缩... 100%"));
        QCOMPARE(peer.Value("TRANSCRIPT").split(u' ').size(), 8);
        QVERIFY(log_.contains(QStringLiteral("============== 文件加载完毕")));
        QVERIFY(peer.Log().contains(QStringLiteral("============== 文件加载完毕")));
        // The branch took the head office's master data.
        QCOMPARE(peer.Value("SUMMARY").section(u' ', 0, 3), QStringLiteral("clda=120 bmda=1 ckda=3 gysda=1"));
        // The head office took the branch's lines of the range in place of its old ones.
        QCOMPARE(BranchLines("02"), QStringLiteral("100/100"));
        QCOMPARE(Count("clrk", "WHERE f_djh = 'OLD'"), 0);
        QCOMPARE(Count("clrk", "WHERE f_djh = 'OTHER'"), 1);
        QCOMPARE(Count("clsy", "WHERE f_ckbm = '02'"), 1);
        CheckTotals("02");
        // The working folders went with the dialogue, on both sides.
        QCOMPARE(QDir(head_.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList());
        QCOMPARE(QDir(branch_.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList());
    }

    // Sequence 2: the branch calls, the head office answers.
    void branchCalls()
    {
        TExchangeDialogue engine(HeadConfig());
        QSignalSpy ended(&engine, &TExchangeDialogue::Ended);
        QVERIFY(Answer(engine));
        TPeer peer("call", branch_.path(), control_, file_, "02", 60);
        QVERIFY(ended.wait(60000));
        QVERIFY2(engine.Finished(), qPrintable(log_.join(u'\n')));
        QCOMPARE(peer.Finish(), 0);
        QCOMPARE(engine.Transcript(), kSequence2);
        QCOMPARE(peer.Value("TRANSCRIPT").split(u' ').size(), 14);
        QCOMPARE(peer.Value("SUMMARY").section(u' ', 0, 0), QStringLiteral("clda=120"));
        QCOMPARE(BranchLines("02"), QStringLiteral("60/60"));
        QCOMPARE(Count("clrk", "WHERE f_djh = 'OLD'"), 0);
        CheckTotals("02");
        QCOMPARE(QDir(head_.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList());
        QCOMPARE(QDir(branch_.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList());
        // Once the head office stopped answering, a caller is told so at once.
        QVERIFY(!Listening(control_));
    }

    // A package that did not load costs only its own branch: the head office
    // tells that branch why, answers again and takes the next caller's
    // package whole.
    void failedLoadThenOrdinaryCaller()
    {
        TExchangeDialogue engine(HeadConfig());
        QSignalSpy ended(&engine, &TExchangeDialogue::Ended);
        QVERIFY(Answer(engine));
        {
            TPeer refused("call", branch_.path(), control_, file_, "02", 20, {"extra=czyda"});
            // It loaded the head office's data; its own package was refused.
            QCOMPARE(refused.Finish(), 0);
            QVERIFY2(log_.contains(QStringLiteral("============== 文件加载失败")), qPrintable(log_.join(u'\n')));
            const QStringList told = refused.Log().filter(QStringLiteral("============== 对方告知：加载失败："));
            QCOMPARE(told.size(), 1);
            // The reason is the head office's own refusal line.
            const QString reason = told.first().section(QStringLiteral("加载失败："), 1);
            QVERIFY(!reason.isEmpty());
            QVERIFY2(!log_.filter(reason).isEmpty(), qPrintable(told.first() + u'\n' + log_.join(u'\n')));
        }
        QVERIFY2(AnsweredTimes(2), qPrintable(log_.join(u'\n')));
        QVERIFY(ended.isEmpty());
        TPeer ordinary("call", branch_.path(), control_, file_, "02", 30);
        QVERIFY(ended.wait(60000) || !ended.isEmpty());
        QVERIFY2(engine.Finished(), qPrintable(log_.join(u'\n')));
        QCOMPARE(engine.Transcript(), kSequence2);
        QCOMPARE(ordinary.Finish(), 0);
        QCOMPARE(BranchLines("02"), QStringLiteral("30/30"));
        CheckTotals("02");
    }

    // Peers that must change nothing: the dialogue ends, the refusal is in
    // the log, and the head office keeps the branch's old lines.
    void refusedPeers_data()
    {
        QTest::addColumn<bool>("headCalls");
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("logged");
        QTest::newRow("table outside the branch's set")
            << true << QStringList{"extra=czyda"} << "02" << "============== 数据包中的";
        QTest::newRow("rows of another branch")
            << true << QStringList{"store=03"} << "02" << "含有其他仓库";
        QTest::newRow("bill number of another branch")
            << true << QStringList{"bills=OTH"} << "02" << "==============入库单号OTHR000000已存在，请检查！";
        QTest::newRow("claims another branch's code")
            << false << QStringList{} << "03" << "============== 对方仓库编码03与设置的仓库编码02不符";
    }
    void refusedPeers()
    {
        QFETCH(bool, headCalls);
        QFETCH(QStringList, keys);
        QFETCH(QString, code);
        QFETCH(QString, logged);
        // A live line of another branch under a number the peer will send.
        ExecSql(QStringLiteral("INSERT INTO %1 (f_rkrq, f_bmbm, f_clbm, f_gysbm, f_djh, f_dnxh, f_ckbm, f_cwbm, f_sl) "
                               "VALUES (?, 'D1', 'M00001', 'S1', 'OTHR000000', 1, '03', 'A', 5)").arg(CurTable("clrk")),
                {Day(3)});
        const QString before = BranchLines("02");
        TExchangeDialogue engine(HeadConfig());
        if (headCalls) {
            TPeer peer("answer", branch_.path(), control_, file_, code, 20, keys);
            QVERIFY(peer.WaitReady());
            QVERIFY(Run(engine, true));
            peer.Finish();
        } else {
            QSignalSpy ended(&engine, &TExchangeDialogue::Ended);
            QVERIFY(Answer(engine));
            TPeer peer("call", branch_.path(), control_, file_, code, 20, keys);
            // The refused caller ends; the head office answers again.
            QCOMPARE(peer.Finish(), 1);
            QVERIFY(peer.Log().contains(QStringLiteral("============== 产生错误")));
            QVERIFY2(AnsweredTimes(2), qPrintable(log_.join(u'\n')));
            QVERIFY(ended.isEmpty());
            QVERIFY(engine.Running());
        }
        QVERIFY(!engine.Finished());
        bool found = false;
        for (const QString &l : log_)
            found = found || l.contains(logged);
        QVERIFY2(found, qPrintable(log_.join(u'\n')));
        QCOMPARE(BranchLines("02"), before);
        QCOMPARE(Count("clrk", "WHERE f_djh = 'OLD'"), 1);
    }

    // A head office packs its data before it calls: a build that fails
    // calls nobody, and the branch answering goes on waiting.
    void failedBuildCallsNobody()
    {
        TPeer peer("answer", branch_.path(), control_, file_, "02", 10);
        QVERIFY(peer.WaitReady());
        TExchangeConfig config = HeadConfig();
        config.startDate = Day(-40);
        config.endDate = Day(-30);
        TExchangeDialogue engine(config);
        QVERIFY(Run(engine, true));
        QVERIFY(!engine.Running());
        QCOMPARE(log_, (QStringList{"============== 下载打包", "============== 数据打包失败"}));
        QTest::qWait(300);
        QCOMPARE(peer.Log(), QStringList{kAnswering});
    }

    // A transfer the library reports as failed (code 8: here the branch's
    // library does not know the head office's token) ends the dialogue with
    // the library's text.
    void failedTransferEndsDialogue()
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(SORVAK_TOKEN_VARIABLE, "QWERTY");
        TPeer peer("answer", branch_.path(), control_, file_, "02", 10, {}, env);
        QVERIFY(peer.WaitReady());
        TExchangeDialogue engine(HeadConfig());
        QVERIFY(Run(engine, true));
        QVERIFY(!engine.Finished());
        QVERIFY2(log_.contains(QStringLiteral("============== 校验没通过")), qPrintable(log_.join(u'\n')));
        // The branch is told why.
        QVERIFY(peer.WaitForLog(QStringLiteral("============== 产生错误\nLOG ============== 对方告知：校验没通过\nLOG ") +
                                kAnswering));
    }

    // A caller from an address that is no partner's is refused at its first file.
    void unknownAddressRefused()
    {
        ExecSql(QStringLiteral("UPDATE %1 SET f_ip = '127.0.0.5' WHERE f_ckbm = '02'").arg(CurTable("ckda")));
        TExchangeConfig config = HeadConfig();
        config.partnerIp = "127.0.0.5";
        TExchangeDialogue engine(config);
        QSignalSpy ended(&engine, &TExchangeDialogue::Ended);
        QVERIFY(Answer(engine));
        TPeer peer("call", branch_.path(), control_, file_, "02", 10);
        QCOMPARE(peer.Finish(), 1);
        QVERIFY2(AnsweredTimes(2), qPrintable(log_.join(u'\n')));
        QVERIFY(ended.isEmpty());
        QVERIFY(!engine.Finished());
        QVERIFY2(log_.join(u'\n').contains(QStringLiteral("127.0.0.1不是设置的连锁店地址")), qPrintable(log_.join(u'\n')));
        QCOMPARE(Count("clrk", "WHERE f_djh = 'OLD'"), 1);
    }

    // A caller that repeats the receive of its package, a new file each
    // time, never makes the head office hold more than one package: the
    // package must come under its own name, and once.
    void repeatedReceiveIsBounded_data()
    {
        QTest::addColumn<QByteArrayList>("names");
        QTest::addColumn<QString>("logged");
        QByteArrayList fresh, packageFirst{"SendDataFile.Vrx"};
        for (int i = 0; i < 8; ++i)
            fresh << "part" + QByteArray::number(i) + ".bin";
        packageFirst += fresh.mid(1);
        QTest::newRow("a new name each round") << fresh << "============== 对方发送的文件不是SendDataFile.Vrx，拒绝接收";
        QTest::newRow("the package, then new names") << packageFirst << "============== 对方重复发送ZD_RECV，拒绝通讯";
    }
    void repeatedReceiveIsBounded()
    {
        QFETCH(QByteArrayList, names);
        QFETCH(QString, logged);
        const TPartnerEnv env;
        TExchangeDialogue engine(HeadConfig());
        QSignalSpy ended(&engine, &TExchangeDialogue::Ended);
        QVERIFY(Answer(engine));
        const int size = 4 * 1024 * 1024;
        // Measured by the partner after each round it finished, and by the
        // test as the files come in.
        std::atomic<qint64> partnerPeak{0};
        qint64 peak = 0;
        THostilePartner partner(control_, file_, kToken);
        partner.Start([&](THostilePartner &p) {
            if (!p.CallAndIdentify("02"))
                return;
            for (const QByteArray &name : names) {
                if (!p.Command("ZD_RECV") || !p.Await("FD_SEND") || !p.SendFile(name, QByteArray(size, 'x')) ||
                    !p.Await("ZD_RECVOK"))
                    break;
                partnerPeak = std::max(partnerPeak.load(), BytesBelow(head_.path()));
            }
            p.Command("ERROR");
        });
        QTimer sampler;
        connect(&sampler, &QTimer::timeout, this, [&] { peak = std::max(peak, BytesBelow(head_.path())); });
        sampler.start(2);
        // The head office refuses the caller and answers again.
        QVERIFY2(AnsweredTimes(2), qPrintable(log_.join(u'\n')));
        QVERIFY(ended.isEmpty());
        sampler.stop();
        // One package and the small files of the exchange at most.
        const qint64 most = std::max(peak, partnerPeak.load());
        QVERIFY2(most <= size + 1024, qPrintable(QStringLiteral("%1 bytes at once").arg(most)));
        QVERIFY(!engine.Finished());
        QVERIFY2(log_.contains(logged), qPrintable(log_.join(u'\n')));
        QCOMPARE(Count("clrk", "WHERE f_djh = 'OLD'"), 1);
    }

    // A caller that drips its package is cut off once it falls below the
    // slowest pace, and a branch that called meanwhile is answered at once
    // after.
    void drippingPartnerIsCutOff()
    {
        const TPartnerEnv env;
        TExchangeConfig config = HeadConfig();
        config.paceMs = 1000;
        TExchangeDialogue engine(config);
        QSignalSpy ended(&engine, &TExchangeDialogue::Ended);
        QVERIFY(Answer(engine));
        THostilePartner partner(control_, file_, kToken);
        partner.StartDrippingPackage();
        // Above the pace until the second branch has called and waits.
        QTRY_VERIFY_WITH_TIMEOUT(partner.Dripping(), 30000);
        TPeer second("call", branch_.path(), control_, file_, "02", 30);
        QVERIFY(second.WaitForLog(QStringLiteral("============== 连接成功,开始通讯")));
        QVERIFY(ended.isEmpty());
        partner.SetDrip(1);
        QVERIFY(ended.wait(60000) || !ended.isEmpty());
        partner.Stop();
        QVERIFY2(log_.contains(QStringLiteral("============== 对方传送太慢，通讯结束")), qPrintable(log_.join(u'\n')));
        QVERIFY2(engine.Finished(), qPrintable(log_.join(u'\n')));
        QCOMPARE(engine.Transcript(), kSequence2);
        QCOMPARE(second.Finish(), 0);
        QCOMPARE(BranchLines("02"), QStringLiteral("30/30"));
        CheckTotals("02");
    }

    // A caller whose frame holds no command (zero bytes, a text with no "@",
    // "@" alone) and that then hangs up ends its dialogue: the log says so,
    // and a branch that called meanwhile is answered at once.
    void commandlessCallerHangsUp_data()
    {
        QTest::addColumn<QByteArray>("frame");
        QTest::newRow("zero bytes") << QByteArray(256, '\0');
        QTest::newRow("no @") << Frame("HELLO");
        QTest::newRow("@ alone") << Frame("@");
    }
    void commandlessCallerHangsUp()
    {
        QFETCH(QByteArray, frame);
        TExchangeDialogue engine(HeadConfig());
        QSignalSpy ended(&engine, &TExchangeDialogue::Ended);
        QVERIFY(Answer(engine));
        THostilePartner caller(control_, file_, kToken);
        QVERIFY(caller.CallWith(frame));
        TPeer second("call", branch_.path(), control_, file_, "02", 30);
        QVERIFY(second.WaitForLog(QStringLiteral("============== 连接成功,开始通讯")));
        QTest::qWait(500);
        QVERIFY(ended.isEmpty());
        caller.HangUp();
        QVERIFY(!ended.isEmpty() || ended.wait(60000));
        QVERIFY2(engine.Finished(), qPrintable(log_.join(u'\n')));
        QCOMPARE(engine.Transcript(), kSequence2);
        QCOMPARE(second.Finish(), 0);
        QVERIFY2(log_.count(QStringLiteral("============== 对方断开连接，通讯结束")) == 1,
                 qPrintable(log_.join(u'\n')));
        QCOMPARE(log_.count(kAnswering), 2);
        CheckTotals("02");
    }

    // A caller that stays on the line with no command is cut off at the
    // library's first-frame limit, whatever its frame holds, well before
    // the wait for a next command, with the reason in the log. The caller
    // behind it is answered.
    void commandlessCallerIsCutOff_data()
    {
        QTest::addColumn<QByteArray>("frame");
        QTest::newRow("silent") << QByteArray();
        QTest::newRow("zero bytes") << QByteArray(256, '\0');
        QTest::newRow("no @") << Frame("HELLO");
        QTest::newRow("a command of no dialogue") << Frame("HELLO@");
    }
    void commandlessCallerIsCutOff()
    {
        QFETCH(QByteArray, frame);
        const QString logged = QStringLiteral("============== 对方连接后没有发送命令，通讯结束");
        const TPartnerEnv env("1000");
        TExchangeConfig config = HeadConfig();
        config.waitMs = 5000;
        TExchangeDialogue engine(config);
        QSignalSpy ended(&engine, &TExchangeDialogue::Ended);
        QVERIFY(Answer(engine));
        THostilePartner caller(control_, file_, kToken);
        QVERIFY(caller.CallWith(frame));
        // Declared before the partner, whose thread it outlives.
        std::atomic<bool> identified{false};
        THostilePartner second(control_, file_, kToken);
        second.Start([&](THostilePartner &p) { identified = p.CallAndIdentify("02"); });
        QTRY_VERIFY2_WITH_TIMEOUT(identified, qPrintable(log_.join(u'\n')), 30000);
        QVERIFY2(log_.contains(logged), qPrintable(log_.join(u'\n')));
        QCOMPARE(log_.count(kAnswering), 2);
        QVERIFY(ended.isEmpty());
    }

    // A caller whose identity file is refused (of another name, or
    // announced too large to be one) is told why; the head office answers
    // again with no operator, and a branch that calls next exchanges its data.
    void refusedFileAnswersAgain_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<qint64>("size");
        QTest::addColumn<QString>("logged");
        QTest::newRow("another name") << QByteArray("other.txt") << qint64(5)
                                      << "============== 对方发送的文件不是qmr.txt，拒绝接收";
        QTest::newRow("qmr.txt of 200 MB")
            << QByteArray("qmr.txt") << qint64(200000000)
            << "============== 对方发送的文件太大（200000000字节，qmr.txt最多64字节），拒绝接收";
    }
    void refusedFileAnswersAgain()
    {
        QFETCH(QByteArray, name);
        QFETCH(qint64, size);
        QFETCH(QString, logged);
        const TPartnerEnv env;
        TExchangeDialogue engine(HeadConfig());
        QSignalSpy ended(&engine, &TExchangeDialogue::Ended);
        QVERIFY(Answer(engine));
        std::atomic<bool> refused{false};
        THostilePartner caller(control_, file_, kToken);
        caller.Start([&](THostilePartner &p) {
            if (!p.CallWith(Frame("ZD_RECVTEST@")) || !p.Await("FD_SENDTEST"))
                return;
            // A file too large to be an identity file is not sent at all.
            if (size > 64)
                p.AnnounceOnly(name, size);
            else
                p.SendFile(name, QByteArray("@02@\n").left(size));
            refused = p.Await("ERROR");
            p.Command("ERROR");
        });
        QTRY_VERIFY2_WITH_TIMEOUT(refused, qPrintable(log_.join(u'\n')), 30000);
        TPeer second("call", branch_.path(), control_, file_, "02", 30);
        QVERIFY(!ended.isEmpty() || ended.wait(60000));
        QVERIFY2(engine.Finished(), qPrintable(log_.join(u'\n')));
        QCOMPARE(engine.Transcript(), kSequence2);
        QCOMPARE(second.Finish(), 0);
        QVERIFY2(log_.contains(logged), qPrintable(log_.join(u'\n')));
        QCOMPARE(log_.count(kAnswering), 2);
        CheckTotals("02");
    }

    // Callers that connect and say nothing, or send one frame with no
    // command of the dialogue, hold the head office no longer than the
    // first-frame wait, together: from a partner's address each is dropped
    // when its own wait is over, from another address at once; the branch
    // that called behind them is answered within the wait.
    void silentCallersGiveWay_data()
    {
        QTest::addColumn<QByteArray>("source");
        QTest::addColumn<QByteArray>("frame");
        QTest::addColumn<QString>("logged");
        const QString silent = QStringLiteral("============== 对方连接后没有发送命令，通讯结束");
        QTest::newRow("silent, from the partner's address") << QByteArray("127.0.0.1") << QByteArray() << silent;
        QTest::newRow("silent, from another address")
            << QByteArray("127.0.0.7") << QByteArray()
            << "============== 对方地址127.0.0.7不是设置的连锁店地址，拒绝通讯";
        QTest::newRow("a frame with no command") << QByteArray("127.0.0.1") << Frame("HELLO") << silent;
        QTest::newRow("a command of no dialogue") << QByteArray("127.0.0.1") << Frame("HELLO@") << silent;
    }
    void silentCallersGiveWay()
    {
        QFETCH(QByteArray, source);
        QFETCH(QByteArray, frame);
        QFETCH(QString, logged);
        const TPartnerEnv env("6000");
        TExchangeDialogue engine(HeadConfig());
        QVERIFY(Answer(engine));
        THostilePartner first(control_, file_, kToken), second(control_, file_, kToken);
        first.SetSource(source);
        second.SetSource(source);
        QVERIFY(first.CallWith(frame));
        QTest::qWait(1000);
        QVERIFY(second.CallWith(frame));
        QTest::qWait(300);
        // Declared before the partner, whose thread it outlives.
        std::atomic<bool> identified{false};
        QElapsedTimer timer;
        timer.start();
        THostilePartner branch(control_, file_, kToken);
        branch.Start([&](THostilePartner &p) { identified = p.CallAndIdentify("02"); });
        QTRY_VERIFY2_WITH_TIMEOUT(identified, qPrintable(log_.join(u'\n')), 20000);
        QVERIFY2(timer.elapsed() < 6000, qPrintable(QStringLiteral("%1 ms\n").arg(timer.elapsed()) + log_.join(u'\n')));
        QCOMPARE(log_.count(logged), 2);
        QCOMPARE(log_.count(kAnswering), 3);
    }

    // Callers from a partner's address that send a command and then nothing
    // that proves who they are (no identity file; a byte a second of no
    // whole frame) hold the head office as silent ones do, to the
    // first-frame wait from their own connection, not the step's wait:
    // the branch that called behind them is answered within that wait. A
    // caller that skips the identity file is refused at once.
    void callersThatDoNotIdentifyGiveWay_data()
    {
        QTest::addColumn<QByteArray>("command");
        QTest::addColumn<bool>("drip");
        QTest::addColumn<QString>("logged");
        const QString silent = QStringLiteral("============== 对方连接后没有发送命令，通讯结束");
        QTest::newRow("ZD_RECVTEST, then nothing") << QByteArray("ZD_RECVTEST") << false << silent;
        QTest::newRow("ZD_RECVTEST, then a byte a second") << QByteArray("ZD_RECVTEST") << true << silent;
        QTest::newRow("ZD_RECV, then a byte a second")
            << QByteArray("ZD_RECV") << true << QStringLiteral("============== 对方没有证实身份，拒绝通讯");
    }
    void callersThatDoNotIdentifyGiveWay()
    {
        QFETCH(QByteArray, command);
        QFETCH(bool, drip);
        QFETCH(QString, logged);
        const TPartnerEnv env("6000");
        TExchangeDialogue engine(HeadConfig());
        QVERIFY(Answer(engine));
        // Declared before the partners, whose threads they outlive.
        std::atomic<int> answered{0};
        std::atomic<bool> identified{false};
        const auto hold = [&](THostilePartner &p) {
            if (!p.CallWith(Frame(command + '@')))
                return;
            if (p.Next(10000).startsWith("FD_SEND"))
                ++answered;
            for (int i = 0; drip && i < 40 && !p.Stopped() && p.SendRaw("x"); ++i)
                QThread::msleep(1000);
        };
        THostilePartner first(control_, file_, kToken), second(control_, file_, kToken);
        first.Start(hold);
        QTest::qWait(1000);
        second.Start(hold);
        QTest::qWait(2000);
        QElapsedTimer timer;
        timer.start();
        THostilePartner branch(control_, file_, kToken);
        branch.Start([&](THostilePartner &p) { identified = p.CallAndIdentify("02"); });
        QTRY_VERIFY2_WITH_TIMEOUT(identified, qPrintable(log_.join(u'\n')), 20000);
        QVERIFY2(timer.elapsed() < 6000, qPrintable(QStringLiteral("%1 ms\n").arg(timer.elapsed()) + log_.join(u'\n')));
        first.Stop();
        second.Stop();
        QCOMPARE(log_.count(logged), 2);
        QCOMPARE(log_.count(kAnswering), 3);
        // Both callers were answered: the address alone names a partner.
        QCOMPARE(answered.load(), command == "ZD_RECVTEST" ? 2 : 0);
    }

    // A partner's word after ERROR@ stays on its one line of the log: line
    // and paragraph separators, direction and other format characters show
    // as blanks, as control characters do; of the combining marks on one
    // character a few stay, whole code points, so that a stack of them is
    // not drawn over the lines above; the rest of it stays, characters
    // beyond the first plane too.
    void partnerWordShownOnOneLine_data()
    {
        QTest::addColumn<QString>("word");
        QTest::addColumn<QString>("shown");
        QTest::newRow("separators and format characters")
            << QStringLiteral("校验\u2028============== 文件加载完毕\u2029============== 伪造行"
                              "\u202E反转\u200F\u2066\u0085\t尾\U00020000")
            << QStringLiteral("校验 ============== 文件加载完毕 ============== 伪造行 反转    尾\U00020000");
        // 50 marks on one character, most of a frame; marks beyond the first
        // plane count one each.
        QTest::newRow("stacked combining marks")
            << u'x' + QString(50, QChar(0x0301)) + QStringLiteral("好\u0300\u0301\U0001D167\U0001D167\U0001D167尾")
            << u'x' + QString(3, QChar(0x0301)) + QStringLiteral("好\u0300\u0301\U0001D167尾");
        QTest::newRow("marks a language stacks")
            << QStringLiteral("Vie\u0302\u0323t") << QStringLiteral("Vie\u0302\u0323t");
    }
    void partnerWordShownOnOneLine()
    {
        QFETCH(QString, word);
        QFETCH(QString, shown);
        const TPartnerEnv env;
        TExchangeDialogue engine(HeadConfig());
        QVERIFY(Answer(engine));
        const QByteArray frame = "ERROR@" + ToGb18030(word);
        QVERIFY(frame.size() <= 255);
        THostilePartner caller(control_, file_, kToken);
        caller.Start([&](THostilePartner &p) {
            if (p.CallAndIdentify("02") && p.Say(frame))
                p.Await("ERROR");
        });
        QVERIFY2(AnsweredTimes(2), qPrintable(log_.join(u'\n')));
        QVERIFY2(log_.contains(QStringLiteral("============== 对方告知：") + shown), qPrintable(log_.join(u'\n')));
        for (const QString &line : std::as_const(log_))
            for (const char16_t c : {u'\u2028', u'\u2029', u'\u202E', u'\u200F', u'\u2066', u'\u0085', u'\t'})
                QVERIFY2(!line.contains(QChar(c)), qPrintable(line));
        QVERIFY(!log_.contains(QStringLiteral("============== 文件加载完毕")));
    }

    // A package the head office refuses is refused to its branch by what
    // it is, never by where this side keeps it: the reason after ERROR@
    // names the package alone, and the head office's own log keeps the
    // whole path.
    void refusalToldWithoutLocalPaths_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<bool>("aboveBound");
        QTest::addColumn<QString>("told");
        const QString damaged = QStringLiteral("ERROR@加载失败：压缩文件 SendDataFile.Vrx 已损坏或不是 Vrx 压缩文件");
        QTest::newRow("damaged package") << QString() << false << damaged;
        QTest::newRow("damaged package, a folder name with a blank")
            << QStringLiteral("/交换 数据") << false << damaged;
        // Relative to the working folder, as the settings may give it.
        QTest::newRow("damaged package, relative, through a parent")
            << QStringLiteral("relative:/sub/../交换 数据") << false << damaged;
        QTest::newRow("damaged package, relative, a doubled separator")
            << QStringLiteral("relative:/a b//c d") << false << damaged;
        QTest::newRow("damaged package, a doubled separator and a dot")
            << QStringLiteral("/a b//./c d/") << false << damaged;
        QTest::newRow("above the unpack bound")
            << QString() << true
            << QStringLiteral("ERROR@加载失败：压缩文件 SendDataFile.Vrx 解压后超过 1048576 字节的上限，已拒绝解压");
    }
    void refusalToldWithoutLocalPaths()
    {
        QFETCH(QString, folder);
        QFETCH(bool, aboveBound);
        QFETCH(QString, told);
        const TPartnerEnv env;
        const auto bound = qScopeGuard([] { Registry::DeleteValue(kCommKey, "UnpackedMegabytes"); });
        QByteArray package = "no zip archive";
        if (aboveBound) {
            // A package of the range: its list and a table of 2 MiB, above
            // a bound of 1 MiB.
            QVERIFY(Registry::WriteString(kCommKey, "UnpackedMegabytes", "1"));
            QTemporaryDir work;
            const QString tables = work.filePath("Tables");
            QVERIFY(QDir().mkpath(tables));
            QFile list(tables + "/ddd.txt"), table(tables + u'/' + CurTable("clrk"));
            QVERIFY(list.open(QIODevice::WriteOnly) && table.open(QIODevice::WriteOnly));
            list.write((Day(0) + u',' + Day(9) + u'\n' + CurTable("clrk") + "\nddd.txt\n").toUtf8());
            table.write(QByteArray(2 * 1024 * 1024, '\0'));
            list.close();
            table.close();
            QVERIFY(OrvaneZip(tables, work.filePath("SendDataFile")).ok);
            QFile zipped(work.filePath("SendDataFile.Vrx"));
            QVERIFY(zipped.open(QIODevice::ReadOnly));
            package = zipped.readAll();
        }
        TExchangeConfig config = HeadConfig();
        if (folder.startsWith(QStringLiteral("relative:")))
            config.folders.root = QDir::current().relativeFilePath(head_.path()) + folder.mid(9);
        else
            config.folders.root += folder;
        // A parent named in the path must be there for the path to lead anywhere.
        QVERIFY(QDir().mkpath(head_.path() + QStringLiteral("/sub")));
        TExchangeDialogue engine(config);
        QVERIFY(Answer(engine));
        QByteArray frame;
        std::atomic<bool> done{false};
        THostilePartner caller(control_, file_, kToken);
        caller.Start([&](THostilePartner &p) {
            if (p.CallAndIdentify("02") && p.Command("ZD_RECV") && p.Await("FD_SEND") &&
                p.SendFile("SendDataFile.Vrx", package) && p.Await("ZD_RECVOK") && p.Command("FD_RECVOK") &&
                p.Await("FD_LOAD"))
                frame = p.Next();
            p.Command("ERROR");
            done = true;
        });
        QTRY_VERIFY_WITH_TIMEOUT(done, 30000);
        QCOMPARE(FromGb18030(frame), told);
        const QString local = told.section(QStringLiteral("加载失败："), 1)
                                  .replace(QStringLiteral("SendDataFile.Vrx"),
                                           config.folders.ReceivedPackage());
        QVERIFY2(log_.contains(local), qPrintable(local + u'\n' + log_.join(u'\n')));
    }

    // A branch answering the head office's call unpacks its package within
    // the range of the record it carries: a table of a period the branch
    // holds but the record does not name is refused by its name, and the
    // head office told so, before anything of the package is written.
    void answeringBranchTakesTheRecordsRangeOnly()
    {
        const TPartnerEnv env;
        // An old period the branch still holds.
        ExecSql(QStringLiteral("INSERT INTO tbxtjzq (f_jzq, f_qsrq, f_jsrq) VALUES ('200212', '20021201', '20021231')"));
        const QString table = QStringLiteral("tb200212_clda");
        QTemporaryDir work;
        const QString tables = work.filePath("Tables");
        QVERIFY(QDir().mkpath(tables));
        QVERIFY(WriteSetupCfg(tables + "/Setup.Cfg", {Day(0), Day(9), "02", QStringLiteral("一分店"),
                                                      kBranchItemList, kHeadItemList}));
        // 64 MiB of zeros that pack into a few hundred kilobytes.
        QFile list(tables + "/ddd.txt"), zeros(tables + u'/' + table);
        QVERIFY(list.open(QIODevice::WriteOnly) && zeros.open(QIODevice::WriteOnly));
        list.write(("20021201," + Day(9) + u'\n' + table + "\nSetup.Cfg\nddd.txt\n").toUtf8());
        for (int i = 0; i < 64; ++i)
            zeros.write(QByteArray(1024 * 1024, '\0'));
        list.close();
        zeros.close();
        QVERIFY(OrvaneZip(tables, work.filePath("SendDataFile")).ok);
        QFile zipped(work.filePath("SendDataFile.Vrx"));
        QVERIFY(zipped.open(QIODevice::ReadOnly));
        const QByteArray package = zipped.readAll();

        TExchangeConfig config;
        config.unitCode = "02";
        config.folders.root = branch_.path();
        config.controlPort = control_;
        config.filePort = file_;
        config.partnerIp = "127.0.0.1";
        TExchangeDialogue engine(config);
        QVERIFY(Answer(engine));
        QByteArray frame;
        std::atomic<bool> done{false};
        THostilePartner head(control_, file_, kToken);
        head.Start([&](THostilePartner &p) {
            if (p.CallWith(Frame("FD_RECV@")) && p.Await("ZD_SEND") && p.SendFile("SendDataFile.Vrx", package) &&
                p.Await("FD_RECVOK") && p.Command("FD_DOWN"))
                frame = p.Next();
            p.Command("ERROR");
            done = true;
        });
        qint64 peak = 0;
        QTimer sampler;
        connect(&sampler, &QTimer::timeout, this, [&] { peak = std::max(peak, BytesBelow(branch_.path())); });
        sampler.start(2);
        QTRY_VERIFY_WITH_TIMEOUT(done, 30000);
        sampler.stop();
        const QString refusal = QStringLiteral("数据包中的%1属于通讯日期%2-%3以外的会计期间200212，不能加载")
                                    .arg(table, Day(0), Day(9));
        QCOMPARE(FromGb18030(frame), QStringLiteral("ERROR@数据打包失败：") + refusal);
        QVERIFY2(log_.contains(QStringLiteral("============== 数据打包失败：") + refusal), qPrintable(log_.join(u'\n')));
        QVERIFY2(peak <= package.size() + 4096, qPrintable(QString::number(peak)));
        QVERIFY(!engine.Finished());
    }

    // A file announced under another name than its step's is refused at
    // the announce: the caller is never told to send it, and nothing of it
    // is written, however much it pushes.
    void fileOfAnotherNameRefusedAtItsAnnounce()
    {
        const TPartnerEnv env;
        TExchangeDialogue engine(HeadConfig());
        QVERIFY(Answer(engine));
        std::atomic<int> told{-1};
        std::atomic<bool> refused{false};
        THostilePartner caller(control_, file_, kToken);
        caller.Start([&](THostilePartner &p) {
            if (!p.CallAndIdentify("02") || !p.Command("ZD_RECV") || !p.Await("FD_SEND"))
                return;
            told = p.AnnounceAndPush("Other.Vrx", 200000000, 4 * 1024 * 1024);
            refused = p.Await("ERROR", 10000);
            p.Command("ERROR");
        });
        const QString receive = head_.path() + QStringLiteral("/Receive");
        qint64 peak = 0;
        QTimer sampler;
        connect(&sampler, &QTimer::timeout, this, [&] { peak = std::max(peak, BytesBelow(receive)); });
        sampler.start(2);
        QTRY_VERIFY2_WITH_TIMEOUT(told >= 0 && refused, qPrintable(log_.join(u'\n')), 30000);
        sampler.stop();
        QCOMPARE(told.load(), 0);
        QCOMPARE(peak, qint64(0));
        QVERIFY2(log_.contains(QStringLiteral("============== 对方发送的文件不是SendDataFile.Vrx，拒绝接收")),
                 qPrintable(log_.join(u'\n')));
        QVERIFY2(AnsweredTimes(2), qPrintable(log_.join(u'\n')));
    }

    // A caller that keeps every wait and the pace is still cut off once its
    // dialogue has lasted as long as one may: the log says so, and the
    // caller behind it is answered.
    void dialoguePastTheBoundIsCutOff()
    {
        const TPartnerEnv env;
        TExchangeConfig config = HeadConfig();
        // Long enough for the partner to reach its file on a busy machine.
        config.dialogueMs = 15000;
        TExchangeDialogue engine(config);
        QSignalSpy ended(&engine, &TExchangeDialogue::Ended);
        QVERIFY(Answer(engine));
        // 1,280 bytes a second, ten times the slowest pace: the 4 MiB would
        // take 55 minutes.
        THostilePartner partner(control_, file_, kToken);
        partner.StartDrippingPackage();
        QTRY_VERIFY2_WITH_TIMEOUT(partner.Dripping(), qPrintable(log_.join(u'\n')), 15000);
        // Declared before the partner, whose thread it outlives.
        std::atomic<bool> identified{false};
        THostilePartner second(control_, file_, kToken);
        second.Start([&](THostilePartner &p) { identified = p.CallAndIdentify("02"); });
        QTRY_VERIFY2_WITH_TIMEOUT(identified, qPrintable(log_.join(u'\n')), 40000);
        partner.Stop();
        QVERIFY2(log_.contains(QStringLiteral("============== 通讯超过15秒，通讯结束")),
                 qPrintable(log_.join(u'\n')));
        QVERIFY(!log_.contains(QStringLiteral("============== 对方传送太慢，通讯结束")));
        QCOMPARE(log_.count(kAnswering), 2);
        QVERIFY(ended.isEmpty());
    }

    // Calling nobody logs the failure without blocking; stopping a dialogue
    // midway leaves no thread behind.
    void connectFailsAndStopLeavesNoThread()
    {
        const int threads = ThreadCount();
        {
            TExchangeDialogue engine(HeadConfig());
            QVERIFY(Run(engine, true));
            QCOMPARE(log_, (QStringList{"============== 下载打包", "============== 连接不成功"}));
        }
        TPeer peer("answer", branch_.path(), control_, file_, "02", 2000);
        QVERIFY(peer.WaitReady());
        {
            TExchangeDialogue engine(HeadConfig());
            engine.Call();
            QTRY_VERIFY_WITH_TIMEOUT(engine.Transcript().size() >= 3, 30000);
            engine.Stop();
            QVERIFY(!engine.Running());
        }
        QTRY_COMPARE_WITH_TIMEOUT(ThreadCount(), threads, 5000);
    }
};

PELLAM_DB_TEST(tst_ExchangeDialogue)
#include "tst_ExchangeDialogue.moc"

// Two workstations: this process and a peer process, each with its own copy of
// the library's state, on the loopback addresses 127.0.0.1 and 127.0.0.2.
#include "SorvakTestKit.h"
#include "TestRegistry.h"

#include <QProcess>
#include <QTemporaryDir>
#include <memory>

using namespace SorvakTestKit;

namespace {

// The returned pointer owns the process: if a test returns early on a failed check, the QProcess
// destructor kills a peer that is still running.
std::unique_ptr<QProcess> StartPeer(const QStringList &args)
{
    auto p = std::make_unique<QProcess>();
    // Peer errors go straight to the test's own stderr, so stdout holds just the lines the tests
    // compare.
    p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p->start(QStringLiteral(SORVAK_TEST_PEER), args);
    return p;
}

// The peer's next output line; empty when it ended without one.
QString ReadLine(QProcess &p)
{
    // Buffered lines are checked first, since waiting for new data would stall when the line has
    // already arrived. The 15 seconds apply to each wait, not to the whole line.
    while (!p.canReadLine())
        if (!p.waitForReadyRead(15000))
            return QString();
    return QString::fromUtf8(p.readLine()).trimmed();
}

// Returns only what ReadLine has not yet consumed, so a "ready" read earlier is absent. Waiting
// for the exit first makes the output complete and the exit code final.
QStringList ReadToEnd(QProcess &p)
{
    p.waitForFinished(15000);
    QStringList lines;
    for (const QByteArray &line : p.readAllStandardOutput().split('\n'))
        if (!line.isEmpty())
            lines << QString::fromUtf8(line);
    return lines;
}

// Keeps the last of each run of "2 " reports, because TCP may deliver the data in any number of
// pieces: "1 9", "2 4", "2 9" becomes "1 9", "2 9".
QStringList Squeeze(const QStringList &reports)
{
    QStringList out;
    for (const QString &r : reports) {
        if (r.startsWith("2 ") && !out.isEmpty() && out.last().startsWith("2 "))
            out.last() = r;
        else
            out.append(r);
    }
    return out;
}

} // namespace

class tst_TwoProcesses : public QObject
{
    Q_OBJECT

    TProgressLog log_;

private slots:
    void init() { log_.Clear(); }
    // QtTest runs this after a failed test too, so no connection carries over to the next one.
    void cleanup()
    {
        CloseServer();
        CloseClient();
    }

    void peerReceives()
    {
        QTemporaryDir from, to;
        const QString path = from.filePath("SendDataFile.Vrx");
        QVERIFY(WriteFile(path, Bytes(70000)));
        const int port = FreePort();
        auto peer = StartPeer({"recv", QString::number(port), to.path()});
        QCOMPARE(ReadLine(*peer), QString("ready"));
        QCOMPARE(SendData(log_.Window(), port, "127.0.0.2", QFile::encodeName(path)), 0);
        QVERIFY(log_.WaitFor(7));
        QCOMPARE(log_.Reports(), SenderReports(70000));
        QCOMPARE(Squeeze(ReadToEnd(*peer)),
                 (QStringList{"4 127.0.0.1", "1 70000", "2 70000", "3 文件接收完毕"}));
        QCOMPARE(peer->exitCode(), 0);
        QCOMPARE(ReadFile(to.filePath("SendDataFile.Vrx")), Bytes(70000));
    }

    void peerSends()
    {
        QTemporaryDir from, to;
        const QString path = from.filePath("qmr.txt");
        QVERIFY(WriteFile(path, "@0101@\r\n"));
        const int port = FreePort();
        // Receiving starts before the peer does, so this direction needs no "ready" line.
        QCOMPARE(RecvData(log_.Window(), port, QFile::encodeName(to.path())), 0);
        auto peer = StartPeer({"send", QString::number(port), "127.0.0.2", path});
        QVERIFY(log_.WaitFor(3));
        QCOMPARE(ReadToEnd(*peer), (QStringList{"5 8", "6 8", "7 文件发送成功"}));
        QCOMPARE(peer->exitCode(), 0);
        // The text is 6 characters plus CR and LF, hence 8 bytes.
        QCOMPARE(log_.Reports(), (QStringList{"4 127.0.0.1", "1 8", "2 8", "3 文件接收完毕"}));
        QCOMPARE(ReadFile(to.filePath("qmr.txt")), QByteArray("@0101@\r\n"));
    }

    void controlFrames()
    {
        const int port = FreePort();
        auto peer = StartPeer({"echo", QString::number(port)});
        QCOMPARE(ReadLine(*peer), QString("ready"));
        QCOMPARE(ConnectX(port, "127.0.0.2"), 0);
        QCOMPARE(SendX(1, "ZD_RECV@"), 0);
        QElapsedTimer timer;
        timer.start();
        QByteArray answer;
        // An empty answer means nothing has arrived yet; after 5 seconds the loop gives up and the
        // comparison below fails.
        while (answer.isEmpty() && timer.elapsed() < 5000) {
            answer = RecvX(1);
            QThread::msleep(2);
        }
        QCOMPARE(answer, QByteArray("echo:ZD_RECV@"));
        QVERIFY(peer->waitForFinished(5000));
        QCOMPARE(peer->exitCode(), 0);
        QCOMPARE(CloseCX(), 0);
    }

    // A fresh process has nothing to clean up; one ListenX is undone once.
    void cleanupOfTheSocketsService()
    {
        // Runs in a peer because earlier tests may already have used the library in this process.
        auto peer = StartPeer({"cleanup", QString::number(FreePort())});
        QCOMPARE(ReadToEnd(*peer), QStringList{"0 1 0"});
        QCOMPARE(peer->exitCode(), 0);
    }
};

PELLAM_TEST(tst_TwoProcesses)
#include "tst_TwoProcesses.moc"

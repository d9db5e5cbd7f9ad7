// The modem line over a simulated pair of modems: dial, answer, a file each
// way over ZMODEM, hang up and the other side's drop.
#include "SimulatedModems.h"
#include "TestRegistry.h"
#include "fun_ModemLine.h"

#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

namespace {
QByteArray Bytes(int size)
{
    QByteArray out(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        out[i] = char((i * 131 + 7) % 256);
    return out;
}

// What the line sent to the modem (the pseudo-terminal's master) until it
// holds text; empty after ms.
QByteArray ReadUntil(int master, const QByteArray &text, int ms = 5000)
{
    QByteArray got;
    QElapsedTimer timer;
    timer.start();
    while (!got.contains(text) && timer.elapsed() < ms) {
        QTest::qWait(10);
        char buffer[4096];
        for (ssize_t n; (n = ::read(master, buffer, sizeof buffer)) > 0;)
            got.append(buffer, n);
    }
    return got.contains(text) ? got : QByteArray();
}
} // namespace

class tst_ModemLine : public QObject
{
    Q_OBJECT

private slots:
    void dialSendAndHangUp()
    {
        TSimulatedModems modems;
        QVERIFY(modems.Ok());
        QTemporaryDir a, b;
        TModemLine caller(modems.Device(0), a.path());
        TModemLine answerer(modems.Device(1), b.path());
        QVERIFY(answerer.Open());
        answerer.Answer();
        QVERIFY(caller.Open());
        QSignalSpy callerUp(&caller, &TModemLine::Connected);
        QSignalSpy answererUp(&answerer, &TModemLine::Connected);
        caller.Dial("010-2");
        QTRY_COMPARE_WITH_TIMEOUT(callerUp.size(), 1, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(answererUp.size(), 1, 10000);

        // A file with every byte value, "+++" and a CONNECT in it each way.
        const QByteArray payload = Bytes(200000) + "+++\r\nNO CARRIER\r\n**\x18" "B0" + Bytes(100);
        QFile file(a.filePath("SendDataFile.Vrx"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(payload);
        file.close();
        QSignalSpy sent(&caller, &TModemLine::FileSent);
        QSignalSpy received(&answerer, &TModemLine::FileReceived);
        caller.SendFile(file.fileName());
        QTRY_COMPARE_WITH_TIMEOUT(received.size(), 1, 60000);
        QTRY_COMPARE_WITH_TIMEOUT(sent.size(), 1, 10000);
        QCOMPARE(received.first().first().toString(), QStringLiteral("SendDataFile.Vrx"));
        QFile got(b.filePath("SendDataFile.Vrx"));
        QVERIFY(got.open(QIODevice::ReadOnly));
        QCOMPARE(got.readAll(), payload);

        QFile back(b.filePath("Setup.Cfg"));
        QVERIFY(back.open(QIODevice::WriteOnly));
        back.write(QByteArray(451, 'x'));
        back.close();
        QSignalSpy receivedBack(&caller, &TModemLine::FileReceived);
        answerer.SendFile(back.fileName());
        QTRY_COMPARE_WITH_TIMEOUT(receivedBack.size(), 1, 60000);
        QCOMPARE(receivedBack.first().first().toString(), QStringLiteral("Setup.Cfg"));
        QTRY_COMPARE_WITH_TIMEOUT(QFileInfo(a.filePath("Setup.Cfg")).size(), qint64(451), 2000);

        QSignalSpy dropped(&answerer, &TModemLine::Disconnected);
        caller.Disconnect();
        QTRY_COMPARE_WITH_TIMEOUT(dropped.size(), 1, 10000);
    }

    // A caller that starts its sender the moment it is connected: its first
    // ZMODEM header can reach the answering line in the same read as the
    // modem's CONNECT. The line takes the file then (rz answers on the
    // line), not only at the sender's next try, seconds later.
    void senderRightAfterConnect()
    {
        int master = -1, slave = -1;
        char name[256] = {};
        QVERIFY(::openpty(&master, &slave, name, nullptr, nullptr) == 0);
        const auto closing = qScopeGuard([&] {
            ::close(master);
            ::close(slave);
        });
        termios t;
        ::tcgetattr(slave, &t);
        ::cfmakeraw(&t);
        ::tcsetattr(slave, TCSANOW, &t);
        ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);
        QTemporaryDir folder;
        TModemLine answerer(QString::fromLatin1(name), folder.path());
        QVERIFY(answerer.Open());
        answerer.Answer();
        QVERIFY(!ReadUntil(master, "ATZ\r").isEmpty());
        QVERIFY(::write(master, "\r\nOK\r\n\r\nRING\r\n", 14) == 14);
        QVERIFY(!ReadUntil(master, "ATA\r").isEmpty());
        QSignalSpy up(&answerer, &TModemLine::Connected);
        // CONNECT and the sender's ZRQINIT in one write.
        const QByteArray bytes = QByteArray("\r\nCONNECT 57600\r\nrz\r**\x18" "B00000000000000\r\x8a\x11");
        QVERIFY(::write(master, bytes.constData(), bytes.size()) == bytes.size());
        // rz's ZRINIT, with nothing more from the sender.
        QVERIFY(!ReadUntil(master, "**\x18" "B01").isEmpty());
        QCOMPARE(up.size(), 1);
    }
};

PELLAM_TEST(tst_ModemLine)
#include "tst_ModemLine.moc"

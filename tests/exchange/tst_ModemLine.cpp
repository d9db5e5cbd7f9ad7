// The modem line over a simulated pair of modems: dial, answer, a file each
// way over ZMODEM, hang up and the other side's drop.
#include "SimulatedModems.h"
#include "TestRegistry.h"
#include "fun_ModemLine.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {
QByteArray Bytes(int size)
{
    QByteArray out(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        out[i] = char((i * 131 + 7) % 256);
    return out;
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
};

PELLAM_TEST(tst_ModemLine)
#include "tst_ModemLine.moc"

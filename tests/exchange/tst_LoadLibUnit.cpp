// The program's binding of the transport library: loading it from the
// program's folder, answering -9 while it is missing, and the progress relay.
#include "FreePort.h"
#include "LoadLibUnit.h"
#include "TestRegistry.h"

#include <QTemporaryDir>
#include <QtTest>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

QByteArray Bytes(int size)
{
    QByteArray out(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        out[i] = char(i * 7 % 253);
    return out;
}

bool WriteFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// Polls RecvX until it hands over a text; empty after five seconds.
QByteArray Poll(int side)
{
    QElapsedTimer timer;
    timer.start();
    QByteArray text;
    while (text.isEmpty() && timer.elapsed() < 5000) {
        text = RecvX(side);
        QThread::msleep(2);
    }
    return text;
}

} // namespace

class tst_LoadLibUnit : public QObject
{
    Q_OBJECT

    // Stands in for the program's folder.
    QTemporaryDir programFolder_;

private slots:
    // First: once loaded, the library stays loaded.
    void withoutTheLibrary()
    {
        SetTcpLibraryFolder(programFolder_.path());
        TMessageWindow *window = TTcpProgressRelay::Instance().Window();
        QCOMPARE(RecvData(window, 6001, programFolder_.path()), kTcpLibraryMissing);
        QCOMPARE(CloseServer(), kTcpLibraryMissing);
        QCOMPARE(SendData(window, 6001, "127.0.0.1", "/nonexistent"), kTcpLibraryMissing);
        QCOMPARE(CloseClient(), kTcpLibraryMissing);
        QCOMPARE(ListenX(6311), kTcpLibraryMissing);
        QCOMPARE(ConnectX(6311, "127.0.0.1"), kTcpLibraryMissing);
        QCOMPARE(SendX(1, "FD_RECV@"), kTcpLibraryMissing);
        QCOMPARE(RecvX(0), QByteArray(""));
        QVERIFY(!RecvX(0).isNull());
        QCOMPARE(CloseSX(), kTcpLibraryMissing);
        QVERIFY(!IsTcpLibraryLoaded());

        // A file of that name that is no library is not loaded either.
        const QString path = programFolder_.filePath(kTcpLibrary);
        QVERIFY(WriteFile(path, "not a library"));
        QCOMPARE(ListenX(6311), kTcpLibraryMissing);
        QVERIFY(!IsTcpLibraryLoaded());

        // Once the library is there, the next call loads it.
        QVERIFY(QFile::remove(path));
        QVERIFY(QFile::copy(QStringLiteral(SORVAK_LIBRARY), path));
        QCOMPARE(ListenX(FreePort()), 0);
        QVERIFY(IsTcpLibraryLoaded());
        QCOMPARE(CloseSX(), 0);
    }

    // A transfer through the relay: the messages of both ends arrive as
    // signals on this thread, with their texts.
    void transferThroughTheRelay()
    {
        TTcpProgressRelay &relay = TTcpProgressRelay::Instance();
        QStringList sender, receiver;
        bool onThisThread = true;
        const auto connection = connect(
            &relay, &TTcpProgressRelay::Progress, this,
            [&](int code, qint64 value, const QString &text) {
                onThisThread = onThisThread && QThread::currentThread() == thread();
                const QString report =
                    QStringLiteral("%1 %2").arg(code).arg(text.isEmpty() ? QString::number(value)
                                                                         : text);
                QStringList &list = code >= 5 ? sender : receiver;
                if (code == 2 && !list.isEmpty() && list.last().startsWith("2 "))
                    list.last() = report;
                else
                    list << report;
            });
        QTemporaryDir from, to;
        const QString path = from.filePath("SendDataFile.Vrx");
        QVERIFY(WriteFile(path, Bytes(1500)));
        const int port = FreePort();
        QCOMPARE(RecvData(relay.Window(), port, to.path()), 0);
        QCOMPARE(SendData(relay.Window(), port, "127.0.0.2", path), 0);
        QTRY_VERIFY(sender.size() == 4 && receiver.size() == 4);
        disconnect(connection);
        QCOMPARE(sender, (QStringList{"5 1500", "6 1024", "6 1500", "7 文件发送成功"}));
        QCOMPARE(receiver, (QStringList{"4 127.0.0.1", "1 1500", "2 1500", "3 文件接收完毕"}));
        QVERIFY(onThisThread);
        QFile received(to.filePath("SendDataFile.Vrx"));
        QVERIFY(received.open(QIODevice::ReadOnly));
        QCOMPARE(received.readAll(), Bytes(1500));
        QCOMPARE(CloseServer(), 0);
        QCOMPARE(CloseClient(), 0);
    }

    void controlFrames()
    {
        const int port = FreePort();
        QCOMPARE(ListenX(port), 0);
        QCOMPARE(ConnectX(port, "127.0.0.2"), 0);
        QCOMPARE(SendX(1, "ZD_RECVTEST@"), 0);
        QCOMPARE(Poll(0), QByteArray("ZD_RECVTEST@"));
        QCOMPARE(SendX(0, "FD_SENDTEST@"), 0);
        QCOMPARE(Poll(1), QByteArray("FD_SENDTEST@"));
        QCOMPARE(SendX(2, "x"), -1);
        QCOMPARE(CloseSX(), 0);
        QCOMPARE(ConnectX(port, "127.0.0.1"), -2);
    }
};

PELLAM_TEST(tst_LoadLibUnit)
#include "tst_LoadLibUnit.moc"

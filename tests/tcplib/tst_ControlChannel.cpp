// The control channel through the library's exports, against raw sockets and
// against itself.
#include "SorvakTestKit.h"
#include "TestRegistry.h"

using namespace SorvakTestKit;

namespace {

QByteArray Frame(const QByteArray &text)
{
    return text + QByteArray(256 - text.size(), '\0');
}

// Polls RecvX until it hands over a text; empty after ms.
QByteArray Poll(int side, int ms = 5000)
{
    QElapsedTimer timer;
    timer.start();
    do {
        const char *text = RecvX(side);
        if (!text)
            return "<null>";
        if (*text)
            return text;
        QThread::msleep(2);
    } while (timer.elapsed() < ms);
    return QByteArray();
}

// Listens with ListenX and connects a raw peer to it.
TRawSocket RawPeerOfListener()
{
    const int port = FreePort();
    if (ListenX(port) != 0)
        return TRawSocket();
    return TRawSocket::Connect("127.0.0.1", port);
}

} // namespace

class tst_ControlChannel : public QObject
{
    Q_OBJECT

private slots:
    void cleanup()
    {
        qunsetenv(SORVAK_FIRST_FRAME_VARIABLE);
        CloseSX();
        CloseCX();
    }

    void nothingOpen()
    {
        for (int side : {0, 1, 2, -1}) {
            const char *text = RecvX(side);
            QVERIFY(text);
            QCOMPARE(QByteArray(text), QByteArray());
        }
        QCOMPARE(SendX(0, "x"), -1);
        QCOMPARE(SendX(1, "x"), -1);
        QCOMPARE(SendX(2, "x"), -1);
        for (int side : {0, 1, 2, -1})
            QCOMPARE(StateX(side), SORVAK_PEER_NONE);
        QCOMPARE(CloseSX(), 0);
        QCOMPARE(CloseCX(), 0);
    }

    // A text longer than a frame is cut to 255 bytes; the frame always ends
    // in a zero byte.
    void frameOnTheWire_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QByteArray>("frame");
        QByteArray long300;
        for (int i = 0; i < 300; ++i)
            long300.append(char('a' + i % 26));
        QTest::newRow("300 characters") << long300 << long300.left(255) + '\0';
        QTest::newRow("command") << QByteArray("FD_RECV@") << Frame("FD_RECV@");
        QTest::newRow("empty") << QByteArray() << Frame("");
    }
    void frameOnTheWire()
    {
        QFETCH(QByteArray, text);
        QFETCH(QByteArray, frame);
        const int port = FreePort();
        TRawSocket listener = TRawSocket::Listen("127.0.0.2", port);
        QCOMPARE(ConnectX(port, "127.0.0.2"), 0);
        TRawSocket peer = listener.Accept();
        QCOMPARE(SendX(1, text.constData()), 0);
        QCOMPARE(peer.Read(256), frame);
        QCOMPARE(peer.ReadFor(100), QByteArray());
    }

    // RecvX hands over one whole frame at a time and keeps the rest: two
    // frames sent together are both read, a frame that TCP split is not cut.
    void wholeFrames()
    {
        TRawSocket peer = RawPeerOfListener();
        QVERIFY(peer.IsOpen());
        QVERIFY(peer.Write(Frame("ZD_RECV@") + Frame("ZD_LOAD@")));
        QCOMPARE(Poll(0), QByteArray("ZD_RECV@"));
        QCOMPARE(Poll(0), QByteArray("ZD_LOAD@"));
        QCOMPARE(QByteArray(RecvX(0)), QByteArray());

        const QByteArray frame = Frame("FD_SEND@");
        QVERIFY(peer.Write(frame.left(100)));
        QTest::qWait(50);
        QCOMPARE(QByteArray(RecvX(0)), QByteArray());
        QVERIFY(peer.Write(frame.mid(100)));
        QCOMPARE(Poll(0), QByteArray("FD_SEND@"));

        // A frame without a zero byte still reads as a terminated text.
        QVERIFY(peer.Write(QByteArray(256, 'z')));
        QCOMPARE(Poll(0), QByteArray(256, 'z'));

        QCOMPARE(SendX(0, "ERROR@"), 0);
        QCOMPARE(peer.Read(256), Frame("ERROR@"));
    }

    // A peer that sends frames faster than they are read is dropped: the
    // library never holds more than a few frames of it.
    void floodedSideIsDropped()
    {
        TRawSocket peer = RawPeerOfListener();
        QVERIFY(peer.IsOpen());
        // The library takes the peer on a thread of its own, which a busy
        // machine may start late: until it has, there is no side to drop.
        QElapsedTimer timer;
        timer.start();
        while (SendX(0, "") != 0 && timer.elapsed() < 5000)
            QThread::msleep(2);
        QCOMPARE(SendX(0, ""), 0);
        QByteArray flood;
        for (int i = 0; i < 4096; ++i)
            flood += Frame("ZD_RECV@");
        ::send(peer.Fd(), flood.constData(), flood.size(), MSG_NOSIGNAL);
        timer.restart();
        while (SendX(0, "x") == 0 && timer.elapsed() < 5000)
            RecvX(0);
        QCOMPARE(SendX(0, "x"), -1);
        QCOMPARE(QByteArray(RecvX(0)), QByteArray());
        QCOMPARE(StateX(0), SORVAK_PEER_FLOODING);
        bool closed = false;
        peer.ReadToEnd(&closed);
        QVERIFY(closed);
    }

    // StateX tells whether a caller was accepted and, once every frame it
    // sent was handed over, that it ended its connection; until the next
    // ListenX takes the caller behind it. Frames with no command are frames.
    void endedCallerIsTold_data()
    {
        QTest::addColumn<QByteArray>("frame");
        QTest::newRow("zero bytes") << QByteArray(256, '\0');
        QTest::newRow("no @") << Frame("HELLO");
        QTest::newRow("@ alone") << Frame("@");
        QTest::newRow("command") << Frame("ZD_RECVTEST@");
    }
    void endedCallerIsTold()
    {
        const int port = FreePort();
        QCOMPARE(ListenX(port), 0);
        QCOMPARE(StateX(0), SORVAK_PEER_NONE);
        QFETCH(QByteArray, frame);
        {
            TRawSocket first = TRawSocket::Connect("127.0.0.1", port);
            QVERIFY(first.IsOpen());
            QTRY_COMPARE_WITH_TIMEOUT(StateX(0), SORVAK_PEER_CONNECTED, 5000);
            // Two frames and half of one, then the end of the connection.
            QVERIFY(first.Write(frame + Frame("LAST@") + frame.left(100)));
            QTest::qWait(50);
        }
        QCOMPARE(StateX(0), SORVAK_PEER_CONNECTED);
        QCOMPARE(QByteArray(RecvX(0)), QByteArray(frame.constData()));
        QCOMPARE(StateX(0), SORVAK_PEER_CONNECTED);
        QCOMPARE(Poll(0), QByteArray("LAST@"));
        QCOMPARE(StateX(0), SORVAK_PEER_ENDED);
        QCOMPARE(QByteArray(RecvX(0)), QByteArray());
        QCOMPARE(StateX(0), SORVAK_PEER_ENDED);
        QCOMPARE(SendX(0, "x"), -1);

        TRawSocket second = TRawSocket::Connect("127.0.0.1", port);
        QVERIFY(second.Write(Frame("second@")));
        QCOMPARE(Poll(0, 200), QByteArray());
        QCOMPARE(ListenX(port), 0);
        QCOMPARE(Poll(0), QByteArray("second@"));
        QCOMPARE(StateX(0), SORVAK_PEER_CONNECTED);
    }

    // The connecting side is told when the peer it called ends the connection.
    void endedCalleeIsTold()
    {
        const int port = FreePort();
        TRawSocket listener = TRawSocket::Listen("127.0.0.2", port);
        QCOMPARE(StateX(1), SORVAK_PEER_NONE);
        QCOMPARE(ConnectX(port, "127.0.0.2"), 0);
        QCOMPARE(StateX(1), SORVAK_PEER_CONNECTED);
        {
            TRawSocket peer = listener.Accept();
            QVERIFY(peer.Write(Frame("FD_SENDTEST@")));
        }
        QCOMPARE(Poll(1), QByteArray("FD_SENDTEST@"));
        QTRY_COMPARE_WITH_TIMEOUT(StateX(1), SORVAK_PEER_ENDED, 5000);
        QCOMPARE(SendX(1, "x"), -1);
        QCOMPARE(CloseCX(), 0);
        QCOMPARE(StateX(1), SORVAK_PEER_NONE);
    }

    // Both sides in one process, as a head office and a branch on two hosts.
    void bothSides()
    {
        const int port = FreePort();
        QCOMPARE(ListenX(port), 0);
        QCOMPARE(ConnectX(port, "127.0.0.2"), 0);
        QCOMPARE(SendX(1, "ZD_RECVTEST@"), 0);
        QCOMPARE(Poll(0), QByteArray("ZD_RECVTEST@"));
        QCOMPARE(SendX(0, "FD_SENDTEST@"), 0);
        QCOMPARE(Poll(1), QByteArray("FD_SENDTEST@"));

        // A second peer is not accepted while the first one is served.
        TRawSocket second = TRawSocket::Connect("127.0.0.1", port);
        QVERIFY(second.Write(Frame("second@")));
        QCOMPARE(Poll(0, 200), QByteArray());

        QCOMPARE(CloseCX(), 0);
        QCOMPARE(SendX(1, "x"), -1);
        QCOMPARE(CloseSX(), 0);
        QCOMPARE(SendX(0, "x"), -1);
        QVERIFY(!TRawSocket::Connect("127.0.0.1", port).IsOpen());
    }

    // A new ListenX replaces the earlier listening side and its peer.
    void listenAgain()
    {
        TRawSocket first = RawPeerOfListener();
        QVERIFY(first.IsOpen());
        QVERIFY(first.Write(Frame("old@")));
        QTest::qWait(50);
        const int port = FreePort();
        QCOMPARE(ListenX(port), 0);
        bool closed = false;
        first.ReadToEnd(&closed);
        QVERIFY(closed);
        TRawSocket second = TRawSocket::Connect("127.0.0.1", port);
        QVERIFY(second.Write(Frame("new@")));
        QCOMPARE(Poll(0), QByteArray("new@"));
    }

    // Listening again on the port once its peer was served keeps the
    // listening socket: a caller that waited meanwhile is taken next, with
    // what it sent while it waited.
    void listenAgainTakesTheWaitingCaller()
    {
        const int port = FreePort();
        QCOMPARE(ListenX(port), 0);
        TRawSocket first = TRawSocket::Connect("127.0.0.1", port);
        QVERIFY(first.Write(Frame("first@")));
        QCOMPARE(Poll(0), QByteArray("first@"));
        TRawSocket second = TRawSocket::Connect("127.0.0.1", port);
        QVERIFY(second.IsOpen());
        QVERIFY(second.Write(Frame("second@")));
        QCOMPARE(Poll(0, 200), QByteArray());
        QCOMPARE(ListenX(port), 0);
        bool closed = false;
        first.ReadToEnd(&closed);
        QVERIFY(closed);
        QCOMPARE(Poll(0), QByteArray("second@"));
        QCOMPARE(SendX(0, "ok@"), 0);
        QCOMPARE(second.Read(256), Frame("ok@"));
    }

    // A caller that connects and never speaks is dropped once its first
    // frame is overdue, StateX says so, and the next ListenX takes the
    // caller behind it: its frame, come before, is still handed over, and
    // once answered the caller is kept past the limit.
    void silentCallerGivesWay()
    {
        qputenv(SORVAK_FIRST_FRAME_VARIABLE, "300");
        const int port = FreePort();
        QCOMPARE(ListenX(port), 0);
        TRawSocket silent = TRawSocket::Connect("127.0.0.1", port);
        QVERIFY(silent.IsOpen());
        TRawSocket second = TRawSocket::Connect("127.0.0.1", port);
        QVERIFY(second.IsOpen());
        QVERIFY(second.Write(Frame("second@")));
        QTRY_COMPARE_WITH_TIMEOUT(StateX(0), SORVAK_PEER_SILENT, 5000);
        bool closed = false;
        silent.ReadToEnd(&closed);
        QVERIFY(closed);
        QCOMPARE(Poll(0, 200), QByteArray());
        QCOMPARE(StateX(0), SORVAK_PEER_SILENT);
        QCOMPARE(ListenX(port), 0);
        QCOMPARE(Poll(0), QByteArray("second@"));
        QCOMPARE(SendX(0, "ok@"), 0);
        QCOMPARE(second.Read(256), Frame("ok@"));

        QCOMPARE(Poll(0, 600), QByteArray());
        QCOMPARE(StateX(0), SORVAK_PEER_CONNECTED);
        QVERIFY(second.Write(Frame("more@")));
        QCOMPARE(Poll(0), QByteArray("more@"));
    }

    // What is left of a caller's first-frame wait counts from its own
    // connection and runs on once the caller was answered, past zero; a
    // side with no caller has none.
    void firstFrameLeftCountsFromConnection()
    {
        qputenv(SORVAK_FIRST_FRAME_VARIABLE, "2000");
        const int port = FreePort();
        QCOMPARE(ListenX(port), 0);
        QCOMPARE(FirstFrameLeftX(0), 0);
        TRawSocket caller = TRawSocket::Connect("127.0.0.1", port);
        QVERIFY(caller.IsOpen());
        QVERIFY(caller.Write(Frame("ZD_RECVTEST@")));
        QThread::msleep(500);
        QCOMPARE(Poll(0), QByteArray("ZD_RECVTEST@"));
        const int left = FirstFrameLeftX(0);
        QVERIFY2(left > 0 && left < 1600, qPrintable(QString::number(left)));
        QCOMPARE(SendX(0, "FD_SENDTEST@"), 0);
        QThread::msleep(2000);
        QCOMPARE(StateX(0), SORVAK_PEER_CONNECTED);
        QVERIFY2(FirstFrameLeftX(0) < 0, qPrintable(QString::number(FirstFrameLeftX(0))));
        QCOMPARE(FirstFrameLeftX(1), 0);
    }

    // Callers that wait are held in the order they came, each with its
    // first-frame wait from its own connection: two one behind the other
    // that stay silent, or whose frames side 0 reads and does not answer,
    // are both dropped within one wait, and the caller behind them is taken
    // then, its address told by PeerX.
    void silentCallersWaitTogether_data()
    {
        QTest::addColumn<QByteArray>("frame");
        QTest::newRow("silent") << QByteArray();
        QTest::newRow("a frame not answered") << Frame("HELLO@");
    }
    void silentCallersWaitTogether()
    {
        QFETCH(QByteArray, frame);
        qputenv(SORVAK_FIRST_FRAME_VARIABLE, "1500");
        const int port = FreePort();
        QCOMPARE(ListenX(port), 0);
        QElapsedTimer timer;
        timer.start();
        TRawSocket first = TRawSocket::Connect("127.0.0.1", port);
        QVERIFY(first.IsOpen());
        QVERIFY(frame.isEmpty() || first.Write(frame));
        QThread::msleep(300);
        TRawSocket second = TRawSocket::Connect("127.0.0.1", port);
        QVERIFY(second.IsOpen());
        QVERIFY(frame.isEmpty() || second.Write(frame));
        QThread::msleep(300);
        TRawSocket speaking(::socket(AF_INET, SOCK_STREAM, 0));
        const sockaddr_in from = Address("127.0.0.3", 0), to = Address("127.0.0.1", port);
        QCOMPARE(::bind(speaking.Fd(), reinterpret_cast<const sockaddr *>(&from), sizeof from), 0);
        QCOMPARE(::connect(speaking.Fd(), reinterpret_cast<const sockaddr *>(&to), sizeof to), 0);
        QVERIFY(speaking.Write(Frame("ZD_RECVTEST@")));
        QByteArray text;
        int silent = 0, unanswered = 0;
        while (text != "ZD_RECVTEST@" && timer.elapsed() < 10000) {
            if (StateX(0) == SORVAK_PEER_SILENT) {
                ++silent;
                QCOMPARE(ListenX(port), 0);
            }
            text = RecvX(0);
            unanswered += !text.isEmpty() && text != "ZD_RECVTEST@";
            QThread::msleep(2);
        }
        QCOMPARE(text, QByteArray("ZD_RECVTEST@"));
        QCOMPARE(silent, 2);
        QCOMPARE(unanswered, frame.isEmpty() ? 0 : 2);
        // One wait after the first silent caller came, not one for each.
        QVERIFY2(timer.elapsed() < 2500, qPrintable(QString::number(timer.elapsed())));
        QCOMPARE(QByteArray(PeerX(0)), QByteArray("127.0.0.3"));
    }

    void connectFailures_data()
    {
        QTest::addColumn<QByteArray>("host");
        QTest::newRow("nobody listening") << QByteArray("127.0.0.2");
        QTest::newRow("unknown host") << QByteArray("no.such.host.invalid");
    }
    void connectFailures()
    {
        QFETCH(QByteArray, host);
        QCOMPARE(ConnectX(FreePort(), host.constData()), -2);
        QCOMPARE(SendX(1, "x"), -1);
    }

    // The tests' ports: one that FreePort gave this process is no other
    // process's choice (their check is this bind without address reuse),
    // before, while and after the library listens on it.
    void testPortStaysReserved()
    {
        const int port = FreePort();
        QVERIFY(port > 0);
        QVERIFY(!ReservePort(port));
        QCOMPARE(ListenX(port), 0);
        QVERIFY(!ReservePort(port));
        QCOMPARE(CloseSX(), 0);
        QVERIFY(!ReservePort(port));
        QCOMPARE(ListenX(port), 0);
        QCOMPARE(CloseSX(), 0);
    }

    void listenFailures()
    {
        // A port another socket listens on (with address reuse, as the
        // port FreePort keeps bound asks).
        const int port = FreePort();
        TRawSocket other(::socket(AF_INET, SOCK_STREAM, 0));
        const int on = 1;
        ::setsockopt(other.Fd(), SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        const sockaddr_in a = Address("0.0.0.0", port);
        QCOMPARE(::bind(other.Fd(), reinterpret_cast<const sockaddr *>(&a), sizeof a), 0);
        QCOMPARE(::listen(other.Fd(), 1), 0);
        QCOMPARE(ListenX(port), -2);
        QCOMPARE(SendX(0, "x"), -1);
    }
};

PELLAM_TEST(tst_ControlChannel)
#include "tst_ControlChannel.moc"

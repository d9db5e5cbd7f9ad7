// The file channel through the library's exports: a sender and a receiver of
// the library talking to each other, and each of them talking to a raw socket
// that checks the bytes on the wire.
#include "SorvakTestKit.h"
#include "TestRegistry.h"

#include <QDir>
#include <QTemporaryDir>

#include <optional>
#include <sys/stat.h>
#include <sys/statvfs.h>

using namespace SorvakTestKit;

namespace {

const QByteArray kToken = "QWERTY";

QByteArray Path(const QString &path)
{
    return QFile::encodeName(path);
}

QStringList Files(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::System | QDir::Hidden);
}

} // namespace

class tst_FileChannel : public QObject
{
    Q_OBJECT

    TProgressLog sender_;
    TProgressLog receiver_;

    // A receiver of the library with the test token, and a raw sender that
    // connected and had its hello accepted.
    TRawSocket GreetedSender(const QString &folder, const QByteArray &maxFileBytes = QByteArray())
    {
        TEnvironment token(SORVAK_TOKEN_VARIABLE, kToken);
        std::optional<TEnvironment> limit;
        if (!maxFileBytes.isEmpty())
            limit.emplace(SORVAK_MAX_FILE_VARIABLE, maxFileBytes);
        const int port = FreePort();
        if (RecvData(receiver_.Window(), port, Path(folder)) != 0)
            return TRawSocket();
        TRawSocket peer = TRawSocket::Connect("127.0.0.1", port);
        peer.Write(Hello(kToken));
        if (peer.Read(8) != "SC@1@!1!")
            return TRawSocket();
        return peer;
    }

private slots:
    void init()
    {
        CloseServer();
        CloseClient();
        sender_.Clear();
        receiver_.Clear();
    }
    void cleanup()
    {
        CloseServer();
        CloseClient();
    }

    void transfer_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<QString>("host");
        QTest::newRow("1500 bytes") << 1500 << "127.0.0.1";
        QTest::newRow("empty file") << 0 << "127.0.0.1";
        QTest::newRow("one whole piece") << 1024 << "127.0.0.2";
        QTest::newRow("three whole pieces") << 3072 << "127.0.0.2";
        QTest::newRow("host by name") << 2000 << "localhost";
        QTest::newRow("300 KB") << 300000 << "127.0.0.2";
    }
    void transfer()
    {
        QFETCH(int, size);
        QFETCH(QString, host);
        QTemporaryDir from, to;
        const QString path = from.filePath("SendDataFile.Vrx");
        QVERIFY(WriteFile(path, Bytes(size)));
        const int port = FreePort();
        QCOMPARE(RecvData(receiver_.Window(), port, Path(to.path())), 0);
        QCOMPARE(SendData(sender_.Window(), port, host.toLatin1(), Path(path)), 0);
        QVERIFY(sender_.WaitFor(7));
        QVERIFY(receiver_.WaitFor(3));
        QCOMPARE(sender_.Reports(), SenderReports(size));
        QStringList expected{"4 127.0.0.1", QStringLiteral("1 %1").arg(size)};
        if (size > 0)
            expected << QStringLiteral("2 %1").arg(size);
        expected << "3 文件接收完毕";
        QCOMPARE(receiver_.Squeezed(), expected);
        QCOMPARE(ReadFile(to.filePath("SendDataFile.Vrx")), Bytes(size));
    }

    // The sender as a raw receiver sees it: the hello, the announce, the
    // file's bytes; a reply without a command number is not the completion.
    void senderOnTheWire_data()
    {
        QTest::addColumn<QByteArray>("garbled");
        QTest::newRow("no separator") << QByteArray("garbage");
        QTest::newRow("empty command") << QByteArray("SC@@");
        QTest::newRow("command not a number") << QByteArray("SC@x@");
    }
    void senderOnTheWire()
    {
        QFETCH(QByteArray, garbled);
        QTemporaryDir from;
        const QString path = from.filePath("a.bin");
        QVERIFY(WriteFile(path, Bytes(1500)));
        const int port = FreePort();
        TRawSocket listener = TRawSocket::Listen("127.0.0.2", port);
        QVERIFY(listener.IsOpen());
        QCOMPARE(SendData(sender_.Window(), port, "127.0.0.2", Path(path)), 0);
        TRawSocket peer = listener.Accept();
        QVERIFY(peer.IsOpen());

        const QByteArray hello = peer.Read(56);
        QCOMPARE(hello.left(50), QByteArray("CS@0@") + QByteArray(45, ' '));
        QCOMPARE(hello.size(), 56);
        for (char c : hello.mid(50))
            QVERIFY2(QChar(c).isLetter() && uchar(c) < 128, hello.constData());
        QCOMPARE(peer.ReadFor(100), QByteArray());

        QVERIFY(peer.Write("SC@1@!1!"));
        const QByteArray announce = "CS@2@#a.bin#%1500%";
        QCOMPARE(peer.Read(announce.size()), announce);
        QCOMPARE(peer.ReadFor(100), QByteArray());
        QVERIFY(peer.Write("SC@3@"));
        QCOMPARE(peer.Read(1500), Bytes(1500));

        QVERIFY(peer.Write(garbled));
        QCOMPARE(peer.ReadFor(200), QByteArray());
        QVERIFY(!sender_.Has(7));
        QVERIFY(peer.Write("SC@4@"));
        QVERIFY(sender_.WaitFor(7));
        QCOMPARE(sender_.Reports(), SenderReports(1500));
        bool closed = false;
        QCOMPARE(peer.ReadToEnd(&closed), QByteArray());
        QVERIFY(closed);
    }

    void senderFailures_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<bool>("fileExists");
        QTest::addColumn<QString>("report");
        QTest::newRow("token refused") << QByteArray("SC@1@!0!") << true << "8 校验没通过";
        QTest::newRow("file missing") << QByteArray("SC@1@!1!") << false << "8 文件不存在";
        QTest::newRow("silent peer") << QByteArray() << true << "8 超时，对方没有应答";
    }
    // Every failure is one report, no announce, and the connection closed.
    void senderFailures()
    {
        QFETCH(QByteArray, answer);
        QFETCH(bool, fileExists);
        QFETCH(QString, report);
        // The silent peer's wait is shortened; the library waits 10 s unless told.
        TEnvironment wait(SORVAK_HELLO_WAIT_VARIABLE, "300");
        QTemporaryDir from;
        const QString path = from.filePath("a.bin");
        if (fileExists)
            QVERIFY(WriteFile(path, Bytes(10)));
        const int port = FreePort();
        TRawSocket listener = TRawSocket::Listen("127.0.0.1", port);
        QElapsedTimer timer;
        timer.start();
        QCOMPARE(SendData(sender_.Window(), port, "127.0.0.1", Path(path)), 0);
        TRawSocket peer = listener.Accept();
        QCOMPARE(peer.Read(56).size(), 56);
        if (!answer.isEmpty())
            QVERIFY(peer.Write(answer));
        bool closed = false;
        QCOMPARE(peer.ReadToEnd(&closed), QByteArray());
        QVERIFY(closed);
        QVERIFY(sender_.WaitFor(8));
        QCOMPARE(sender_.Reports(), QStringList{report});
        if (answer.isEmpty())
            QVERIFY2(timer.elapsed() >= 300, qPrintable(QString::number(timer.elapsed())));
    }

    // The receiver answers the hello by its token; a hello that TCP split is
    // read whole.
    void helloAnswer_data()
    {
        QTest::addColumn<QByteArray>("hello");
        QTest::addColumn<int>("split");
        QTest::addColumn<QByteArray>("answer");
        QTest::newRow("right token") << Hello(kToken) << 0 << QByteArray("SC@1@!1!");
        QTest::newRow("wrong token") << Hello("QWERTZ") << 0 << QByteArray("SC@1@!0!");
        QTest::newRow("token and more") << Hello(kToken + "X") << 0 << QByteArray("SC@1@!0!");
        QTest::newRow("short token") << Hello("QWERT") << 0 << QByteArray("SC@1@!0!");
        QTest::newRow("split in the header") << Hello(kToken) << 30 << QByteArray("SC@1@!1!");
        QTest::newRow("split before the number") << Hello(kToken) << 3 << QByteArray("SC@1@!1!");
        QTest::newRow("split in the token") << Hello(kToken) << 53 << QByteArray("SC@1@!1!");
    }
    void helloAnswer()
    {
        QFETCH(QByteArray, hello);
        QFETCH(int, split);
        QFETCH(QByteArray, answer);
        TEnvironment token(SORVAK_TOKEN_VARIABLE, kToken);
        // How long the rest of a short hello is waited for: a short one is
        // answered after it; a split one must not be, however late the test
        // thread gets to send the rest on a busy machine.
        TEnvironment wait(SORVAK_HELLO_WAIT_VARIABLE, split ? "10000" : "500");
        QTemporaryDir to;
        const int port = FreePort();
        QCOMPARE(RecvData(receiver_.Window(), port, Path(to.path())), 0);
        TRawSocket peer = TRawSocket::Connect("127.0.0.1", port);
        QVERIFY(peer.IsOpen());
        if (split) {
            QVERIFY(peer.Write(hello.left(split)));
            QTest::qWait(150);
            QVERIFY(peer.Write(hello.mid(split)));
        } else {
            QVERIFY(peer.Write(hello));
        }
        QCOMPARE(peer.Read(answer.size()), answer);
        QCOMPARE(peer.ReadFor(100), QByteArray());
        QCOMPARE(receiver_.Reports(), QStringList{"4 127.0.0.1"});
    }

    // Announced names keep their last component only; names that are no file
    // name get no answer and write nothing.
    void announce_data()
    {
        QTest::addColumn<QByteArray>("announce");
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("size");
        QTest::newRow("plain") << QByteArray("CS@2@#a.txt#%10%") << "a.txt" << 10;
        QTest::newRow("parent steps") << QByteArray("CS@2@#..\\..\\evil.txt#%10%") << "evil.txt"
                                      << 10;
        QTest::newRow("absolute path") << QByteArray("CS@2@#/tmp/b.txt#%10%") << "b.txt" << 10;
        QTest::newRow("drive") << QByteArray("CS@2@#c:c.txt#%10%") << "c.txt" << 10;
        QTest::newRow("no size") << QByteArray("CS@2@#d.txt#") << "d.txt" << 1024;
        QTest::newRow("size not a number") << QByteArray("CS@2@#d.txt#%x%") << "d.txt" << 1024;
        QTest::newRow("zero size") << QByteArray("CS@2@#e.txt#%0%") << "e.txt" << 0;
        QTest::newRow("empty name") << QByteArray("CS@2@##%10%") << "" << 0;
        QTest::newRow("empty last part") << QByteArray("CS@2@#sub\\#%10%") << "" << 0;
        QTest::newRow("parent") << QByteArray("CS@2@#..#%10%") << "" << 0;
        QTest::newRow("current") << QByteArray("CS@2@#sub/.#%10%") << "" << 0;
    }
    void announce()
    {
        QFETCH(QByteArray, announce);
        QFETCH(QString, file);
        QFETCH(int, size);
        QTemporaryDir to;
        TRawSocket peer = GreetedSender(to.path());
        QVERIFY(peer.IsOpen());
        QVERIFY(peer.Write(announce));
        if (file.isEmpty()) {
            QCOMPARE(peer.ReadFor(200), QByteArray());
            QCOMPARE(Files(to.path()), QStringList());
            QCOMPARE(receiver_.Reports(), QStringList{"4 127.0.0.1"});
            return;
        }
        if (size > 0) {
            QCOMPARE(peer.Read(5), QByteArray("SC@3@"));
            QVERIFY(peer.Write(Bytes(size)));
        }
        QCOMPARE(peer.Read(5), QByteArray("SC@4@"));
        QVERIFY(receiver_.WaitFor(3));
        QCOMPARE(Files(to.path()), QStringList{file});
        QCOMPARE(ReadFile(to.filePath(file)), Bytes(size));
    }

    // A size the receiver cannot hold is refused before a byte is written,
    // and the peer is cut off: above the set limit, above the default limit,
    // more than the disk has free, or negative.
    void announceAboveLimit_data()
    {
        QTest::addColumn<QByteArray>("limit");
        QTest::addColumn<QByteArray>("size");
        QTest::addColumn<bool>("taken");
        QTest::newRow("at the set limit") << QByteArray("3000") << QByteArray("3000") << true;
        QTest::newRow("above the set limit") << QByteArray("3000") << QByteArray("3001") << false;
        QTest::newRow("a terabyte") << QByteArray() << QByteArray("999999999999") << false;
        QTest::newRow("above the default limit")
            << QByteArray() << QByteArray::number(256 * 1024 * 1024 + 1) << false;
        QTest::newRow("more than the disk has") << QByteArray("999999999999999999")
                                                << QByteArray("free") << false;
        QTest::newRow("negative") << QByteArray() << QByteArray("-5") << false;
    }
    void announceAboveLimit()
    {
        QFETCH(QByteArray, limit);
        QFETCH(QByteArray, size);
        QFETCH(bool, taken);
        QTemporaryDir to;
        if (size == "free") {
            struct statvfs info;
            QCOMPARE(::statvfs(QFile::encodeName(to.path()).constData(), &info), 0);
            size = QByteArray::number(qint64(info.f_bavail) * qint64(info.f_frsize) + 1);
        }
        TRawSocket peer = GreetedSender(to.path(), limit);
        QVERIFY(peer.IsOpen());
        QVERIFY(peer.Write("CS@2@#big.Vrx#%" + size + "%"));
        if (taken) {
            QCOMPARE(peer.Read(5), QByteArray("SC@3@"));
            QVERIFY(peer.Write(Bytes(size.toInt())));
            QCOMPARE(peer.Read(5), QByteArray("SC@4@"));
            QVERIFY(receiver_.WaitFor(3));
            QCOMPARE(ReadFile(to.filePath("big.Vrx")), Bytes(size.toInt()));
            return;
        }
        bool closed = false;
        QCOMPARE(peer.ReadToEnd(&closed), QByteArray());
        QVERIFY(closed);
        QCOMPARE(Files(to.path()), QStringList());
        QCOMPARE(receiver_.Reports(),
                 (QStringList{"4 127.0.0.1", "9 文件超过接收上限或磁盘空间不足，拒绝接收"}));
    }

    // A receive for the one file a step takes refuses another name, or a
    // size above the step's, at the announce: the sender is never told to
    // go on, and nothing is written, however much it sends.
    void namedReceiveRefusesAtTheAnnounce_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<int>("size");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("the step's file") << QByteArray("qmr.txt") << 64 << QString();
        QTest::newRow("another name") << QByteArray("Other.Vrx") << 64
                                      << QStringLiteral("9 对方发送的文件不是qmr.txt，拒绝接收");
        QTest::newRow("one byte too many")
            << QByteArray("qmr.txt") << 65 << QStringLiteral("9 对方发送的文件太大（65字节，qmr.txt最多64字节），拒绝接收");
    }
    void namedReceiveRefusesAtTheAnnounce()
    {
        QFETCH(QByteArray, name);
        QFETCH(int, size);
        QFETCH(QString, refusal);
        QTemporaryDir to;
        TEnvironment token(SORVAK_TOKEN_VARIABLE, kToken);
        const int port = FreePort();
        QCOMPARE(RecvNamedData(receiver_.Window(), port, Path(to.path()), "qmr.txt", 64), 0);
        TRawSocket peer = TRawSocket::Connect("127.0.0.1", port);
        QVERIFY(peer.Write(Hello(kToken)));
        QCOMPARE(peer.Read(8), QByteArray("SC@1@!1!"));
        // The data follows the announce at once, as a hostile sender would.
        QVERIFY(peer.Write("CS@2@#" + name + "#%" + QByteArray::number(size) + "%"));
        peer.Write(Bytes(size));
        if (refusal.isEmpty()) {
            QCOMPARE(peer.Read(10), QByteArray("SC@3@SC@4@"));
            QVERIFY(receiver_.WaitFor(3));
            QCOMPARE(ReadFile(to.filePath("qmr.txt")), Bytes(size));
            return;
        }
        bool closed = false;
        QCOMPARE(peer.ReadToEnd(&closed), QByteArray());
        QVERIFY(closed);
        QCOMPARE(Files(to.path()), QStringList());
        QCOMPARE(receiver_.Reports(), (QStringList{"4 127.0.0.1", refusal}));
    }

    // A file that stops coming is no file: a receive stopped part-way keeps
    // nothing of it. A received file is private to its owner.
    void partFileIsRemoved()
    {
        QTemporaryDir to;
        TRawSocket peer = GreetedSender(to.path());
        QVERIFY(peer.Write("CS@2@#part.Vrx#%5000%"));
        QCOMPARE(peer.Read(5), QByteArray("SC@3@"));
        QVERIFY(peer.Write(Bytes(2000)));
        QVERIFY(receiver_.WaitFor(2));
        QCOMPARE(Files(to.path()), QStringList{"part.Vrx"});
        QCOMPARE(QFileInfo(to.filePath("part.Vrx")).permissions(),
                 QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);
        QCOMPARE(CloseServer(), 0);
        QElapsedTimer timer;
        timer.start();
        while (!Files(to.path()).isEmpty() && timer.elapsed() < 5000)
            QThread::msleep(5);
        QCOMPARE(Files(to.path()), QStringList());
        QVERIFY(!receiver_.Has(3));
    }

    // Only a peer whose hello was accepted may announce a file.
    void announceWithoutAcceptedHello()
    {
        TEnvironment token(SORVAK_TOKEN_VARIABLE, kToken);
        QTemporaryDir to;
        const int port = FreePort();
        QCOMPARE(RecvData(receiver_.Window(), port, Path(to.path())), 0);
        TRawSocket peer = TRawSocket::Connect("127.0.0.1", port);
        QVERIFY(peer.Write("CS@2@#a.txt#%10%"));
        QCOMPARE(peer.ReadFor(200), QByteArray());
        QVERIFY(peer.Write(Hello("QWERTZ")));
        QCOMPARE(peer.Read(8), QByteArray("SC@1@!0!"));
        QVERIFY(peer.Write("CS@2@#a.txt#%10%"));
        QCOMPARE(peer.ReadFor(200), QByteArray());
        QCOMPARE(Files(to.path()), QStringList());
    }

    // A received file replaces what had its name, and a link in its place is
    // removed, never written through.
    void receivedFileReplacesOldOne()
    {
        QTemporaryDir to, outside;
        QVERIFY(WriteFile(to.filePath("a.txt"), Bytes(5000, 1)));
        QVERIFY(WriteFile(outside.filePath("target"), "keep"));
        QVERIFY(QFile::link(outside.filePath("target"), to.filePath("b.txt")));
        for (const QString name : {"a.txt", "b.txt"}) {
            receiver_.Clear();
            TRawSocket peer = GreetedSender(to.path());
            QVERIFY(peer.Write("CS@2@#" + name.toLatin1() + "#%10%"));
            QCOMPARE(peer.Read(5), QByteArray("SC@3@"));
            QVERIFY(peer.Write(Bytes(10)));
            QCOMPARE(peer.Read(5), QByteArray("SC@4@"));
            QVERIFY(receiver_.WaitFor(3));
            QCOMPARE(ReadFile(to.filePath(name)), Bytes(10));
            QVERIFY(!QFileInfo(to.filePath(name)).isSymLink());
        }
        QCOMPARE(ReadFile(outside.filePath("target")), QByteArray("keep"));
    }

    void recvDataTwiceOnOnePort()
    {
        QTemporaryDir from, to;
        const QString path = from.filePath("x.bin");
        QVERIFY(WriteFile(path, Bytes(3000)));
        const int port = FreePort();
        QCOMPARE(RecvData(receiver_.Window(), port, Path(to.path())), 0);
        QCOMPARE(RecvData(receiver_.Window(), port, Path(to.path())), 0);
        QCOMPARE(SendData(sender_.Window(), port, "127.0.0.1", Path(path)), 0);
        QVERIFY(sender_.WaitFor(7));
        QVERIFY(receiver_.WaitFor(3));
        QCOMPARE(ReadFile(to.filePath("x.bin")), Bytes(3000));
    }

    // CloseServer stops listening at once and ends a receive under way.
    void closeServer()
    {
        QTemporaryDir to;
        const int port = FreePort();
        QCOMPARE(RecvData(receiver_.Window(), port, Path(to.path())), 0);
        QCOMPARE(CloseServer(), 0);
        QVERIFY(!TRawSocket::Connect("127.0.0.1", port).IsOpen());

        TRawSocket peer = GreetedSender(to.path());
        QVERIFY(peer.IsOpen());
        QCOMPARE(CloseServer(), 0);
        bool closed = false;
        peer.ReadToEnd(&closed);
        QVERIFY(closed);
        QCOMPARE(CloseServer(), 0);
    }

    // A peer that floods the receiver with bytes that make no command is
    // dropped, whether it said hello or not; nothing is written.
    void floodedReceiverDropsPeer_data()
    {
        QTest::addColumn<bool>("greeted");
        QTest::addColumn<QByteArray>("flood");
        QTest::newRow("before the hello") << false << QByteArray(256 * 1024, 'x');
        QTest::newRow("after the hello") << true << QByteArray(256 * 1024, 'x');
        QTest::newRow("a never ending command") << true << "CS@2@#a" + QByteArray(256 * 1024, 'y');
    }
    void floodedReceiverDropsPeer()
    {
        QFETCH(bool, greeted);
        QFETCH(QByteArray, flood);
        TEnvironment token(SORVAK_TOKEN_VARIABLE, kToken);
        QTemporaryDir to;
        TRawSocket peer;
        if (greeted) {
            peer = GreetedSender(to.path());
        } else {
            const int port = FreePort();
            QCOMPARE(RecvData(receiver_.Window(), port, Path(to.path())), 0);
            peer = TRawSocket::Connect("127.0.0.1", port);
        }
        QVERIFY(peer.IsOpen());
        // The receiver may close before it has read all of it.
        ::send(peer.Fd(), flood.constData(), flood.size(), MSG_NOSIGNAL);
        bool closed = false;
        peer.ReadToEnd(&closed);
        QVERIFY(closed);
        QCOMPARE(Files(to.path()), QStringList());
        QCOMPARE(receiver_.Reports(), QStringList{"4 127.0.0.1"});
    }

    // The announce must close its size field inside the header. A sender
    // refuses a name that does not fit before it connects; the receiver
    // refuses an announce that ran past the header, so it never takes a cut
    // size for the file's and reports success for part of it.
    void nameThatDoesNotFit_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("result");
        QTest::newRow("fits exactly") << QString(38, 'a') << 1500 << 0;
        QTest::newRow("one too long") << QString(39, 'a') << 1500 << -6;
        QTest::newRow("long size") << QString(37, 'a') << 123456 << -6;
        QTest::newRow("separator in name") << "a#b.txt" << 10 << -6;
        QTest::newRow("percent in name") << "a%b.txt" << 10 << -6;
    }
    void nameThatDoesNotFit()
    {
        QFETCH(QString, name);
        QFETCH(int, size);
        QFETCH(int, result);
        // The send that fits is ended by the test below; its report must come
        // within this row, not in the next one's.
        TEnvironment wait(SORVAK_HELLO_WAIT_VARIABLE, "2000");
        QTemporaryDir from, to;
        const QString path = from.filePath(name);
        QVERIFY(WriteFile(path, Bytes(size)));
        const int port = FreePort();
        TRawSocket listener = TRawSocket::Listen("127.0.0.1", port);
        QCOMPARE(SendData(sender_.Window(), port, "127.0.0.1", Path(path)), result);
        if (result != 0) {
            QVERIFY(!listener.Accept(200).IsOpen());
            QCOMPARE(sender_.Reports(), QStringList());
            return;
        }
        TRawSocket peer = listener.Accept();
        QCOMPARE(peer.Read(56).size(), 56);
        QVERIFY(peer.Write("SC@1@!1!"));
        const QByteArray announce = "CS@2@#" + name.toLatin1() + "#%" + QByteArray::number(size) + "%";
        QCOMPARE(announce.size(), 51);
        QCOMPARE(peer.Read(announce.size()), announce);
        peer = TRawSocket();
        QVERIFY(sender_.WaitFor(8, 5000));
    }
    void receiverRefusesOverlongAnnounce()
    {
        QTemporaryDir to;
        TRawSocket peer = GreetedSender(to.path());
        QVERIFY(peer.IsOpen());
        QVERIFY(peer.Write("CS@2@#" + QByteArray(40, 'n') + "#%123456%"));
        QCOMPARE(peer.ReadFor(200), QByteArray());
        QVERIFY(peer.Write(Bytes(2048)));
        QCOMPARE(peer.ReadFor(200), QByteArray());
        QCOMPARE(Files(to.path()), QStringList());
        QVERIFY(!receiver_.Has(3));
    }

    // A sender waits for every answer after the hello's as long as for the
    // hello's: a refused announce, a receiver that goes quiet after the data
    // and one that goes away end the send with code 8.
    void senderWaitsBounded_data()
    {
        QTest::addColumn<QByteArray>("step");
        QTest::newRow("announce refused") << QByteArray("announce");
        QTest::newRow("no completion") << QByteArray("data");
        QTest::newRow("receiver gone") << QByteArray("close");
    }
    void senderWaitsBounded()
    {
        QFETCH(QByteArray, step);
        // Where the test answers the announce, the wait must outlast a test
        // thread that a busy machine holds back.
        TEnvironment wait(SORVAK_HELLO_WAIT_VARIABLE, step == "data" ? "2000" : "300");
        QTemporaryDir from;
        const QString path = from.filePath("a.bin");
        QVERIFY(WriteFile(path, Bytes(1500)));
        const int port = FreePort();
        TRawSocket listener = TRawSocket::Listen("127.0.0.1", port);
        QCOMPARE(SendData(sender_.Window(), port, "127.0.0.1", Path(path)), 0);
        TRawSocket peer = listener.Accept();
        QCOMPARE(peer.Read(56).size(), 56);
        QVERIFY(peer.Write("SC@1@!1!"));
        QCOMPARE(peer.Read(18), QByteArray("CS@2@#a.bin#%1500%"));
        if (step == "data") {
            QVERIFY(peer.Write("SC@3@"));
            QCOMPARE(peer.Read(1500), Bytes(1500));
        }
        if (step == "close")
            peer = TRawSocket();
        QVERIFY(sender_.WaitFor(8, 5000));
        QCOMPARE(sender_.Reports().last(), QStringLiteral("8 超时，对方没有应答"));
        QVERIFY(!sender_.Has(7));
    }

    void sendDataFailures_data()
    {
        QTest::addColumn<QByteArray>("host");
        QTest::newRow("unknown host") << QByteArray("no.such.host.invalid");
        QTest::newRow("empty host") << QByteArray("");
        QTest::newRow("nobody listening") << QByteArray("127.0.0.2");
    }
    void sendDataFailures()
    {
        QFETCH(QByteArray, host);
        QCOMPARE(SendData(sender_.Window(), FreePort(), host.constData(), "/nonexistent"), -2);
        QCOMPARE(CloseClient(), 0);
        QTest::qWait(50);
        QCOMPARE(sender_.Reports(), QStringList());
    }
};

PELLAM_TEST(tst_FileChannel)
#include "tst_FileChannel.moc"

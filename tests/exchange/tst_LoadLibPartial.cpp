// The binding with a library that lacks exports: those answer as if the
// library were missing, the one it has answers for itself.
#include "LoadLibUnit.h"
#include "TestRegistry.h"

#include <QtTest>

class tst_LoadLibPartial : public QObject
{
    Q_OBJECT

private slots:
    void missingExports()
    {
        SetTcpLibraryFolder(QStringLiteral(SORVAK_PARTIAL_DIR));
        QCOMPARE(ListenX(6311), 42);
        QVERIFY(IsTcpLibraryLoaded());
        QCOMPARE(ConnectX(6311, "127.0.0.1"), kTcpLibraryMissing);
        QCOMPARE(SendX(1, "FD_RECV@"), kTcpLibraryMissing);
        QCOMPARE(RecvX(0), QByteArray(""));
        QVERIFY(!RecvX(0).isNull());
        QCOMPARE(StateX(0), kTcpLibraryMissing);
        QCOMPARE(CloseSX(), kTcpLibraryMissing);
        QCOMPARE(RecvData(nullptr, 6001, "/tmp"), kTcpLibraryMissing);
    }
};

PELLAM_TEST(tst_LoadLibPartial)
#include "tst_LoadLibPartial.moc"

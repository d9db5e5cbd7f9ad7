/*
 * Checks the GB18030 conversion both ways, with the byte count taken separately: characters of
 * one, two and four bytes, then a mixed text there and back, then broken input, where a question
 * mark takes the place of what cannot be read.
 */
#include "TestRegistry.h"

#include "GbText.h"

#include <QtTest>

class tst_GbText : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void byteLength_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("bytes");
        QTest::newRow("empty") << QString() << 0;
        QTest::newRow("ascii") << "abc 12" << 6;
        QTest::newRow("chinese") << "仓库" << 4;
        QTest::newRow("mixed") << "A仓" << 3;
        QTest::newRow("euro sign") << "€" << 2;
        QTest::newRow("outside the basic plane") << "😀" << 4;
    }
    void byteLength()
    {
        QFETCH(QString, text);
        QFETCH(int, bytes);
        QCOMPARE(GbByteLength(text), bytes);
    }

    void roundTrip()
    {
        const QString text = QStringLiteral("仓库A·😀");
        const QByteArray gb = ToGb18030(text);
        // The literal is split before A because a hex escape takes in every hex digit after it, so
        // \xE2A would be one escape.
        QCOMPARE(gb.left(5), QByteArray("\xB2\xD6\xBF\xE2"
                                        "A"));
        QCOMPARE(FromGb18030(gb), text);
        // A byte that starts no character, and a character cut off at the end.
        QCOMPARE(FromGb18030(QByteArray("\xFF"
                                        "A")),
                 QStringLiteral("?A"));
        QCOMPARE(FromGb18030(QByteArray("A\xB2")), QStringLiteral("A?"));
    }
};

PELLAM_TEST(tst_GbText)
#include "tst_GbText.moc"

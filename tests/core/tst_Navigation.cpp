/*
 * Checks the table of navigation commands against the main menu's table, then the picture that
 * draws those commands as boxes. A click goes from a point to a box and leaves as the FSCommand
 * signal carrying the number as text. Each picture test builds its own widget, so the tests can
 * run in any order.
 */
#include "TestRegistry.h"

#include "fun_MainCommands.h"
#include "fun_Navigation.h"
#include "fun_Public.h"
#include "gui_NavigationPicture.h"

#include <QtTest>

class tst_Navigation : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void commandsOpenWhatTheMenuOpens()
    {
        QList<int> numbers;
        for (const TNavCommandDef &n : NavigationCommands()) {
            numbers << n.number;
            // Exit has its number recorded but is not compared by launcher.
            if (n.number == kNavExit)
                continue;
            // The same launcher with the same right as the menu's command.
            bool found = false;
            // Several menu commands may share a launcher, so one of them with the same right is
            // enough.
            for (const TCommandDef &c : MainCommands())
                if (QByteArray(c.launcher) == n.launcher)
                    found = found || QByteArray(c.rightCode) == n.rightCode;
            QVERIFY2(found, n.launcher);
        }
        // The order counts as well as the numbers.
        QCOMPARE(numbers, QList<int>({11, 12, 13, 21, 22, 23, 24, 25, 26, 27, 31, 32, 33,
                                      34, 41, 42, 43, 44, 45, 51, 52, 53, 54, 55, 56, 61}));
        QVERIFY(!FindNavCommand(99));
        QVERIFY(!FindNavCommand(0));
        QCOMPARE(QByteArray(FindNavCommand(25)->rightCode), QByteArray("030207"));
    }

    void commandTextsAreNumbers()
    {
        QCOMPARE(NavCommandNumber("31"), 31);
        QCOMPARE(NavCommandNumber(" 61 "), 61);
        // Text that is no number, the empty one included, raises an error instead of yielding 0.
        QVERIFY_THROWS_EXCEPTION(EConvertError, NavCommandNumber("abc"));
        QVERIFY_THROWS_EXCEPTION(EConvertError, NavCommandNumber(""));
    }

    void everyBoxSendsItsNumber()
    {
        TNavigationPicture picture;
        picture.resize(900, 560);
        picture.show();
        QSignalSpy sent(&picture, &TNavigationPicture::FSCommand);
        for (const TNavCommandDef &n : NavigationCommands()) {
            const QRect box = picture.BoxRect(n.number);
            QVERIFY2(picture.rect().contains(box), n.label);
            QCOMPARE(picture.CommandAt(box.center()), n.number);
            QTest::mouseClick(&picture, Qt::LeftButton, {}, box.center());
            QCOMPARE(sent.last().at(0).toString(), QString::number(n.number));
        }
        QCOMPARE(sent.size(), int(NavigationCommands().size()));
        // Boxes do not overlap: each point belongs to one command at most.
        for (const TNavCommandDef &a : NavigationCommands())
            for (const TNavCommandDef &b : NavigationCommands())
                if (a.number != b.number)
                    QVERIFY(!picture.BoxRect(a.number).intersects(picture.BoxRect(b.number)));
        // A point outside all boxes gives 0, which is no command's number.
        QCOMPARE(picture.CommandAt(QPoint(2, 2)), 0);
    }

    void boxesThatCannotRunSendNothing()
    {
        TNavigationPicture picture;
        picture.resize(900, 560);
        picture.show();
        // Only exit is live here, so the second click shows that the silence at 11 comes from the
        // predicate.
        picture.SetLivePredicate([](int n) { return n == kNavExit; });
        QSignalSpy sent(&picture, &TNavigationPicture::FSCommand);
        QTest::mouseClick(&picture, Qt::LeftButton, {}, picture.BoxRect(11).center());
        QCOMPARE(sent.size(), 0);
        QTest::mouseClick(&picture, Qt::LeftButton, {}, picture.BoxRect(kNavExit).center());
        QCOMPARE(sent.size(), 1);
    }
};

PELLAM_TEST(tst_Navigation)
#include "tst_Navigation.moc"

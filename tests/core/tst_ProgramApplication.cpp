// The program's application object is the last boundary of every event
// handler: a failure that escapes a window's handler is told as the windows'
// own guard tells it, and the program goes on with the next event.
#include "RecordingPrompter.h"
#include "TestRegistry.h"

#include "fun_Prompt.h"
#include "fun_SQLPublic.h"
#include "gui_ProgramApplication.h"

#include <QDialog>
#include <QLineEdit>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <stdexcept>
#include <utility>

namespace {

using TFailure = std::function<void()>;

// A field whose key handler fails once with what the test hands it.
class TFailingField : public QLineEdit
{
public:
    TFailure fail;
    int keys = 0;

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        ++keys;
        if (const TFailure f = std::exchange(fail, {}))
            f();
        QLineEdit::keyPressEvent(event);
    }
};

QStringList Told()
{
    QStringList told;
    for (const Prompt::TShown &s : Prompt::Shown())
        told << s.title + u'|' + s.text + u'|' + QString::number(int(s.icon));
    return told;
}

} // namespace

Q_DECLARE_METATYPE(TFailure)

class tst_ProgramApplication : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        // The tests run under the program's own application object.
        QVERIFY(dynamic_cast<TProgramApplication *>(QCoreApplication::instance()));
    }
    void init() { Prompt::ClearShown(); }

    void failureOfAKeyHandler_data()
    {
        QTest::addColumn<TFailure>("failure");
        QTest::newRow("lost server connection") << TFailure([] {
            throw EConnectionLost(QStringLiteral("server closed the connection unexpectedly"));
        });
        QTest::newRow("failed statement")
            << TFailure([] { throw EDatabaseError(QStringLiteral("database or disk is full")); });
        QTest::newRow("any other") << TFailure([] { throw std::runtime_error("打印机未就绪"); });
    }
    // The box is the one GuardSlot shows for the same failure; the keys
    // after it reach the field.
    void failureOfAKeyHandler()
    {
        QFETCH(TFailure, failure);
        GuardSlot(failure);
        const QStringList guardTells = Told();
        QCOMPARE(guardTells.size(), 1);
        Prompt::ClearShown();

        TFailingField field;
        field.show();
        field.fail = failure;
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QLatin1String(kEscapedFailureLog)));
        QTest::keyClick(&field, Qt::Key_A);
        QCOMPARE(Told(), guardTells);
        QTest::keyClicks(&field, QStringLiteral("bc"));
        QCOMPARE(field.text(), QStringLiteral("bc"));
        QCOMPARE(field.keys, 3);
        QCOMPARE(Told(), guardTells);
    }

    // A lost connection met by a slot inside a modal dialog's loop is told in
    // its one text; the dialog stays open until the operator closes it.
    void failureInsideAModalDialog()
    {
        QDialog dialog;
        QTimer::singleShot(0, &dialog, [] {
            throw EConnectionLost(
                QStringLiteral("terminating connection due to administrator command"));
        });
        QTimer::singleShot(50, &dialog, &QDialog::accept);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QLatin1String(kEscapedFailureLog)));
        QCOMPARE(dialog.exec(), int(QDialog::Accepted));
        QCOMPARE(ShownMessages(), QStringList{kConnectionLostText});
    }
};

PELLAM_TEST(tst_ProgramApplication)
#include "tst_ProgramApplication.moc"

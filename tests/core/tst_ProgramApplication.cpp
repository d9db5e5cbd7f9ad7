// The program's application object is the last boundary of every event
// handler: a failure that escapes a window's handler is told as the windows'
// own guard tells it, and the program goes on with the next event.
#include "RecordingPrompter.h"
#include "TestRegistry.h"

#include "fun_Prompt.h"
#include "fun_SQLPublic.h"
#include "gui_ProgramApplication.h"

#include <QAction>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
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

// Hands the key presses of what it watches to a handler.
class TKeyFilter : public QObject
{
public:
    explicit TKeyFilter(std::function<bool(QKeyEvent *)> onKey) : m_onKey(std::move(onKey)) {}

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        return event->type() == QEvent::KeyPress && m_onKey(static_cast<QKeyEvent *>(event));
    }

private:
    std::function<bool(QKeyEvent *)> m_onKey;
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

    // A window closes on Esc (its command covers its children); a list it
    // drops under its field is one of them. Marked as its pick list, the
    // list gets Esc for itself and the window stays; the field's Esc then
    // closes the window. Unmarked, the list's Esc would close the window.
    void escapeInAPickListClosesOnlyTheList_data()
    {
        QTest::addColumn<bool>("marked");
        QTest::newRow("pick list") << true;
        QTest::newRow("plain child") << false;
    }
    void escapeInAPickListClosesOnlyTheList()
    {
        QFETCH(bool, marked);
        QWidget w;
        auto *field = new QLineEdit(&w);
        auto *list = new QListWidget(&w);
        list->addItem(QStringLiteral("仓储部"));
        auto *close = new QAction(&w);
        close->setShortcut(QKeySequence(Qt::Key_Escape));
        close->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        w.addAction(close);
        connect(close, &QAction::triggered, &w, &QWidget::close);
        if (marked)
            MarkAsPickList(list);
        int listEscapes = 0;
        TKeyFilter filter([&](QKeyEvent *key) {
            if (key->key() != Qt::Key_Escape)
                return false;
            ++listEscapes;
            field->setFocus();
            list->hide();
            return true;
        });
        list->installEventFilter(&filter);
        w.show();
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        list->setFocus();
        QTest::keyClick(list, Qt::Key_Escape);
        QCOMPARE(w.isVisible(), marked);
        QCOMPARE(listEscapes, marked ? 1 : 0);
        if (!marked)
            return;
        QVERIFY(!list->isVisible());
        QCOMPARE(QApplication::focusWidget(), field);
        QTest::keyClick(field, Qt::Key_Escape);
        QVERIFY(!w.isVisible());
    }
};

PELLAM_TEST(tst_ProgramApplication)
#include "tst_ProgramApplication.moc"

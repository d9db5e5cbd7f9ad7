// A program that stays open while another workstation (a process of its own
// on the same database) carries the period over and returns it, on both
// database kinds (PELLAM_DB_TEST): its stock-in entry window and browser,
// opened through their launchers, show and propose what they would in a
// program started now, whichever way the program learns of the change.
#include "BillSamples.h"
#include "BrowserFixture.h"
#include "TestDatabase.h"
#include "TestRegistry.h"
#include "WorkerProcesses.h"

#include "cls_InStoreEntry.h"
#include "frm_inputbillsearch.h"
#include "frm_inputinstore.h"
#include "fun_BillSave.h"
#include "fun_CurrentPeriod.h"
#include "fun_Startup.h"
#include "fun_instore.h"
#include "gui_BillBrowserWindows.h"
#include "gui_BillWindows.h"
#include "gui_Launcher.h"

#include <QLineEdit>
#include <QMdiArea>
#include <QPushButton>
#include <QtTest>

using namespace BillSamples;

namespace {

const QString kEntry = QStringLiteral("Tfrminputstore");
const QString kBrowser = QStringLiteral("Tfrminstorebillsearch");

// Another workstation's period command, in a process of its own: "carry"
// from 200301 into 200302 on 2003-01-31, or "return" to 200301.
void ElsewhereDoes(const QString &command)
{
    const QString mode = command == u"carry" ? QStringLiteral("carry:200301:200302:20030131")
                                             : QStringLiteral("return:200302:200301");
    auto worker = WorkerProcesses::StartWorker(1, 0, mode);
    const QStringList out = WorkerProcesses::Finish(*worker);
    QVERIFY2(out.contains(command == u"carry" ? QStringLiteral("carried")
                                               : QStringLiteral("returned")),
             qPrintable(out.join(u'\n')));
}

bool LiveStockIn(const QString &period, const QString &billNo)
{
    return SelectValue(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE f_djh = ? AND f_scbz = '0'")
                           .arg(PeriodTable(period, QStringLiteral("clrk"))),
                       {billNo})
               .toInt() > 0;
}

// The numbers the browser steps through from its first bill on.
QStringList Walk(TBillBrowserWindow &w)
{
    w.RunCommand(TBillBrowserWindow::cmFirst);
    QStringList bills{w.labDjh->text()};
    for (int i = 0; i < 10; ++i) {
        w.RunCommand(TBillBrowserWindow::cmNext);
        if (w.labDjh->text() == bills.constLast())
            break;
        bills << w.labDjh->text();
    }
    return bills;
}

// The find dialog's presets, "begin-end"; the dialog is cancelled.
QString FindPresets(TBillBrowserWindow &w)
{
    QString presets;
    DialogRunner::QueueScript([&presets](QDialog &d) {
        presets = d.findChild<QLineEdit *>("edtDjrqBegin")->text() + u'-' +
                  d.findChild<QLineEdit *>("edtDjrqEnd")->text();
        d.findChild<QPushButton *>("BitBtn2")->click();
    });
    w.RunCommand(TBillBrowserWindow::cmFind);
    return presets;
}

QString ShownDate(TBillEntryWindow &w)
{
    return w.labnian->text() + w.labyue->text() + w.labri->text();
}

QString ShownBillNo(TBillEntryWindow &w)
{
    return w.FieldEdit(w.Entry().FieldOf(elBillNo))->text();
}

// What the entry window of a program started now proposes.
QString NewWindowsProposal()
{
    TInStoreEntry e;
    e.ProposeNewBill();
    return e.BillDate() + u' ' + e.BillNo();
}

} // namespace

class tst_PeriodFollow : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        m_registry = std::make_unique<TLauncherRegistryKeeper>();
        RegisterBillWindows();
        RegisterBillBrowserWindows();
        RegisterCoreLaunchers();
        m_area = new QMdiArea;
        m_area->resize(1400, 900);
        SetMdiArea(m_area);
        m_area->show();
    }
    void init()
    {
        PELLAM_OPEN_NEW_DB();
        BrowserFixture::Prepare();
        // Four stock-in bills of 200301, none after the carry date.
        const char *dates[] = {"20030110", "20030115", "20030120", "20030125"};
        for (int i = 0; i < 4; ++i)
            QCOMPARE(SaveInStoreBill(InBill(QStringLiteral("0000000%1").arg(i + 1), dates[i], "D01",
                                            {{"001001", "", "", 2, 2, 3, 6, 17, 3, "", 0}}),
                                     false, QString()),
                     -1);
        m_status.clear();
        SetStatusBarRefresher([this] { m_status << StatusBarTexts().period; });
    }
    void cleanup()
    {
        m_area->closeAllSubWindows();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        SetStatusBarRefresher({});
        BrowserFixture::Finish();
    }
    void cleanupTestCase()
    {
        SetMdiArea(nullptr);
        delete m_area;
        m_registry.reset();
        TestDatabase::CloseAndDrop();
    }

    // The other workstation carries over: the windows opened now take the
    // new period. It returns while they stay open: the way the program
    // learns of it (a browser's first, last or find, a window opened again,
    // a refused save) brings the status bar, the browser and the entry's
    // proposals back to 200301, where the number proposed in 200302 is a
    // saved bill's.
    void windowsFollowAnotherWorkstationsCarryOverAndReturn_data()
    {
        QTest::addColumn<QString>("learntBy");
        for (const char *row : {"first", "last", "find", "opening", "refusal"})
            QTest::newRow(row) << QString::fromLatin1(row);
    }
    void windowsFollowAnotherWorkstationsCarryOverAndReturn()
    {
        QFETCH(QString, learntBy);
        ElsewhereDoes(QStringLiteral("carry"));
        QCOMPARE(g_sCurPeriod, QStringLiteral("200301"));

        QVERIFY(RunLauncher(QStringLiteral("OpenInputInStore"), QStringLiteral("020101")));
        QVERIFY(RunLauncher(QStringLiteral("OpenInputSearch"), QStringLiteral("020102")));
        auto *entry = qobject_cast<TBillEntryWindow *>(FormVariable(kEntry));
        auto *browser = qobject_cast<TBillBrowserWindow *>(FormVariable(kBrowser));
        QVERIFY(entry && browser);
        QCOMPARE(g_sCurPeriod, QStringLiteral("200302"));
        QCOMPARE(m_status.value(m_status.size() - 1), QStringLiteral("当前期：2003年02期 "));
        QCOMPARE(BrowserFixture::LastShown(),
                 QStringLiteral("本期中没有入库单!\n如需查询，请查询其它期的入库单"));
        QCOMPARE(browser->labDjh->text(), QString());
        QCOMPARE(ShownDate(*entry), QStringLiteral("20030201"));
        const QString proposedIn200302 = ShownBillNo(*entry);
        QCOMPARE(ShownDate(*entry) + u' ' + proposedIn200302, NewWindowsProposal());

        ElsewhereDoes(QStringLiteral("return"));
        QVERIFY2(LiveStockIn(QStringLiteral("200301"), proposedIn200302),
                 "the number proposed in 200302 is a bill of 200301");
        Prompt::ClearShown();
        if (learntBy == u"first") {
            browser->RunCommand(TBillBrowserWindow::cmFirst);
            QCOMPARE(browser->labDjh->text(), QStringLiteral("00000001"));
        } else if (learntBy == u"last") {
            browser->RunCommand(TBillBrowserWindow::cmLast);
            QCOMPARE(browser->labDjh->text(), QStringLiteral("00000004"));
        } else if (learntBy == u"find") {
            QCOMPARE(FindPresets(*browser), QStringLiteral("2003.01.10-2003.01.31"));
        } else if (learntBy == u"opening") {
            QVERIFY(RunLauncher(QStringLiteral("OpenInputSearch"), QStringLiteral("020102")));
            QCOMPARE(FormVariable(kBrowser), browser);
        } else {
            QCOMPARE(SaveInStoreBill(InBill("00000009", "20030131", "D01",
                                            {{"001001", "", "", 1, 1, 3, 3, 17, 3, "", 0}}),
                                     false, QString()),
                     kStepPeriodChanged);
        }
        // The windows take the period once the command that learnt of it ended.
        QCoreApplication::processEvents();
        QCOMPARE(g_sCurPeriod, QStringLiteral("200301"));
        QCOMPARE(m_status.value(m_status.size() - 1), QStringLiteral("当前期：2003年01期 "));
        QCOMPARE(browser->labDjh->text(), learntBy == u"first" ? QStringLiteral("00000001")
                                                                : QStringLiteral("00000004"));
        QCOMPARE(Walk(*browser), (QStringList{"00000001", "00000002", "00000003", "00000004"}));
        QCOMPARE(FindPresets(*browser), QStringLiteral("2003.01.10-2003.01.31"));
        QCOMPARE(ShownDate(*entry), QStringLiteral("20030131"));
        QCOMPARE(entry->Entry().BillDate(), QStringLiteral("20030131"));
        QCOMPARE(ShownDate(*entry) + u' ' + ShownBillNo(*entry), NewWindowsProposal());
        QCOMPARE(entry->Entry().BillNo(), ShownBillNo(*entry));
        QVERIFY2(!LiveStockIn(QStringLiteral("200301"), ShownBillNo(*entry)),
                 qPrintable(ShownBillNo(*entry)));
    }

    // What the operator typed stays when the entry follows the period: a
    // number typed over the proposal, and a bill with lines, which keeps its
    // date and number for the save to check; an untouched proposal follows.
    void typedFormKeepsWhatWasTyped_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("after");
        QTest::newRow("nothing") << QString() << QStringLiteral("20030201 proposed");
        QTest::newRow("a number") << QStringLiteral("number")
                                  << QStringLiteral("20030201 A0000007");
        QTest::newRow("a line") << QStringLiteral("line") << QStringLiteral("20030131 proposed");
    }
    void typedFormKeepsWhatWasTyped()
    {
        QFETCH(QString, typed);
        QFETCH(QString, after);
        TInStoreEntry e;
        e.ProposeNewBill();
        const QString before = e.BillNo();
        if (typed == u"number")
            e.SetBillNo(QStringLiteral("A0000007"));
        if (typed == u"line") {
            TCailiaoInfo m;
            m.clbm = QStringLiteral("001001");
            m.clmc = QStringLiteral("螺丝");
            m.jldw1 = QStringLiteral("个");
            QVERIFY(e.SetMaterial(1, m));
        }
        ElsewhereDoes(QStringLiteral("carry"));
        QVERIFY(FollowCurrentPeriod());
        QVERIFY(e.FollowPeriod());
        QCOMPARE(e.FollowPeriod(), false);
        TInStoreEntry fresh;
        fresh.ProposeNewBill();
        QCOMPARE(e.BillDate() + u' ' + e.BillNo(),
                 QString(after).replace(QStringLiteral("proposed"), fresh.BillNo())
                     .replace(QStringLiteral("before"), before));
    }

private:
    std::unique_ptr<TLauncherRegistryKeeper> m_registry;
    QMdiArea *m_area = nullptr;
    QStringList m_status;
};

PELLAM_DB_TEST(tst_PeriodFollow)
#include "tst_PeriodFollow.moc"

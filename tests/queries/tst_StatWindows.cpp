#include "WindowChecks.h"
#include "StatFixture.h"
#include "TestRegistry.h"

#include "MDIStatForm.h"
#include "fun_Prompt.h"
#include "fun_SearchPublic.h"
#include "gui_DialogRunner.h"
#include "gui_Launcher.h"
#include "gui_ResultGrid.h"
#include "gui_SearchPublic.h"
#include "gui_StatCriteria.h"
#include "gui_StatLedger.h"
#include "gui_StatWindow.h"
#include "gui_StatWindows.h"
#include "gui_TitleGrids.h"
#include "var_GlobeUnit.h"

#include <QSignalSpy>
#include <QtTest>
#include <QtWidgets>

using namespace StatFixture;

namespace {

std::vector<TLine> Lines()
{
    auto l = [](TKind k, const char *bill, const char *date, const char *store, const char *mat,
                double q, double a) {
        return TLine{k, bill, date, store, "", mat, q, a};
    };
    return {l(TKind::Opening, "", "20030101", "01", "0101", 10, 100),
            l(TKind::In, "R1", "20030105", "01", "0101", 5, 50),
            l(TKind::Out, "C1", "20030120", "01", "0101", 2, 20),
            l(TKind::In, "R2", "20030203", "01", "0101", 4, 44),
            l(TKind::In, "R3", "20030204", "02", "02", 1, 10)};
}

// A script that sets the dates of a date-range dialog and presses "确定".
DialogRunner::Script Dates(const QString &begin, const QString &end)
{
    return [=](QDialog &d) {
        d.findChild<QLineEdit *>("edtBeginDate")->setText(begin);
        d.findChild<QLineEdit *>("edtEndDate")->setText(end);
        d.findChild<QPushButton *>("btnOk")->click();
    };
}

} // namespace

class tst_StatWindows : public QObject
{
    Q_OBJECT
    QMdiArea *m_area = nullptr;

    template <class W> W *Open(const QString &windowClass)
    {
        return qobject_cast<W *>(FormVariable(windowClass));
    }
    // The report window of the class once its run has ended.
    TStatWindow *Done(const QString &windowClass)
    {
        auto *w = Open<TStatWindow>(windowClass);
        if (w && w->IsRunning()) {
            QSignalSpy done(w, &TStatWindow::statisticsDone);
            done.wait(20000);
        }
        return w;
    }

private Q_SLOTS:
    void initTestCase()
    {
        DialogRunner::SetScripted(true);
        m_area = new QMdiArea;
        m_area->resize(900, 600);
        m_area->show();
        SetMdiArea(m_area);
        RegisterCoreLaunchers();
        RegisterStatWindows();
    }
    void init()
    {
        const QString e = StatFixture::Open();
        if (e == QLatin1String("skip"))
            QSKIP("no PostgreSQL server");
        QVERIFY2(e.isEmpty(), qPrintable(e));
        Write(Lines());
        g_sOperatorCode = QStringLiteral("ADMIN");
        g_sOperatorName = QStringLiteral("测试员");
        Prompt::ClearShown();
        DialogRunner::Clear();
    }
    void cleanup()
    {
        m_area->closeAllSubWindows();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        g_sOperatorStore.clear();
        TestDatabase::CloseAndDrop();
    }
    void cleanupTestCase()
    {
        SetMdiArea(nullptr);
        delete m_area;
        DialogRunner::SetScripted(false);
        SetTestNow({});
    }

    void dateRangeChecks_data()
    {
        QTest::addColumn<QString>("begin");
        QTest::addColumn<QString>("end");
        QTest::addColumn<QString>("operatorStore");
        QTest::addColumn<bool>("storeTicked");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("refused"); // the field that takes the keyboard
        QTest::newRow("no calendar date") << "2003.02.30" << "2003.03.01" << "" << false << "开始日期错误"
                                          << "edtBeginDate";
        QTest::newRow("bad end") << "2003.01.01" << "2003.13.01" << "" << false << "结束日期错误"
                                 << "edtEndDate";
        QTest::newRow("before the first period") << "2002.12.31" << "2003.03.01" << "" << false
                                                 << "开始日期不能小于首期的起始日期" << "edtBeginDate";
        QTest::newRow("first period's start") << "2003.01.01" << "2003.03.01" << "" << false << "" << "";
        QTest::newRow("begin after end") << "2003.03.02" << "2003.03.01" << "" << false
                                         << "开始日期不能大于结束日期" << "edtBeginDate";
        QTest::newRow("one day") << "2003.03.01" << "2003.03.01" << "" << false << "" << "";
        QTest::newRow("bound operator, box off") << "2003.03.01" << "2003.03.01" << "01" << false
                                                 << kStoreScopeMessage << "edtCkbm";
        QTest::newRow("bound operator, inside") << "2003.03.01" << "2003.03.01" << "01" << true << ""
                                                << "";
    }
    void dateRangeChecks()
    {
        QFETCH(QString, begin);
        QFETCH(QString, end);
        QFETCH(QString, operatorStore);
        QFETCH(bool, storeTicked);
        QFETCH(QString, message);
        QFETCH(QString, refused);
        g_sOperatorStore = operatorStore;
        std::unique_ptr<QWidget> w(CreateWindow("TfrmJCCStatCondition"));
        auto *d = qobject_cast<TStatCriteriaDialog *>(w.get());
        QVERIFY(d);
        // A bound operator starts with his store room ticked.
        QCOMPARE(d->Check("ckbm")->isChecked(), !operatorStore.isEmpty());
        d->Check("ckbm")->setChecked(storeTicked);
        d->edtBeginDate->setText(begin);
        d->edtEndDate->setText(end);
        d->btnOkClick();
        QCOMPARE(d->result() == QDialog::Accepted, message.isEmpty());
        QCOMPARE(Prompt::Shown().isEmpty() ? QString() : Prompt::Shown().last().text, message);
        if (!refused.isEmpty())
            QCOMPARE(d->focusWidget() ? d->focusWidget()->objectName() : QString(), refused);
        // A refused date is selected, whether or not the field had the
        // keyboard already: the date typed next replaces it.
        if (refused.endsWith(u"Date")) {
            auto *field = qobject_cast<QLineEdit *>(d->focusWidget());
            QCOMPARE(field->selectedText(), field->text());
        }
    }

    // By keys: the dialog opens with the keyboard in 开始日期, its date
    // selected, so a date typed whole replaces it; a refused date has the
    // keyboard back, selected again, and the date typed then replaces it.
    void datesTypedWhole()
    {
        std::unique_ptr<QWidget> w(CreateWindow("TfrmJCCStatCondition"));
        auto *d = qobject_cast<TStatCriteriaDialog *>(w.get());
        QVERIFY(d);
        d->show();
        d->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(d));
        QCOMPARE(QApplication::focusWidget(), d->edtBeginDate);
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("2002.12.31"));
        QCOMPARE(d->edtBeginDate->text(), QStringLiteral("2002.12.31"));
        auto *ok = d->findChild<QPushButton *>(QStringLiteral("btnOk"));
        ok->setFocus();
        QTest::keyClick(ok, Qt::Key_Return);
        QCOMPARE(Prompt::Shown().value(0).text, QStringLiteral("开始日期不能小于首期的起始日期"));
        QVERIFY(d->isVisible());
        QCOMPARE(QApplication::focusWidget(), d->edtBeginDate);
        QCOMPARE(d->edtBeginDate->selectedText(), QStringLiteral("2002.12.31"));
        // The digits alone: the mask has the dots.
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("20030110"));
        QCOMPARE(d->edtBeginDate->text(), QStringLiteral("2003.01.10"));
        d->edtEndDate->setFocus(Qt::TabFocusReason);
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("2003.02.28"));
        ok->setFocus();
        QTest::keyClick(ok, Qt::Key_Return);
        QCOMPARE(d->result(), int(QDialog::Accepted));
        const TStatCriteriaValues v = d->Values();
        QCOMPARE(v.beginDate + u'-' + v.endDate, QStringLiteral("20030110-20030228"));
    }

    // The launcher runs the report once; a second call only brings the window
    // to the front; "查询" offers the last criteria and Cancel keeps the rows.
    void criteriaCycle()
    {
        DialogRunner::QueueScript(Dates("2003.01.10", "2003.02.28"));
        RunLauncher("OpenJCCStat", "0401");
        auto *w = Done("TfrmJCCStat");
        QVERIFY(w);
        TResultModel *m = w->sgdview->Model();
        QCOMPARE(m->rowCount(), 2);
        const int qm = m->FieldIndex("f_qmsl");
        QCOMPARE(m->Value(0, qm).toDouble(), 17.0); // 10 + 5 - 2 + 4
        QCOMPARE(m->FooterText(0), QString("合    计"));
        QCOMPARE(m->FooterKind(m->FieldIndex("f_cbdj")), TResultModel::fkNone);
        QVERIFY(!w->sgdview->ColumnVisible(w->sgdview->PositionOf(m->FieldIndex("f_qtsrsl"))));

        const int shown = DialogRunner::Shown().size();
        RunLauncher("OpenJCCStat", "0401");
        QCOMPARE(DialogRunner::Shown().size(), shown);
        QCOMPARE(Open<TStatWindow>("TfrmJCCStat"), w);

        QString seen;
        DialogRunner::QueueScript([&](QDialog &d) {
            seen = d.findChild<QLineEdit *>("edtBeginDate")->text() + u'-' +
                   d.findChild<QLineEdit *>("edtEndDate")->text();
            d.reject();
        });
        w->btnSearchClick();
        QCOMPARE(seen, QString("2003.01.10-2003.02.28"));
        QCOMPARE(m->rowCount(), 2);

        DialogRunner::QueueScript(Dates("2003.02.04", "2003.02.04"));
        w->btnSearchClick();
        Done("TfrmJCCStat");
        QCOMPARE(w->Criteria().beginDate, QString("20030204"));
        QCOMPARE(m->rowCount(), 2);
    }

    // Only the title-button columns sort: a click on another title leaves
    // the rows and the marker as they were.
    void onlyTitleButtonsSort()
    {
        DialogRunner::QueueScript(Dates("2003.01.10", "2003.02.28"));
        RunLauncher("OpenJCCStat", "0401");
        TStatWindow *w = Done("TfrmJCCStat");
        QVERIFY(w);
        const TResultModel *m = w->sgdview->Model();
        QHeaderView *header = w->sgdview->View()->horizontalHeader();
        auto click = [&](const char *field) {
            const int logical = m->FieldIndex(field);
            w->sgdview->View()->scrollTo(m->index(0, logical));
            QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                              QPoint(header->sectionViewportPosition(logical) + header->sectionSize(logical) / 2, 5));
        };
        auto stores = [&] {
            return m->Value(0, m->FieldIndex("f_ckbm")).toString() + u',' +
                   m->Value(1, m->FieldIndex("f_ckbm")).toString();
        };
        QCOMPARE(stores(), QString("01,02"));
        click("f_qmsl"); // 17 and 1: ascending puts 02 first
        QCOMPARE(header->sortIndicatorSection(), m->FieldIndex("f_qmsl"));
        QCOMPARE(stores(), QString("02,01"));
        click("f_ckmc"); // no title button: "一号库" would come first
        QCOMPARE(stores(), QString("02,01"));
        QCOMPARE(header->sortIndicatorSection(), m->FieldIndex("f_qmsl"));
    }

    // The shelf-life footer row stays empty; the two stock-limit dialogs
    // caption the material fields alike and print the page line short.
    void warningDetails()
    {
        DialogRunner::QueueScript([](QDialog &d) { d.findChild<QPushButton *>("btnOk")->click(); });
        RunLauncher("OpenQualityAssureTimeWarningStat", "0405");
        TStatWindow *w = Done("TfrmQualityAssureTimeWarningStat");
        QVERIFY(w);
        QCOMPARE(w->sgdview->Model()->FooterText(0), QString());
        for (const char *dialog : {"TfrmTopStockAmountWarningStatCondition",
                                   "TfrmBottomStockAmountWarningStatCondition"}) {
            std::unique_ptr<QWidget> d(CreateWindow(dialog));
            QVERIFY(d);
            QStringList captions;
            for (const char *box : {"chbClbm", "chbClmc", "chbClhh"})
                captions << d->findChild<QCheckBox *>(box)->text();
            QCOMPARE(captions, QStringList({"货物编码：", "货物名称：", "货物货号："}));
        }
    }

    // A report runs off the GUI thread: "取消" ends it and leaves the rows
    // and criteria of the run before, marked as that run's; the next run
    // shows its own, unmarked.
    void cancelKeepsThePreviousResult()
    {
        DialogRunner::QueueScript(Dates("2003.01.10", "2003.01.31"));
        RunLauncher("OpenJCCStat", "0401");
        TStatWindow *w = Done("TfrmJCCStat");
        QVERIFY(w);
        TResultModel *m = w->sgdview->Model();
        QCOMPARE(m->rowCount(), 1);
        const int qm = m->FieldIndex("f_qmsl");
        QCOMPARE(m->Value(0, qm).toDouble(), 13.0);

        TStatCriteriaValues later = w->Criteria();
        later.endDate = QStringLiteral("20030228");
        w->RunStatistics(later);
        QVERIFY(w->IsRunning());
        QVERIFY(w->btncancel->isVisibleTo(w));
        w->btncancel->click();
        QVERIFY(!w->IsRunning());
        QVERIFY(!w->btncancel->isVisibleTo(w));
        QTest::qWait(300);
        QCOMPARE(m->rowCount(), 1);
        QCOMPARE(m->Value(0, qm).toDouble(), 13.0);
        QCOMPARE(w->Criteria().endDate, QString("20030131"));
        QVERIFY(Prompt::Shown().isEmpty());
        QVERIFY(!w->lblEarlierRun->visibleRegion().isEmpty());
        QCOMPARE(w->lblEarlierRun->text(), QString("本次统计已取消，表中仍是上次统计的结果"));

        w->RunStatistics(later);
        Done("TfrmJCCStat");
        QCOMPARE(m->rowCount(), 2);
        QCOMPARE(w->Criteria().endDate, QString("20030228"));
        QVERIFY(!w->lblEarlierRun->isVisible());
    }

    // "取消" has the keyboard while a report runs: Enter on it cancels the
    // run, the rows and criteria before stay, and the keyboard goes back to
    // the grid.
    void cancelByKeys()
    {
        DialogRunner::QueueScript(Dates("2003.01.10", "2003.01.31"));
        RunLauncher("OpenJCCStat", "0401");
        TStatWindow *w = Done("TfrmJCCStat");
        QVERIFY(w);
        QVERIFY(QTest::qWaitForWindowActive(m_area));
        QCOMPARE(QApplication::focusWidget(), w->sgdview->View());
        TStatCriteriaValues later = w->Criteria();
        later.endDate = QStringLiteral("20030228");
        w->RunStatistics(later);
        QCOMPARE(QApplication::focusWidget(), w->btncancel);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QVERIFY(!w->IsRunning());
        QCOMPARE(QApplication::focusWidget(), w->sgdview->View());
        QTest::qWait(300);
        QCOMPARE(w->sgdview->Model()->rowCount(), 1);
        QCOMPARE(w->Criteria().endDate, QString("20030131"));
        QVERIFY(Prompt::Shown().isEmpty());
    }

    // While a report runs, no key carries the keyboard off "取消": Tab and
    // Shift+Tab (into the grid, where they would only move between cells)
    // and the arrow keys leave it there, and a click on the grid does not
    // take it; Enter then cancels, and the grid has the keyboard again.
    void tabDuringARunKeepsCancel()
    {
        DialogRunner::QueueScript(Dates("2003.01.10", "2003.01.31"));
        RunLauncher("OpenJCCStat", "0401");
        TStatWindow *w = Done("TfrmJCCStat");
        QVERIFY(w);
        QVERIFY(QTest::qWaitForWindowActive(m_area));
        QTableView *grid = w->sgdview->View();
        QCOMPARE(QApplication::focusWidget(), grid);
        const Qt::FocusPolicy policy = grid->focusPolicy();
        TStatCriteriaValues later = w->Criteria();
        later.endDate = QStringLiteral("20030228");
        w->RunStatistics(later);
        QCOMPARE(QApplication::focusWidget(), w->btncancel);
        for (QWidget *had : FocusAfterKeys())
            QCOMPARE(had, w->btncancel);
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, QPoint(10, 5));
        QCOMPARE(QApplication::focusWidget(), w->btncancel);
        QVERIFY(w->IsRunning());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QVERIFY(!w->IsRunning());
        QCOMPARE(QApplication::focusWidget(), grid);
        QCOMPARE(grid->focusPolicy(), policy);
        QCOMPARE(w->Criteria().endDate, QString("20030131"));
        // After the run Tab moves on as ever.
        QTest::keyClick(grid, Qt::Key_Tab);
        QVERIFY(QApplication::focusWidget() != w->btncancel);
    }

    // A cancelled run keeps its criteria for "查询", the window's first run
    // (which has no run before it) as any later one: the dialog offers them
    // and its "确定" runs them.
    void cancelledRunKeepsItsCriteria()
    {
        DialogRunner::QueueScript(Dates("2003.01.10", "2003.02.28"));
        RunLauncher("OpenJCCStat", "0401");
        auto *w = Open<TStatWindow>("TfrmJCCStat");
        QVERIFY(w);
        QVERIFY(w->IsRunning());
        w->btncancel->click();
        QVERIFY(!w->IsRunning());
        QCOMPARE(w->sgdview->Model()->rowCount(), 0);
        QVERIFY(!w->lblEarlierRun->isVisible());

        auto offer = [&](bool run) {
            QString seen;
            DialogRunner::QueueScript([&seen, run](QDialog &d) {
                seen = d.findChild<QLineEdit *>("edtBeginDate")->text() + u'-' +
                       d.findChild<QLineEdit *>("edtEndDate")->text();
                if (run)
                    d.findChild<QPushButton *>("btnOk")->click();
                else
                    d.reject();
            });
            w->btnSearchClick();
            return seen;
        };
        QCOMPARE(offer(true), QString("2003.01.10-2003.02.28"));
        QVERIFY2(Prompt::Shown().isEmpty(), qPrintable(Prompt::Shown().value(0).text));
        QVERIFY(Done("TfrmJCCStat"));
        QCOMPARE(w->sgdview->Model()->rowCount(), 2);

        TStatCriteriaValues later = w->Criteria();
        later.beginDate = QStringLiteral("20030201");
        w->RunStatistics(later);
        QVERIFY(w->IsRunning());
        w->btncancel->click();
        QCOMPARE(w->Criteria().beginDate, QString("20030110"));
        QCOMPARE(offer(false), QString("2003.02.01-2003.02.28"));
        QCOMPARE(w->sgdview->Model()->rowCount(), 2);
    }

    // A run again in the same window with longer codes and names than its
    // first: every cell shows whole ("009001…" was cut), as in a fresh window.
    void columnsFitAfterARerun()
    {
        DialogRunner::QueueScript(Dates("2003.01.10", "2003.02.28"));
        RunLauncher("OpenJCCStat", "0401");
        TStatWindow *w = Done("TfrmJCCStat");
        QVERIFY(w);
        QCOMPARE(CutCells(*w->sgdview), QStringList());

        const QString code = QStringLiteral("009001001001"),
                      name = QStringLiteral("批量件甲乙丙丁戊己庚辛");
        for (const QString &p : kPeriods)
            ExecSql(QStringLiteral(
                        "INSERT INTO %1 (f_clbm, f_clmc, f_cltm, f_ggxh, f_clhh, f_jb, f_mj, "
                        "f_jldw1, f_jldw2, f_zgkc, f_zdkc) "
                        "VALUES (?, ?, '', '', '', 1, 1, '个', '个', 0, 0)")
                        .arg(PeriodTable(p, QStringLiteral("clda"))),
                    {code, name});
        Write({TLine{TKind::In, "R9", "20030206", "01", "", code, 108771, 123456172.71}});
        DialogRunner::QueueScript(Dates("2003.01.10", "2003.02.28"));
        w->btnSearchClick();
        Done("TfrmJCCStat");
        const TResultModel *m = w->sgdview->Model();
        QCOMPARE(m->rowCount(), 3);
        QCOMPARE(CutCells(*w->sgdview), QStringList());
        QCOMPARE(CutFooters(*w->sgdview), QStringList());
    }

    // A report opens with every sum whole in its footer, whatever narrow
    // widths the window was closed with.
    void footerSumsShowWhole()
    {
        DialogRunner::QueueScript(Dates("2003.01.10", "2003.02.28"));
        RunLauncher("OpenJCCStat", "0401");
        TStatWindow *w = Done("TfrmJCCStat");
        QVERIFY(w);
        TResultGrid *grid = w->sgdview;
        for (int p = 0; p < grid->ColumnCount(); ++p)
            grid->SetColumnWidth(p, 12);
        w->btnexitClick();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        DialogRunner::QueueScript(Dates("2003.01.10", "2003.02.28"));
        RunLauncher("OpenJCCStat", "0401");
        w = Done("TfrmJCCStat");
        QVERIFY(w);
        int sums = 0;
        for (int p = 0; p < w->sgdview->ColumnCount(); ++p)
            sums += w->sgdview->Model()->FooterKind(w->sgdview->LogicalColumn(p)) == TResultModel::fkSum &&
                    w->sgdview->ColumnVisible(p);
        QVERIFY(sums > 3);
        QCOMPARE(CutFooters(*w->sgdview), QStringList());
    }

    void noRowsSaysSo()
    {
        DialogRunner::QueueScript([](QDialog &d) {
            d.findChild<QCheckBox *>("chbClbm")->setChecked(true);
            d.findChild<QLineEdit *>("edtClbm")->setText("nothing");
            d.findChild<QPushButton *>("btnOk")->click();
        });
        RunLauncher("OpenTopStockAmountWarningStat", "0403");
        QVERIFY(Done("TfrmTopStockAmountWarningStat"));
        QCOMPARE(Prompt::Shown().last().text, QString("没有符合条件的记录"));
    }

    // The ledger of 0101 over two periods: two openings, the bills with their
    // numbers, the total; a double click on a stock-in row opens that bill in
    // its period, one on an opening row opens nothing.
    void ledgerAndDrillDown()
    {
        // Unit prices at four decimals, tax-inclusive ones at two.
        const int price = g_iPriceDecimals, taxPrice = g_iTaxPriceDecimals;
        const auto restore = qScopeGuard([=] {
            g_iPriceDecimals = price;
            g_iTaxPriceDecimals = taxPrice;
        });
        g_iPriceDecimals = 4;
        g_iTaxPriceDecimals = 2;
        TWindowArgs opened;
        RegisterWindow("Tfrminstorebillsearch", [&](const TWindowArgs &args) {
            opened = args;
            auto *w = new QWidget;
            w->setObjectName("Tfrminstorebillsearch");
            return w;
        });
        DialogRunner::QueueScript([](QDialog &dialog) {
            auto &d = static_cast<TfrmGoodsDetailAccountCondition &>(dialog);
            QCOMPARE(d.tnt->topLevelItem(0)->text(0), QString("所有货物"));
            SelectTreeNode(d.tnt, "0101");
            d.sedtBeginYear->setValue(2003);
            d.sedtBeginMonth->setValue(1);
            d.sedtEndMonth->setValue(2);
            d.findChild<QPushButton *>("btnOk")->click();
        });
        RunLauncher("OpenGoodsDetailAccount", "0304");
        auto *w = Open<TfrmGoodsDetailAccount>("TfrmGoodsDetailAccount");
        QVERIFY(w);
        QTRY_VERIFY(!w->IsRunning());
        QCOMPARE(w->lblGoodsName->text(), QString("大米"));
        QStringList rows;
        for (int r = 1; r < w->asg->RowCount(); ++r)
            rows << w->asg->Cells(2, r) + u' ' + w->asg->Cells(3, r) + u' ' + w->asg->Cells(10, r);
        QCOMPARE(rows, QStringList({"第200301期 期初余额 10.00", "R1 入库 备R1 15.00",
                                    "C1 出库  13.00", "第200302期 期初余额 13.00",
                                    "R2 入库 备R2 17.00", "总发生额  17.00"}));
        // Each column fits its widest cell; a unit-price column keeps one
        // format, the total row's as every other row's.
        const QFontMetrics fm(w->asg->font());
        for (int c = 0; c < w->asg->ColCount(); ++c)
            for (int r = 1; r < w->asg->RowCount(); ++r)
                QVERIFY2(w->asg->ColWidths(c) >= fm.horizontalAdvance(w->asg->Cells(c, r)),
                         qPrintable(w->asg->Cells(c, r)));
        for (int c : {5, 8, 11})
            for (int r = 1; r < w->asg->RowCount(); ++r) {
                const QString cell = w->asg->Cells(c, r);
                QVERIFY2(cell.isEmpty() || cell.section(u'.', 1).size() == 4, qPrintable(cell));
            }
        QCOMPARE(w->asg->Cells(8, 3), QString("10.0000")); // C1: 20 / 2
        w->OpenLedgerBill(1);
        QVERIFY(opened.drillBillNo.isEmpty());
        w->OpenLedgerBill(5);
        QCOMPARE(opened.drillPeriod, QString("200302"));
        QCOMPARE(opened.drillBillNo, QString("R2"));
        UnregisterWindow("Tfrminstorebillsearch");
    }

    // The ledger's first run cancelled: "查询" offers its periods again, not
    // the dialog's defaults.
    void ledgerCancelledRunKeepsItsChoice()
    {
        DialogRunner::QueueScript([](QDialog &dialog) {
            auto &d = static_cast<TfrmGoodsDetailAccountCondition &>(dialog);
            SelectTreeNode(d.tnt, "0101");
            d.sedtBeginYear->setValue(2003);
            d.sedtBeginMonth->setValue(1);
            d.sedtEndMonth->setValue(2);
            d.findChild<QPushButton *>("btnOk")->click();
        });
        RunLauncher("OpenGoodsDetailAccount", "0304");
        auto *w = Open<TfrmGoodsDetailAccount>("TfrmGoodsDetailAccount");
        QVERIFY(w);
        QVERIFY(w->IsRunning());
        w->btncancel->click();
        QVERIFY(!w->IsRunning());
        QString offered;
        DialogRunner::QueueScript([&](QDialog &dialog) {
            auto &d = static_cast<TfrmGoodsDetailAccountCondition &>(dialog);
            offered =
                QStringLiteral("%1-%2").arg(d.sedtBeginMonth->value()).arg(d.sedtEndMonth->value());
            d.reject();
        });
        w->btnSearchClick();
        QCOMPARE(offered, QString("1-2"));
    }

    void ledgerPeriodRange()
    {
        std::unique_ptr<QWidget> w(CreateWindow("TfrmGoodsDetailAccountCondition"));
        auto *d = qobject_cast<TfrmGoodsDetailAccountCondition *>(w.get());
        QVERIFY(d);
        QCOMPARE(d->sedtBeginMonth->value(), 3);
        d->sedtBeginMonth->setValue(4);
        d->sedtEndMonth->setValue(4);
        d->btnOkClick();
        QCOMPARE(Prompt::Shown().last().text, QString("超出期的范围"));
        d->sedtBeginMonth->setValue(3);
        d->sedtEndMonth->setValue(2);
        d->btnOkClick();
        QCOMPARE(Prompt::Shown().last().text, QString("开始期不能大于结束期"));
        d->sedtBeginMonth->setValue(2);
        d->btnOkClick();
        QCOMPARE(d->result(), int(QDialog::Accepted));
        QCOMPARE(d->Choice().criteria.periods, QStringList{"200302"});
    }
};

PELLAM_TEST(tst_StatWindows)
#include "tst_StatWindows.moc"

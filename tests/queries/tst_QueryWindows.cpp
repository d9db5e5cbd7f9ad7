#include "WindowChecks.h"
#include "QueryFixture.h"
#include "TestRegistry.h"

#include "../platform/PdfText.h"
#include "cls_BillBrowser.h"
#include "cls_QueryRunner.h"
#include "fun_Prompt.h"
#include "fun_QueryDescriptions.h"
#include "fun_SearchPublic.h"
#include "gui_BillBrowser.h"
#include "gui_BillBrowserWindows.h"
#include "gui_CalendarPicker.h"
#include "gui_DialogRunner.h"
#include "gui_Launcher.h"
#include "gui_QueriesWindows.h"
#include "gui_QueryConditionDialog.h"
#include "gui_QueryResultWindow.h"
#include "gui_ResultGrid.h"

#include <QSignalSpy>
#include <QtTest>
#include <QtWidgets>

namespace {

QStringList Titles(TResultGrid *grid)
{
    QStringList titles;
    for (int p = 0; p < grid->ColumnCount(); ++p)
        if (grid->ColumnVisible(p))
            titles << grid->ColumnTitle(p);
    return titles;
}

QString FooterOf(TQueryResultWindow *w, const QString &field)
{
    const TResultModel *m = w->sgdview->Model();
    return m->FooterText(m->FieldIndex(field));
}

} // namespace

class tst_QueryWindows : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        DialogRunner::SetScripted(true);
        RegisterQueriesWindows();
        RegisterBillBrowserWindows();
    }
    void init()
    {
        PELLAM_OPEN_NEW_DB();
        QueryFixture::Build();
        g_sOperatorStore.clear();
        g_bBatchAccounting = false;
        SetTestNow(QDateTime(QDate(2003, 3, 10), QTime(10, 0)));
        Prompt::ClearShown();
        DialogRunner::Clear();
        m_area = std::make_unique<QMdiArea>();
        m_area->resize(1000, 700);
        m_area->show();
        SetMdiArea(m_area.get());
    }
    void cleanup()
    {
        SetMdiArea(nullptr);
        m_area.reset();
        SetTestNow(QDateTime());
    }

    // Every window runs its first query from the launcher's dialog, sorts by
    // a title click, reopens with the columns where the operator left them,
    // and prints to PDF with its title and sums.
    void everyWindow_data()
    {
        QTest::addColumn<int>("index");
        for (int i = 0; i < AllPeriodQueries().size(); ++i)
            QTest::newRow(qPrintable(AllPeriodQueries()[i]->windowClass)) << i;
    }
    void everyWindow()
    {
        QFETCH(int, index);
        const TQueryDescription &q = *AllPeriodQueries()[index];
        TQueryResultWindow *w = OpenResultWindow(q, "2003.01.01", "2003.12.31");
        QVERIFY(w);
        QVERIFY2(Prompt::Shown().isEmpty(), qPrintable(ShownTexts().join('|')));
        QVERIFY(!Titles(w->sgdview).contains(QStringLiteral("批次")));
        QVERIFY(!Titles(w->sgdview).contains(QStringLiteral("f_scbz")));
        // Every described column shows, whatever letter case the database
        // gives the result's names (the desktop one: the table's own, f_Clmc).
        const QStringList shown = Titles(w->sgdview);
        for (const TQueryColumn &c : q.columns)
            if (!c.batch)
                QVERIFY2(shown.contains(c.title), qPrintable(c.field + ' ' + c.title));
        // "合计" under the first column, and a title click widens a narrow
        // column; the opening-stock grid does neither.
        const bool plain = q.windowClass == QLatin1String("TfrmInitStockSearch");
        const TResultModel *rows = w->sgdview->Model();
        QCOMPARE(rows->FooterText(w->sgdview->LogicalColumn(0)) == QStringLiteral("合计"), !plain);
        {
            w->sgdview->SetColumnWidth(1, 10);
            const int narrow = w->sgdview->ColumnWidth(1);
            QHeaderView *header = w->sgdview->View()->horizontalHeader();
            const int logical = w->sgdview->LogicalColumn(1);
            QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                              QPoint(header->sectionViewportPosition(logical) + header->sectionSize(logical) / 2, 5));
            QCOMPARE(w->sgdview->ColumnWidth(1) > narrow, !plain);
        }
        QCOMPARE(CutFooters(*w->sgdview), QStringList());
        // The stock-out window calls its column chooser "选择".
        const QAction *choose = w->findChild<QAction *>("btnchoose");
        QVERIFY(choose);
        QCOMPARE(choose->text(), q.windowClass == QLatin1String("Tfrmoutstoresearch")
                                     ? QStringLiteral("选择")
                                     : QStringLiteral("选项"));

        // The operator moves the third column first; the next window of the
        // kind starts so.
        const QString moved = w->sgdview->ColumnTitle(2);
        w->sgdview->MoveColumn(2, 0);
        w->btnexitClick();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        w = OpenResultWindow(q, "2003.01.01", "2003.12.31");
        QCOMPARE(w->sgdview->ColumnTitle(0), moved);

        QTemporaryDir dir;
        const QString pdf = dir.filePath("q.pdf");
        if (q.windowClass == QLatin1String("Tfrmclinstoresearch")) {
            // The dialog starts with 正常: live lines only.
            QCOMPARE(w->sgdview->Model()->rowCount(), 7);
            // A click on a title sorts by it; the marker shows the order.
            QHeaderView *header = w->sgdview->View()->horizontalHeader();
            const int amount = w->sgdview->Model()->FieldIndex("f_je");
            QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                              QPoint(header->sectionViewportPosition(amount) + 5, 5));
            QCOMPARE(header->sortIndicatorSection(), amount);
            const TResultModel *m = w->sgdview->Model();
            QVERIFY(m->Value(0, amount).toDouble() <= m->Value(6, amount).toDouble());
            // Deleted lines count in no sum: 10+20+30+40-5+70+80.
            QCOMPARE(FooterOf(w, "f_je"), QStringLiteral("245.00"));
            QVERIFY(w->Print(PrintLayer::TPrintTarget::ToPdf(pdf)));
            QString error;
            const QString page = PdfText::Pages(pdf, &error).value(0);
            QVERIFY2(error.isEmpty(), qPrintable(error));
            QVERIFY(page.contains(QStringLiteral("入库单明细")));
            QVERIFY(page.contains(QStringLiteral("合计")));
            QVERIFY(page.contains(QStringLiteral("245.00")));
            QVERIFY2(page.contains(QRegularExpression(QStringLiteral("第1.\\d+页"))),
                     qPrintable(page));
        }
        w->btnexitClick();
    }

    // A double click on a row of an earlier period opens that bill in its
    // browser, stripped to preview, print and exit.
    void drillDownOpensTheBill()
    {
        TQueryResultWindow *w = OpenResultWindow(InStoreQuery(), "2003.01.01", "2003.12.31");
        const TResultModel *m = w->sgdview->Model();
        const int bill = m->FieldIndex("f_djh");
        int row = 0;
        while (row < m->rowCount() && m->Value(row, bill).toString() != "2")
            ++row;
        QVERIFY(row < m->rowCount());
        QTableView *view = w->sgdview->View();
        const QRect cell = view->visualRect(m->index(row, bill));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, cell.center());
        TBillBrowserWindow *browser = nullptr;
        for (QMdiSubWindow *sub : m_area->subWindowList())
            if (sub->widget()->objectName() == QLatin1String("Tfrminstorebillsearch"))
                browser = qobject_cast<TBillBrowserWindow *>(sub->widget());
        QVERIFY2(browser, qPrintable(ShownTexts().join('|')));
        QCOMPARE(browser->Browser().Period(), QStringLiteral("200301"));
        QCOMPARE(browser->Browser().ShownBillNo(), QStringLiteral("2"));
        int shown = 0;
        for (QAction *a : browser->ToolBar1->actions())
            if (a->isVisible() && !a->isSeparator())
                ++shown;
        QCOMPARE(shown, 3);
    }

    // 条件 again: a cancelled dialog keeps rows and conditions; a range that
    // touches no period clears the grid and says so.
    void laterRuns()
    {
        TQueryResultWindow *w = OpenResultWindow(InStoreQuery(), "2003.01.01", "2003.01.31");
        QCOMPARE(w->sgdview->Model()->rowCount(), 3);
        const QString memo = w->Memo1->toPlainText();
        DialogRunner::QueueScript([](QDialog &d) { d.reject(); });
        w->btnsearchClick();
        QCOMPARE(w->sgdview->Model()->rowCount(), 3);
        QCOMPARE(w->Memo1->toPlainText(), memo);
        QCOMPARE(w->Values().begin, QStringLiteral("20030101"));

        DialogRunner::QueueScript([](QDialog &d) {
            auto &c = static_cast<TQueryConditionDialog &>(d);
            QCOMPARE(c.edtbegindate->text(), QStringLiteral("2003.01.01"));
            c.SetDates("2002.01.01", "2002.12.31");
            c.btnOkClick();
        });
        w->btnsearchClick();
        QCOMPARE(w->sgdview->Model()->rowCount(), 0);
        QCOMPARE(ShownTexts(), QStringList{QStringLiteral("所选日期范围内没有业务期")});
    }

    // A begin date after the end date runs nothing; the memo shows the
    // rejected dates and the next 条件 offers them to be put right.
    void rejectedRangeStays()
    {
        TQueryResultWindow *w = OpenResultWindow(InStoreQuery(), "2003.01.01", "2003.01.31");
        QCOMPARE(w->sgdview->Model()->rowCount(), 3);
        DialogRunner::QueueScript([](QDialog &d) {
            auto &c = static_cast<TQueryConditionDialog &>(d);
            c.SetDates("2003.02.10", "2003.02.01");
            c.btnOkClick();
        });
        w->btnsearchClick();
        QCOMPARE(ShownTexts(), QStringList{QStringLiteral("起始日期不能大于结束日期!")});
        QVERIFY(!w->IsRunning());
        QCOMPARE(w->sgdview->Model()->rowCount(), 3);
        QCOMPARE(w->Memo1->toPlainText(), QStringLiteral("     开始日期：2003.02.10") +
                                              QString(50, u' ') + QStringLiteral("结束日期：2003.02.01"));
        QString offered;
        DialogRunner::QueueScript([&](QDialog &d) {
            auto &c = static_cast<TQueryConditionDialog &>(d);
            offered = c.edtbegindate->text() + u'-' + c.edtenddate->text();
            d.reject();
        });
        w->btnsearchClick();
        QCOMPARE(offered, QStringLiteral("2003.02.10-2003.02.01"));
    }

    // Cancelling a running query leaves the rows and the memo of the run before.
    void cancelKeepsThePreviousResult()
    {
        TQueryResultWindow *w = OpenResultWindow(InStoreQuery(), "2003.01.01", "2003.01.31");
        const QString memo = w->Memo1->toPlainText();
        TQueryValues v = w->Values();
        v.end = "20031231";
        w->RunQuery(v);
        QVERIFY(w->IsRunning());
        QVERIFY(w->btncancel->isVisibleTo(w));
        w->btncancel->click();
        QVERIFY(!w->IsRunning());
        QTest::qWait(300);
        QCOMPARE(w->sgdview->Model()->rowCount(), 3);
        QCOMPARE(w->Memo1->toPlainText(), memo);
        QCOMPARE(w->Values().end, QStringLiteral("20030131"));
    }

    // A sum longer than its column's title and cells widens the column: the
    // footer shows it whole (not "114…").
    void footerSumsShowWhole()
    {
        QueryFixture::AddMany(1140);
        TQueryResultWindow *w = OpenResultWindow(InStoreQuery(), "2003.01.01", "2003.12.31");
        QCOMPARE(FooterOf(w, "f_sl"), QStringLiteral("1147.00"));
        QCOMPARE(CutFooters(*w->sgdview), QStringList());
    }

    // "取消" has the keyboard while a run goes (the grid keeps Tab): Enter or
    // Space on it cancels the run, the rows and the conditions of the run
    // before stay, and the keyboard goes back to the grid. Esc still closes
    // the whole window.
    void cancelByKeys_data()
    {
        QTest::addColumn<int>("key");
        QTest::newRow("Return") << int(Qt::Key_Return);
        QTest::newRow("Enter") << int(Qt::Key_Enter);
        QTest::newRow("Space") << int(Qt::Key_Space);
        QTest::newRow("Escape") << int(Qt::Key_Escape);
    }
    void cancelByKeys()
    {
        QFETCH(int, key);
        QPointer<TQueryResultWindow> w = OpenResultWindow(InStoreQuery(), "2003.01.01", "2003.01.31");
        QVERIFY(QTest::qWaitForWindowActive(m_area.get()));
        QCOMPARE(QApplication::focusWidget(), w->sgdview->View());
        const QString memo = w->Memo1->toPlainText();
        TQueryValues v = w->Values();
        v.end = "20031231";
        w->RunQuery(v);
        QVERIFY(w->IsRunning());
        QCOMPARE(QApplication::focusWidget(), w->btncancel);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
        if (key == Qt::Key_Escape) {
            QTRY_VERIFY(!w || !w->isVisible());
            return;
        }
        QVERIFY(!w->IsRunning());
        QVERIFY(!w->btncancel->isVisibleTo(w));
        QCOMPARE(QApplication::focusWidget(), w->sgdview->View());
        QTest::qWait(300);
        QCOMPARE(w->sgdview->Model()->rowCount(), 3);
        QCOMPARE(w->Memo1->toPlainText(), memo);
        QCOMPARE(w->Values().end, QStringLiteral("20030131"));
        QVERIFY(ShownTexts().isEmpty());
    }

    // While a query runs, no key carries the keyboard off "取消": Tab and
    // Shift+Tab (into the grid, where they would only move between cells)
    // and the arrow keys leave it there; Enter then cancels.
    void tabDuringARunKeepsCancel()
    {
        QPointer<TQueryResultWindow> w =
            OpenResultWindow(InStoreQuery(), "2003.01.01", "2003.01.31");
        QVERIFY(QTest::qWaitForWindowActive(m_area.get()));
        QCOMPARE(QApplication::focusWidget(), w->sgdview->View());
        TQueryValues v = w->Values();
        v.end = "20031231";
        w->RunQuery(v);
        QVERIFY(w->IsRunning());
        QCOMPARE(QApplication::focusWidget(), w->btncancel);
        for (QWidget *had : FocusAfterKeys())
            QCOMPARE(had, w->btncancel);
        QVERIFY(w->IsRunning());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QVERIFY(!w->IsRunning());
        QCOMPARE(QApplication::focusWidget(), w->sgdview->View());
        QCOMPARE(w->Values().end, QStringLiteral("20030131"));
    }

    // The window's first run cancelled: 条件 offers its conditions (not the
    // blank ones of no run), and so after a later cancelled run.
    void cancelledFirstRunKeepsItsConditions()
    {
        TWindowArgs dialogArgs;
        dialogArgs.date = "2003.01.05";
        const TQueryDescription &q = InStoreQuery();
        std::unique_ptr<QWidget> made(CreateWindow(q.conditionClass, dialogArgs));
        auto *dialog = qobject_cast<TQueryConditionDialog *>(made.get());
        QVERIFY(dialog);
        dialog->SetDates("2003.01.05", "2003.02.20");
        TWindowArgs args;
        args.condition = dialog;
        // The frame active before the run starts: waiting for it while the
        // run goes would let the run end first.
        m_area->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_area.get()));
        QPointer<TQueryResultWindow> w =
            qobject_cast<TQueryResultWindow *>(CreateWindow(q.windowClass, args));
        QVERIFY(w);
        ShowAsMdiChild(w);
        QVERIFY(w->IsRunning());
        // "取消" has the keyboard and shows it, from the first run on.
        QCOMPARE(QApplication::focusWidget(), w->btncancel);
        QVERIFY(w->btncancel->window()->testAttribute(Qt::WA_KeyboardFocusChange));
        w->btncancel->click();
        QVERIFY(!w->IsRunning());
        auto offer = [&] {
            QString offered;
            DialogRunner::QueueScript([&](QDialog &d) {
                auto &c = static_cast<TQueryConditionDialog &>(d);
                offered = c.edtbegindate->text() + u'-' + c.edtenddate->text();
                c.btnOkClick();
            });
            QSignalSpy done(w.data(), &TQueryResultWindow::queryDone);
            w->btnsearchClick();
            if (w->IsRunning())
                done.wait(20000);
            return offered;
        };
        QCOMPARE(offer(), QStringLiteral("2003.01.05-2003.02.20"));
        QVERIFY2(ShownTexts().isEmpty(), qPrintable(ShownTexts().join('|')));
        QVERIFY(w->sgdview->Model()->rowCount() > 0);

        TQueryValues v = w->Values();
        v.begin = "20030110";
        w->RunQuery(v);
        QVERIFY(w->IsRunning());
        w->btncancel->click();
        QCOMPARE(w->Values().begin, QStringLiteral("20030105"));
        QCOMPARE(offer(), QStringLiteral("2003.01.10-2003.02.20"));
    }

    // Cancelled after its first screen was shown: the rows before come back,
    // and the columns as the operator left them (the first screen shows in
    // them too, not at default widths).
    void cancelAfterTheFirstScreen()
    {
        QueryFixture::AddMany(500);
        TQueryResultWindow *w = OpenResultWindow(InStoreQuery(), "2003.01.01", "2003.01.31");
        TResultModel *m = w->sgdview->Model();
        QCOMPARE(m->rowCount(), 3);
        auto layout = [w] {
            QStringList columns;
            for (int p = 0; p < w->sgdview->ColumnCount(); ++p)
                columns << w->sgdview->ColumnTitle(p) + u' ' +
                               QString::number(w->sgdview->ColumnWidth(p));
            return columns;
        };
        w->sgdview->SetColumnWidth(1, 333);
        const QStringList before = layout();
        QStringList firstScreen;
        int seen = 0;
        // After the window has shown the first screen, before the rest comes.
        auto *runner = w->findChild<TQueryRunner *>();
        QVERIFY(runner);
        connect(runner, &TQueryRunner::firstRows, this, [&] {
            if (m->rowCount() == TQueryRunner::kFirstRows && w->IsRunning()) {
                seen = m->rowCount();
                firstScreen = layout();
                w->btncancelClick();
            }
        });
        TQueryValues v = w->Values();
        v.end = "20031231";
        w->RunQuery(v);
        QTRY_COMPARE(seen, TQueryRunner::kFirstRows);
        QTRY_VERIFY(!w->IsRunning());
        QTest::qWait(200);
        QCOMPARE(m->rowCount(), 3);
        QCOMPARE(w->Values().end, QStringLiteral("20030131"));
        QCOMPARE(FooterOf(w, "f_je"), QStringLiteral("60.00"));
        QCOMPARE(firstScreen.value(1), before.value(1));
        QCOMPARE(layout(), before);
    }

    // The dialog refuses what it can check before the run.
    void dialogChecks_data()
    {
        QTest::addColumn<QString>("own");
        QTest::addColumn<bool>("ticked");
        QTest::addColumn<QString>("store");
        QTest::addColumn<QString>("begin");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("refused"); // the field that takes the keyboard
        const QString scope = kStoreScopeMessage;
        QTest::newRow("unticked") << "0101" << false << "" << "2003.01.01" << scope << "edtckbm";
        QTest::newRow("other store") << "0101" << true << "0102" << "2003.01.01" << scope << "edtckbm";
        QTest::newRow("inside") << "0101" << true << "010105" << "2003.01.01" << "" << "";
        QTest::newRow("unbound") << "" << false << "99" << "2003.01.01" << "" << "";
        QTest::newRow("bad date") << "" << false << "" << "2003.02.30"
                                  << QStringLiteral("开始日期输入错误,请重新输入") << "edtbegindate";
    }
    void dialogChecks()
    {
        QFETCH(QString, own);
        QFETCH(bool, ticked);
        QFETCH(QString, store);
        QFETCH(QString, begin);
        QFETCH(QString, message);
        QFETCH(QString, refused);
        g_sOperatorStore = own;
        TQueryConditionDialog d(InStoreQuery());
        d.SetDates(begin, "2003.03.31");
        d.checks.value("ckbm")->setChecked(ticked);
        d.edits.value("ckbm")->setText(store);
        d.btnOkClick();
        QCOMPARE(ShownTexts().value(0), message);
        QCOMPARE(d.result() == QDialog::Accepted, message.isEmpty());
        if (!refused.isEmpty())
            QCOMPARE(d.focusWidget() ? d.focusWidget()->objectName() : QString(), refused);
        // A refused date is selected for the date typed next.
        if (refused.endsWith(u"date")) {
            auto *field = qobject_cast<QLineEdit *>(d.focusWidget());
            QCOMPARE(field->selectedText(), field->text());
        }
    }

    // By keys: the dialog opens with the keyboard in 开始日期, its date
    // selected, so a date typed whole replaces it rather than running on
    // after it; a refused date has the keyboard back, selected again.
    void datesTypedWhole()
    {
        TQueryConditionDialog d(InStoreQuery());
        d.SetDates("2003.01.01", "2003.03.31");
        d.show();
        d.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&d));
        QCOMPARE(QApplication::focusWidget(), d.edtbegindate);
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("2003.02.30"));
        QCOMPARE(d.edtbegindate->text(), QStringLiteral("2003.02.30"));
        d.btnOk->setFocus();
        QTest::keyClick(d.btnOk, Qt::Key_Return);
        QCOMPARE(ShownTexts(), QStringList{QStringLiteral("开始日期输入错误,请重新输入")});
        QCOMPARE(QApplication::focusWidget(), d.edtbegindate);
        QCOMPARE(d.edtbegindate->selectedText(), QStringLiteral("2003.02.30"));
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("2003.02.03"));
        d.btnOk->setFocus();
        QTest::keyClick(d.btnOk, Qt::Key_Return);
        QCOMPARE(d.result(), int(QDialog::Accepted));
        QCOMPARE(d.Values().begin, QStringLiteral("20030203"));
    }

    // Stock-out: a reversed or uneven range stops OK, ticked or not.
    void outStoreRangeChecked()
    {
        TQueryConditionDialog d(OutStoreQuery());
        d.SetDates("2003.01.01", "2003.03.31");
        d.edits.value("bmbm")->setText("005|001");
        d.btnOkClick();
        QCOMPARE(ShownTexts(),
                 QStringList{QStringLiteral("请正确输入编码并将范围规定在同一级,如（001|005）")});
        QVERIFY(d.result() != QDialog::Accepted);
    }

    // The transfer dialog's calendars start on the workstation's clock, the
    // others' on the server's.
    void calendarClocks()
    {
        for (const TQueryDescription *q : {&MoveStoreQuery(), &InStoreQuery()}) {
            TQueryConditionDialog d(*q);
            QDate shown;
            DialogRunner::QueueScript([&](QDialog &picker) {
                shown = static_cast<TCalendarPicker &>(picker).mc->selectedDate();
            });
            d.findChild<QToolButton *>(QStringLiteral("btnbegindate"))->click();
            QCOMPARE(shown, q == &MoveStoreQuery() ? QDate::currentDate() : QDate(2003, 3, 10));
        }
    }

    // Profit/loss without batch accounting: the type takes the batch's
    // place and the status the type's; the remark keeps its own.
    void profitLossLayoutWithoutBatches()
    {
        auto places = [] {
            TQueryConditionDialog d(ProfitAndLossQuery());
            auto *grid = qobject_cast<QGridLayout *>(d.cmbscbz->parentWidget()->layout());
            auto at = [grid](QWidget *w) {
                int row = -1, col = -1, rows = 0, cols = 0;
                if (w)
                    grid->getItemPosition(grid->indexOf(w), &row, &col, &rows, &cols);
                return QPoint(col, row);
            };
            return QList<QPoint>{at(d.edits.value("pc")), at(d.types.value("sylx")),
                                 at(d.cmbscbz), at(d.edits.value("bz"))};
        };
        enum { batch, type, status, remark };
        g_bBatchAccounting = true;
        const QList<QPoint> with = places();
        g_bBatchAccounting = false;
        const QList<QPoint> without = places();
        QCOMPARE(without[batch], QPoint(-1, -1));
        QCOMPARE(without[type], with[batch]);
        QCOMPARE(without[status], with[type]);
        QCOMPARE(without[remark], with[remark]);
    }

private:
    std::unique_ptr<QMdiArea> m_area;
};

PELLAM_DB_TEST(tst_QueryWindows)
#include "tst_QueryWindows.moc"

/*
 * Checks the operation log: the SQL that finds entries across periods, the deletion of a range,
 * and the windows that drive both. AddLogs stores seven entries in the tables of two periods, and
 * each has a remark of its own, so the tests compare sorted lists of remarks. SQL tests go through
 * Search, which turns two dates into periods and time limits for BuildLogSearch; window tests read
 * the grid through GridColumn. Dialogs are answered by scripts queued before the click that opens
 * them. init sets up the database, the clock and the start date anew before each test.
 */
#include "TestDatabase.h"
#include "TestRegistry.h"

#include "frm_carryoversearch.h"
#include "frm_datecondition.h"
#include "frm_logsearch.h"
#include "frm_logsearchcondition.h"
#include "fun_LogSearch.h"
#include "fun_Prompt.h"
#include "fun_Public.h"
#include "fun_SQLPublic.h"
#include "fun_Schema.h"
#include "fun_SearchPublic.h"
#include "gui_DialogRunner.h"
#include "gui_ResultGrid.h"
#include "var_GlobeUnit.h"

#include <QtTest>
#include <QtWidgets>

namespace {

// Periods 200301 (January, closed) and 200302 (open) with their logs.
void AddLogs()
{
    TTransaction t;
    ExecSql("UPDATE tbxtjzq SET f_qsrq = '20030101', f_jsrq = '20030131' WHERE f_jzq = '200301'");
    CreatePeriodTables("200302");
    // An end date of 99999999 marks the period as still open; as eight-digit text it sorts after
    // every real date. The tables of 200302 are created first because the inserts below go into
    // them.
    ExecSql("INSERT INTO tbxtjzq (f_jzq, f_qsrq, f_jsrq) VALUES ('200302', '20030201', '99999999')");
    const char *ops[][2] = {{"001", "张三"}, {"002", "李四"}, {"101", "王五"}};
    for (const char *p : {"200301", "200302"})
        for (const auto &o : ops)
            ExecSql(QString("INSERT INTO %1 (f_czybm, f_czymc) VALUES (?, ?)")
                        .arg(PeriodTable(p, "czyda")),
                    {o[0], QString::fromUtf8(o[1])});
    // Each row serves a case: 盘点表 and 盘点 share a right but not an operator, 跨期 is kept in 200301
    // though it ends in February, 长时 lasts three days, and 出库 has an empty exit time, which means
    // the entry is still open. A new row needs a remark not used here, or the tests can't tell the
    // two apart.
    const char *rows[][6] = {
        // period, operator, right, enter, exit, remark
        {"200301", "001", "020101", "200301051000", "200301051100", "入库"},
        {"200301", "002", "030203", "200301151230", "200301151300", "盘点表"},
        {"200301", "101", "030203", "200301201000", "200301201030", "盘点"},
        {"200301", "001", "0602", "200301311000", "200302010900", "跨期"},
        {"200301", "101", "0603", "200301100900", "200301121000", "长时"},
        {"200302", "002", "020201", "200302031000", "", "出库"},
        {"200302", "001", "0603", "200302101000", "200302101010", "参数"},
    };
    for (const auto &r : rows)
        ExecSql(QString("INSERT INTO %1 (f_czybm, f_qxbm, f_jrsj, f_tcsj, f_bz) VALUES (?, ?, ?, ?, ?)")
                    .arg(PeriodTable(r[0], "czrz")),
                {r[1], r[2], r[3], r[4], QString::fromUtf8(r[5])});
    t.Commit();
}

// Returns each field as text, a NULL as an empty string. The rows are sorted field by field, so
// expected lists don't depend on the order in which the database delivers them.
QList<QStringList> Rows(const QString &sql, const QVariantList &params)
{
    QSqlQuery q = ExecSql(sql, params);
    QList<QStringList> rows;
    while (q.next()) {
        QStringList r;
        for (int i = 0; i < q.record().count(); ++i)
            r << q.value(i).toString();
        rows << r;
    }
    std::sort(rows.begin(), rows.end());
    return rows;
}

// For 20030115 to 20030205 the time limits are 200301150000 and 200302052400. Times are compared
// as 12-digit text, and 2400 sorts after 2359, so the whole last day is inside. Without the third
// argument no condition applies.
QList<QStringList> Search(const QString &from, const QString &to, const TLogConditions &c = {})
{
    QVariantList params;
    const QString sql =
        BuildLogSearch(GetPeriodList(from, to).split(';', Qt::SkipEmptyParts), LogRangeBegin(from),
                       LogRangeEnd(to), c, &params);
    return Rows(sql, params);
}

// The remark is the sixth field, after operator code and name, module name, enter time and exit
// time. Duplicates are kept, so an entry listed twice makes the comparison fail.
QStringList Remarks(const QList<QStringList> &rows)
{
    QStringList r;
    for (const QStringList &row : rows)
        r << row.value(5);
    r.sort();
    return r;
}

// Reads the text the grid displays, not the stored value: 200301151230 comes back as
// 2003年01月15日12点30分. The field must be one of the model's. Sorting leaves the order of the grid
// rows unchecked.
QStringList GridColumn(TResultGrid *grid, const QString &field)
{
    QStringList values;
    const int col = grid->Model()->FieldIndex(field);
    for (int r = 0; r < grid->Model()->rowCount(); ++r)
        values << grid->Model()->DisplayText(r, col);
    values.sort();
    return values;
}

} // namespace

// init doesn't set g_sCurPeriod, so a test whose window depends on the current period assigns it
// before making the window.
class tst_LogSearch : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { DialogRunner::SetScripted(true); }
    void init()
    {
        PELLAM_OPEN_NEW_DB();
        AddLogs();
        // Today becomes 10 February 2003, the day of the 参数 entry and a day of the open period.
        // The start date below is the lower limit that the condition window holds a range against.
        SetTestNow(QDateTime(QDate(2003, 2, 10), QTime(11, 0)));
        g_sStartDate = "20030101";
        Prompt::ClearShown();
        DialogRunner::Clear();
    }
    void cleanupTestCase() { SetTestNow(QDateTime()); }

    // One statement per period joined by " union all ": rows of both
    // periods, the entry that spans them, names joined, times in Chinese.
    void rangeOverTwoPeriods()
    {
        QVariantList params;
        const QString sql = BuildLogSearch({"200301", "200302"}, "200301150000", "200302052400",
                                           TLogConditions(), &params);
        QCOMPARE(sql.count(" union all "), 1);
        // Four of the seven entries match: 入库 and 长时 ended before 15 January, and 参数 began on 10
        // February, after the range.
        const QList<QStringList> rows = Search("20030115", "20030205");
        QCOMPARE(Remarks(rows), QStringList({"出库", "盘点", "盘点表", "跨期"}));
        const QStringList stocktaking = *std::find_if(rows.begin(), rows.end(), [](auto &r) {
            return r.value(5) == "盘点表";
        });
        QCOMPARE(stocktaking, QStringList({"002", "李四", "盘点表录入", "2003年01月15日12点30分",
                                           "2003年01月15日13点00分", "盘点表"}));
        const QStringList open = *std::find_if(rows.begin(), rows.end(), [](auto &r) {
            return r.value(5) == "出库";
        });
        // An empty exit time has to stay empty and not come out as date characters without digits.
        QCOMPARE(open.value(4), QString());
    }

    // An entry opened before the range and closed after it is listed; one
    // still open is listed only when it was opened inside the range.
    void spansAndOpenEntries()
    {
        // 长时 runs from the 10th, 09:00, to the 12th, 10:00, so neither of its ends lies in the
        // range. 出库, open since 3 February, is missing on the 4th and 5th but found on the 3rd.
        QCOMPARE(Remarks(Search("20030111", "20030111")), QStringList({"长时"}));
        QCOMPARE(Remarks(Search("20030204", "20030205")), QStringList());
        QCOMPARE(Remarks(Search("20030203", "20030203")), QStringList({"出库"}));
    }

    // The number before "=" is the item: 0 operator code, 1 operator name, 2 module code, 3 module
    // name, 4 remark. A leading "!" leaves the item unticked. Ticked items must all hold: 盘 alone
    // finds the entries of operators 002 and 101, and code 00 then leaves only that of 002.
    void conditions_data()
    {
        QTest::addColumn<QStringList>("set"); // item=value, ticked
        QTest::addColumn<QStringList>("remarks");
        QTest::newRow("code 00 and remark 盘")
            << QStringList{"0=00", "4=盘"} << QStringList{"盘点表"};
        QTest::newRow("remark alone") << QStringList{"4=盘"} << QStringList{"盘点", "盘点表"};
        QTest::newRow("empty value drops it") << QStringList{"0=", "4=盘"}
                                              << QStringList{"盘点", "盘点表"};
        QTest::newRow("unticked drops it") << QStringList{"!0=00", "4=盘"}
                                           << QStringList{"盘点", "盘点表"};
        QTest::newRow("operator name") << QStringList{"1=张"} << QStringList{"入库", "跨期"};
        QTest::newRow("module code") << QStringList{"2=0302"}
                                     << QStringList{"盘点", "盘点表"};
        QTest::newRow("module name") << QStringList{"3=入库单"} << QStringList{"入库"};
        // As a LIKE pattern, % would match each remark; as a plain character it occurs in none of
        // them.
        QTest::newRow("wildcards are literal") << QStringList{"4=%"} << QStringList{};
    }
    void conditions()
    {
        QFETCH(QStringList, set);
        QFETCH(QStringList, remarks);
        TLogConditions c;
        for (QString s : set) {
            const bool ticked = !s.startsWith('!');
            // This removes each "!" in the text, so a value in the table above can't contain one.
            s.remove('!');
            const int item = s.section('=', 0, 0).toInt();
            c.values[item] = s.section('=', 1);
            c.ticked[item] = ticked;
        }
        QCOMPARE(Remarks(Search("20030101", "20030131", c)), remarks);
    }

    // The second entry of a line starts after 75 bytes, a Chinese character counting as two. The
    // begin date takes 5 + 10 + 10 = 25, so 50 spaces follow; the operator code takes 5 + 12 + 2 =
    // 19, so 56 follow. The operator name has a value but no tick and is left out, and the remark
    // comes ahead of the module name.
    void noteListsTheConditionsTwoToALine()
    {
        TLogConditions c;
        c.values[TLogConditions::OperatorCode] = "00";
        c.values[TLogConditions::Remark] = "盘";
        c.values[TLogConditions::ModuleName] = "入库";
        c.values[TLogConditions::OperatorName] = "unticked";
        c.ticked[TLogConditions::OperatorCode] = c.ticked[TLogConditions::Remark] =
            c.ticked[TLogConditions::ModuleName] = true;
        const QStringList lines =
            LogNoteText("20030115", "20030205", c, &IndentToColumn).split('\n');
        QCOMPARE(lines.size(), 3);
        QCOMPARE(lines.at(0), "     开始日期：2003.01.15" + QString(50, ' ') + "结束日期：2003.02.05");
        QCOMPARE(lines.at(1), "     操作员编码：00" + QString(75 - 19, ' ') + "备注：盘");
        QCOMPARE(lines.at(2), QString("     模块名称：入库"));
    }

    // Deleting over two periods removes the rows of both in one go; rows
    // entered before the range or left after it stay.
    void deletingARangeOverTwoPeriods()
    {
        // The limits here are plain eight-digit dates. 跨期 goes because both its ends, 31 January
        // and 1 February, lie inside; 出库 goes although it is still open, as it was entered on 3
        // February.
        DeleteLogRange({"200301", "200302"}, "20030115", "20030205");
        QCOMPARE(Remarks(Search("20030101", "20030228")), QStringList({"入库", "参数", "长时"}));
    }

    // The end date 99999999 is what turns into dashes; the real end of the closed period is
    // written out.
    void periodListShowsTheOpenPeriodWithDashes()
    {
        const QList<QStringList> rows = Rows(PeriodListQuery(), {});
        QCOMPARE(rows, QList<QStringList>({{"2003年第01期", "2003年01月01日", "2003年01月31日", ""},
                                           {"2003年第02期", "2003年02月01日", "----年--月--日", ""}}));
    }

    // The window opens on today's log of the current period, then the
    // condition window sets a range over both periods and a condition.
    void logWindowRunsTheConditions()
    {
        g_sCurPeriod = "200302";
        Tfrmlogsearch w;
        // Only 参数 belongs to today. 出库 is still open but was entered a week earlier, so it isn't
        // listed.
        QCOMPARE(GridColumn(w.sgdview, "f_bz"), QStringList({"参数"}));
        QCOMPARE(w.sgdview->Model()->Title(w.sgdview->Model()->FieldIndex("f_jrsj")),
                 QString("进入时间"));

        // The script runs while btnsearchClick has the dialog open, so the grid can be checked as
        // soon as the call returns. The cast to a reference throws if some other dialog appears.
        DialogRunner::QueueScript([](QDialog &d) {
            auto &c = dynamic_cast<Tfrmlogsearchcondition &>(d);
            c.edtbegindate->setText("2003.01.15");
            c.edtenddate->setText("2003.02.05");
            c.btnallselectClick();
            c.edits[TLogConditions::Remark]->setText("盘");
            c.btnOk->click();
        });
        w.btnsearchClick();
        QCOMPARE(Prompt::Shown().size(), 0);
        QCOMPARE(GridColumn(w.sgdview, "f_bz"), QStringList({"盘点", "盘点表"}));
        QCOMPARE(GridColumn(w.sgdview, "f_jrsj"),
                 QStringList({"2003年01月15日12点30分", "2003年01月20日10点00分"}));
        QVERIFY(w.mmocondition->toPlainText().contains("备注：盘"));
        QCOMPARE(w.BeginTime(), QString("200301150000"));
        QCOMPARE(w.EndTime(), QString("200302052400"));

        // The remembered values come back; a range before the start is refused.
        DialogRunner::QueueScript([](QDialog &d) {
            auto &c = dynamic_cast<Tfrmlogsearchcondition &>(d);
            QCOMPARE(c.edits[TLogConditions::Remark]->text(), QString("盘"));
            QCOMPARE(c.edtbegindate->text(), QString("2003.01.15"));
            c.edtbegindate->setText("2002.12.31");
            c.btnOk->click();
        });
        w.btnsearchClick();
        // Shown boxes add up from ClearShown in init: none after the first search and one now, so
        // this refusal showed exactly one.
        QCOMPARE(Prompt::Shown().size(), 1);
        QCOMPARE(Prompt::Shown().last().text, QString("起始日期不能小于启用日期!"));

        // Both dates lie after the start date, so only their order can be the reason for the
        // refusal.
        DialogRunner::QueueScript([](QDialog &d) {
            auto &c = dynamic_cast<Tfrmlogsearchcondition &>(d);
            c.edtbegindate->setText("2003.02.05");
            c.edtenddate->setText("2003.01.15");
            c.btnOk->click();
        });
        w.btnsearchClick();
        QCOMPARE(Prompt::Shown().last().text, QString("起始日期不能大于结束日期!"));

        // A cancelled dialog refits the columns all the same.
        for (int p = 0; p < w.sgdview->ColumnCount(); ++p)
            w.sgdview->SetColumnWidth(p, 3);
        DialogRunner::QueueScript([](QDialog &d) { d.reject(); });
        w.btnsearchClick();
        // The width 3 is just a marker: a larger one proves that the column was fitted again
        // although no query ran.
        for (int p = 0; p < w.sgdview->ColumnCount(); ++p)
            QVERIFY2(w.sgdview->ColumnWidth(p) > 3, qPrintable(QString::number(p)));
    }

    // The dialog proposes today as its begin date. Moved back to 1 February, the range takes in 出库
    // and 参数, while 跨期, entered on 31 January, stays. The grid was showing 参数, so its being empty
    // proves that the query ran again.
    void deletionDialogRunsTheQueryAgain()
    {
        g_sCurPeriod = "200302";
        Tfrmlogsearch w;
        DialogRunner::QueueScript([](QDialog &d) {
            auto &c = dynamic_cast<Tfrmdatecondition &>(d);
            QCOMPARE(c.edtbegindate->text(), QString("2003.02.10"));
            c.edtbegindate->setText("2003.02.01");
            c.btnOk->click();
        });
        w.btncleanClick();
        QCOMPARE(Prompt::Shown().size(), 0);
        QCOMPARE(w.sgdview->Model()->rowCount(), 0);
        QCOMPARE(Remarks(Search("20030101", "20030228")),
                 QStringList({"入库", "盘点", "盘点表", "跨期", "长时"}));
    }

    void periodListWindow()
    {
        Tfrmcarryoversearch w;
        // A dash sorts before a digit, which puts the open period first in this sorted list.
        QCOMPARE(GridColumn(w.sgdview, "f_jsrq"), QStringList({"----年--月--日", "2003年01月31日"}));
        QCOMPARE(w.sgdview->ColumnTitle(0), QString("结转期"));
        QVERIFY(w.sgdview->FooterVisible());
    }

    // "退出" and Esc close the window together with its MDI frame.
    void exitClosesTheFrame()
    {
        QMdiArea area;
        auto *w = new Tfrmcarryoversearch;
        w->setAttribute(Qt::WA_DeleteOnClose);
        QMdiSubWindow *sub = area.addSubWindow(w);
        sub->setAttribute(Qt::WA_DeleteOnClose);
        area.show();
        sub->show();
        // The key goes to the table inside the window, where the operator's focus would be, so Esc
        // has to take effect from there.
        QTest::keyClick(w->sgdview->View(), Qt::Key_Escape);
        // Delete-on-close only posts the deletion, and no event loop runs here to carry it out.
        // Without this call the frame could still be in the list checked next.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(area.subWindowList().isEmpty());
    }
};

// The class with Q_OBJECT is defined in a .cpp file, so its moc output has to be included after
// it.
PELLAM_DB_TEST(tst_LogSearch)
#include "tst_LogSearch.moc"

#pragma once
// Helpers of the bill browser tests: the stock totals to compare before and
// after a deletion, the last message shown, a further period, and a browser
// window shown and active so that its keys reach it.
#include "PostingFixture.h"
#include "ShownText.h"
#include "TestDatabase.h"

#include "fun_CurrentPeriod.h"
#include "fun_Prompt.h"
#include "fun_Public.h"
#include "fun_SQLPublic.h"
#include "fun_Schema.h"
#include "gui_BillBrowser.h"
#include "gui_DialogRunner.h"
#include "gui_TitleGrids.h"
#include "var_GlobeUnit.h"

#include <QAction>
#include <QToolBar>
#include <QtTest>
#include <cmath>
#include <memory>

namespace BrowserFixture {

// What the browser tests start from, in a new database of period 200301
// (from 20030101): materials 001001 "螺丝" (tax rate 13) and 001002 "垫片"
// (17), store rooms 01 "一号库" and 02 "二号库", operator 000 signed on, the
// clock at 2003-01-31, message boxes and dialogs answered by the test.
inline void Prepare()
{
    PostingFixture::AddMaterials({"001001", "001002"});
    ExecSql(QStringLiteral("UPDATE %1 SET f_clmc = '螺丝', f_clsl = 13 WHERE f_clbm = '001001'")
                .arg(CurTable("clda")));
    ExecSql(QStringLiteral("UPDATE %1 SET f_clmc = '垫片', f_clsl = 17 WHERE f_clbm = '001002'")
                .arg(CurTable("clda")));
    ExecSql(QStringLiteral("INSERT INTO %1 (f_ckbm, f_ckmc) VALUES ('01', '一号库'), "
                           "('02', '二号库')")
                .arg(CurTable("ckda")));
    ExecSql(QStringLiteral("UPDATE tbxtjzq SET f_qsrq = '20030101'"));
    g_sOperatorCode = QStringLiteral("000");
    SetTestNow(QDateTime(QDate(2003, 1, 31), QTime(9, 0)));
    Prompt::ClearShown();
    DialogRunner::Clear();
    DialogRunner::SetScripted(true);
}

inline void Finish()
{
    DialogRunner::SetScripted(false);
    SetTestNow(QDateTime());
}

// The stock and payables totals with their figures (columns ending in "sl",
// "je" or "fk"), rows whose figures are all zero left out: a reversal keeps
// the rows a posting created and zeroes them.
inline QStringList Totals()
{
    QStringList all;
    for (const char *suffix : {"clrhj", "clyhj", "clrpc", "clypc", "yfrhj", "yfyhj"}) {
        QSqlQuery q = ExecSql(QStringLiteral("SELECT * FROM %1").arg(CurTable(suffix)));
        while (q.next()) {
            QStringList cols;
            bool moved = false;
            for (int i = 0; i < q.record().count(); ++i) {
                const QString name = q.record().fieldName(i).toLower();
                const bool figure =
                    name.endsWith(u"sl") || name.endsWith(u"je") || name.endsWith(u"fk");
                if (figure && std::abs(q.value(i).toDouble()) > 1e-9)
                    moved = true;
                if (figure || name == u"f_ckbm" || name == u"f_clbm" || name == u"f_gysbm" ||
                    name == u"f_rq" || name == u"f_cwbm" || name == u"f_pc")
                    cols << name + u'=' +
                                PostingFixture::Text(figure ? QVariant(q.value(i).toDouble())
                                                            : q.value(i));
            }
            if (moved)
                all << QString::fromLatin1(suffix) + u':' + cols.join(u'|');
        }
    }
    all.sort();
    return all;
}

// What a browser showing a bill whose first line holds the figure text
// cuts or leaves out: empty when a cell of the line shows it whole and no
// cell or total is cut.
template <class Browser> QString WideFigureFault(Browser &w, const QString &figure)
{
    bool shown = false;
    for (int c = 0; c < w.sgdinput->ColCount(); ++c)
        shown = shown || w.sgdinput->Cells(c, 1) == figure;
    if (!shown)
        return figure + QStringLiteral(" is in no cell of the line");
    if (const QStringList cut = ShownText::CutCells(*w.sgdinput); !cut.isEmpty())
        return QStringLiteral("cut cells: ") + cut.join(QStringLiteral(", "));
    for (const auto *total : {w.labjehj, w.labslhj})
        if (ShownText::OfLabel(*total) != total->text())
            return QStringLiteral("cut total: ") + total->text();
    return {};
}

inline QString LastShown()
{
    return Prompt::Shown().isEmpty() ? QString() : Prompt::Shown().constLast().text;
}

// A new period after the current one, from begin on; the current one ends
// the day before (both dates YYYYMMDD). The new period becomes current,
// with the materials, store rooms and operators of the one before.
inline void OpenNextPeriod(const QString &period, const QString &begin)
{
    const QString end = QDate::fromString(begin, QStringLiteral("yyyyMMdd"))
                            .addDays(-1)
                            .toString(QStringLiteral("yyyyMMdd"));
    ExecSql(QStringLiteral("UPDATE tbxtjzq SET f_jsrq = ? WHERE f_jzq = ?"), {end, g_sCurPeriod});
    {
        TTransaction t;
        CreatePeriodTables(period);
        for (const char *suffix : {"clda", "ckda", "czyda"})
            ExecSql(QStringLiteral("INSERT INTO %1 SELECT * FROM %2")
                        .arg(PeriodTable(period, QLatin1String(suffix)), CurTable(suffix)));
        t.Commit();
    }
    ExecSql(QStringLiteral("INSERT INTO tbxtjzq (f_jzq, f_qsrq, f_jsrq) VALUES (?, ?, '99999999')"),
            {period, begin});
    // The database's current period, as a carry-over leaves it: saves check it.
    WriteCurrentPeriod(period);
    g_sCurPeriod = period;
}

// The captions of the commands the tool bar shows.
inline QStringList VisibleCommands(const TBillBrowserWindow &w)
{
    QStringList visible;
    for (QAction *a : w.ToolBar1->actions())
        if (a->isVisible())
            visible << a->text();
    return visible;
}

// Makes the window the active one with the focus in its grid, so that keys
// typed there reach it.
inline bool Activate(TBillBrowserWindow &w)
{
    w.activateWindow();
    w.sgdinput->setFocus();
    return QTest::qWaitForWindowActive(&w);
}

// A browser window shown and active, so that its keys reach it.
template <class TWindow> std::unique_ptr<TWindow> ShownBrowser(const TWindowArgs &args = {})
{
    auto w = std::make_unique<TWindow>(args);
    w->show();
    if (!Activate(*w))
        qWarning("browser window not active");
    return w;
}

// The browser a drill-down opened (a window of its own), nullptr when none.
template <class TWindow> TWindow *DrillDownBrowser()
{
    for (QWidget *top : QApplication::topLevelWidgets())
        if (auto *b = qobject_cast<TWindow *>(top); b && b->Browser().IsDrillDown())
            return b;
    return nullptr;
}

} // namespace BrowserFixture

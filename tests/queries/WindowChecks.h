#pragma once
// What the query suites do with the windows and check of them as the
// operator sees them.
#include "fun_Prompt.h"
#include "gui_Launcher.h"
#include "gui_QueryConditionDialog.h"
#include "gui_QueryResultWindow.h"
#include "gui_ResultGrid.h"

#include <QApplication>
#include <QFontMetrics>
#include <QSignalSpy>
#include <QStringList>
#include <QStyle>
#include <QTableView>
#include <QTest>

// A result window as the launcher leaves it: its condition dialog answered
// with the range, the first run finished.
inline TQueryResultWindow *OpenResultWindow(const TQueryDescription &q, const QString &begin,
                                            const QString &end)
{
    TWindowArgs dialogArgs;
    dialogArgs.date = begin;
    std::unique_ptr<QWidget> made(CreateWindow(q.conditionClass, dialogArgs));
    auto *dialog = qobject_cast<TQueryConditionDialog *>(made.get());
    if (!dialog)
        return nullptr;
    dialog->SetDates(begin, end);
    TWindowArgs args;
    args.condition = dialog;
    auto *w = qobject_cast<TQueryResultWindow *>(CreateWindow(q.windowClass, args));
    QSignalSpy done(w, &TQueryResultWindow::queryDone);
    ShowAsMdiChild(w);
    if (w->IsRunning())
        done.wait(20000);
    return w;
}

// The texts of the boxes shown since Prompt::ClearShown.
inline QStringList ShownTexts()
{
    QStringList out;
    for (const Prompt::TShown &s : Prompt::Shown())
        out << s.text;
    return out;
}

// "title sum" of each shown column whose width cuts its footer text short
// ("114…"): wider than the cell's text margins on both sides and the grid
// line leave room for.
inline QStringList CutFooters(const TResultGrid &grid)
{
    const TResultModel *m = grid.Model();
    const QTableView *footer = grid.FooterView();
    const QFontMetrics fm(footer->font());
    const int margins =
        2 * (footer->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, footer) + 1) + 1;
    QStringList cut;
    for (int p = 0; p < grid.ColumnCount(); ++p) {
        const QString text = m->FooterText(grid.LogicalColumn(p));
        if (grid.ColumnVisible(p) && fm.horizontalAdvance(text) + margins > grid.ColumnWidth(p))
            cut << grid.ColumnTitle(p) + u' ' + text;
    }
    return cut;
}

// "title text" of each cell whose column is too narrow for it ("009001…"):
// its text in the grid's font and the cell's text margins on both sides.
inline QStringList CutCells(const TResultGrid &grid)
{
    const TResultModel *m = grid.Model();
    const QTableView *view = grid.View();
    const QFontMetrics fm(view->font());
    const int margins =
        2 * (view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1);
    QStringList cut;
    for (int p = 0; p < grid.ColumnCount(); ++p) {
        if (!grid.ColumnVisible(p))
            continue;
        for (int r = 0; r < m->rowCount(); ++r) {
            const QString text = m->DisplayText(r, grid.LogicalColumn(p));
            if (fm.horizontalAdvance(text) + margins > grid.ColumnWidth(p))
                cut << grid.ColumnTitle(p) + u' ' + text;
        }
    }
    return cut;
}

// Tab, Shift+Tab (as Backtab and as Shift with Tab) and the arrow keys
// pressed where the keyboard is; the widgets that had it after each.
inline QList<QWidget *> FocusAfterKeys()
{
    QList<QWidget *> seen;
    const QList<std::pair<Qt::Key, Qt::KeyboardModifiers>> keys = {
        {Qt::Key_Tab, Qt::NoModifier},        {Qt::Key_Tab, Qt::NoModifier},
        {Qt::Key_Backtab, Qt::ShiftModifier}, {Qt::Key_Tab, Qt::ShiftModifier},
        {Qt::Key_Right, Qt::NoModifier},      {Qt::Key_Down, Qt::NoModifier},
        {Qt::Key_Left, Qt::NoModifier},       {Qt::Key_Up, Qt::NoModifier}};
    for (const auto &[key, modifiers] : keys) {
        if (QWidget *w = QApplication::focusWidget())
            QTest::keyClick(w, key, modifiers);
        seen << QApplication::focusWidget();
    }
    return seen;
}

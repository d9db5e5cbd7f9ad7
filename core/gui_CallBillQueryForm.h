#pragma once
// The drill-down opener: a detail or stocktaking query opens one saved bill
// in the browser of its kind. The opener creates a new browser with the
// request (period, bill number) in its window arguments, strips its tool bar
// down to preview, print and exit, and shows it beside the browser the menu
// may have opened, which it leaves as it is. No log entry: the browser writes
// none when opened this way.
#include <QString>

class QToolBar;

// Unknown titles (also titles with extra blanks) open nothing.
void OpenBillQueryByTitle(const QString &title, const QString &period, const QString &billNo);

void OpenInBillForDrillDown(const QString &period, const QString &billNo);
void OpenOutBillForDrillDown(const QString &period, const QString &billNo);
void OpenMoveBillForDrillDown(const QString &period, const QString &billNo);
void OpenSyBillForDrillDown(const QString &period, const QString &billNo);
void OpenPdBillForDrillDown(const QString &period, const QString &billNo);

// Hides every button but "预览", "打印" and "退出", the separators and every
// panel placed on the bar. Always true.
bool StripToolBarForDrillDown(QToolBar *toolBar);

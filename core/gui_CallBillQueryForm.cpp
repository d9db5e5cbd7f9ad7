#include "gui_CallBillQueryForm.h"

#include "gui_Launcher.h"

#include <QToolBar>
#include <QToolButton>
#include <QWidgetAction>

namespace {
void OpenForDrillDown(const QString &browserClass, const QString &period, const QString &billNo)
{
    TWindowArgs args;
    args.drillPeriod = period;
    args.drillBillNo = billNo;
    // A new browser every time, also while one of its kind is open. It is
    // not the launcher's window: the menu's browser stays the one the menu
    // brings to the front, and its log entry stays open.
    QWidget *browser = CreateWindow(browserClass, args);
    if (auto *bar = browser->findChild<QToolBar *>(QStringLiteral("ToolBar1")))
        StripToolBarForDrillDown(bar);
    ShowAsMdiChild(browser);
}
} // namespace

void OpenInBillForDrillDown(const QString &period, const QString &billNo)
{
    OpenForDrillDown(QStringLiteral("Tfrminstorebillsearch"), period, billNo);
}

void OpenOutBillForDrillDown(const QString &period, const QString &billNo)
{
    OpenForDrillDown(QStringLiteral("Tfrmoutputbillsearch"), period, billNo);
}

void OpenMoveBillForDrillDown(const QString &period, const QString &billNo)
{
    OpenForDrillDown(QStringLiteral("Tfrmmovebillsearch"), period, billNo);
}

void OpenSyBillForDrillDown(const QString &period, const QString &billNo)
{
    OpenForDrillDown(QStringLiteral("Tfrmindecreasesearch"), period, billNo);
}

void OpenPdBillForDrillDown(const QString &period, const QString &billNo)
{
    OpenForDrillDown(QStringLiteral("TfrmInventoryBillSearch"), period, billNo);
}

void OpenBillQueryByTitle(const QString &title, const QString &period, const QString &billNo)
{
    // The stock-out browser is asked for as "领料单查询", not by its caption.
    const std::pair<const char *, void (*)(const QString &, const QString &)> openers[] = {
        {"入库单查询", &OpenInBillForDrillDown},   {"领料单查询", &OpenOutBillForDrillDown},
        {"移库单查询", &OpenMoveBillForDrillDown}, {"损溢单查询", &OpenSyBillForDrillDown},
        {"盘点表查询", &OpenPdBillForDrillDown},
    };
    for (const auto &o : openers)
        if (title == QString::fromUtf8(o.first)) {
            o.second(period, billNo);
            return;
        }
}

bool StripToolBarForDrillDown(QToolBar *toolBar)
{
    const QStringList kept = {QStringLiteral("预览"), QStringLiteral("打印"),
                              QStringLiteral("退出")};
    for (QAction *a : toolBar->actions()) {
        const bool panel = qobject_cast<QWidgetAction *>(a) ||
                           (toolBar->widgetForAction(a) &&
                            !qobject_cast<QToolButton *>(toolBar->widgetForAction(a)));
        QString caption = a->text();
        caption.remove(u'&');
        if (panel || a->isSeparator() || !kept.contains(caption.trimmed()))
            a->setVisible(false);
    }
    return true;
}

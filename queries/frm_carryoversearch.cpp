/*
 * Builds the carry-over period window and fills it at once: commands, column titles and the stored
 * layout come first, then the constructor itself runs the period query, with no condition asked
 * beforehand.
 */
#include "frm_carryoversearch.h"

#include "fun_LogSearch.h"
#include "fun_Prompt.h"
#include "fun_SQLPublic.h"
#include "fun_SearchPublic.h"
#include "gui_ResultGrid.h"

Tfrmcarryoversearch::Tfrmcarryoversearch(QWidget *parent)
    : TSystemQueryWindow(QStringLiteral("Tfrmcarryoversearch"), QStringLiteral("结转期查询"),
                         ColumnsKey(QStringLiteral("Vantry"), QStringLiteral("jzqcx")), parent)
{
    AddCommand("btnchoose", QStringLiteral("选项"), QKeySequence(QStringLiteral("Ctrl+D")),
               &TSystemQueryWindow::btnchooseClick);
    AddCommand("btnpreview", QStringLiteral("预览"), QKeySequence(QStringLiteral("Ctrl+W")),
               &TSystemQueryWindow::btnpreviewClick);
    AddCommand("btnprint", QStringLiteral("打印"), QKeySequence(QStringLiteral("Ctrl+P")),
               &TSystemQueryWindow::btnprintClick);
    AddCommand("btnexit", QStringLiteral("退出"), QKeySequence(QStringLiteral("Ctrl+E")),
               &TSystemQueryWindow::btnexitClick);

    TResultModel *m = sgdview->Model();
    const char *titles[][2] = {
        {"f_jzq", "结转期"}, {"f_qsrq", "起始日期"}, {"f_jsrq", "结束日期"}, {"f_bz", "备注"}};
    // Field names are ASCII and titles Chinese, so only the titles are decoded as UTF-8.
    for (const auto &t : titles)
        m->SetTitle(QLatin1String(t[0]), QString::fromUtf8(t[1]));
    ApplyStoredLayout();
    try {
        sgdview->Open(PeriodListQuery());
        // Skipped when Open throws, so no row count is shown for a failed query.
        ShowRowCount();
    } catch (const EDatabaseError &) {
        Prompt::Message(QStringLiteral("查询数据库出错!"), QStringLiteral("错误"),
                        Prompt::Icon::Error);
    }
    // Runs after a failed query too, since the handler above only reports it and the window still
    // opens.
    FitAndStoreColumns();
}

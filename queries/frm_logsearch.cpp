/*
 * Shows the operation log in a grid and lets the user narrow, print or purge it. The constructor
 * queries today in the current period; later runs go through RunLogQuery, which turns the
 * remembered range into a period list and passes it to OpenQuery. m_begin, m_end and m_conditions
 * are the shared state: btnsearchClick rewrites them from the condition dialog, and a purge reuses
 * them to refill the grid.
 */
#include "frm_logsearch.h"

#include "frm_SearchWait.h"
#include "frm_datecondition.h"
#include "frm_logsearchcondition.h"
#include "fun_Prompt.h"
#include "fun_Public.h"
#include "fun_SQLPublic.h"
#include "fun_SearchPublic.h"
#include "gui_DialogRunner.h"
#include "gui_ResultGrid.h"
#include "gui_SearchPublic.h"
#include "var_GlobeUnit.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTableView>
#include <QVBoxLayout>

Tfrmlogsearch::Tfrmlogsearch(QWidget *parent)
    : TSystemQueryWindow(QStringLiteral("Tfrmlogsearch"), QStringLiteral("操作日志查询"),
                         ColumnsKey(QStringLiteral("Vantry"), QStringLiteral("czrzcx")), parent)
{
    AddCommand("btnsearch", QStringLiteral("条件"), QKeySequence(QStringLiteral("Ctrl+Q")),
               [this] { btnsearchClick(); });
    AddCommand("btnchoose", QStringLiteral("选项"), QKeySequence(QStringLiteral("Ctrl+D")),
               &TSystemQueryWindow::btnchooseClick);
    AddCommand("btnpreview", QStringLiteral("预览"), QKeySequence(QStringLiteral("Ctrl+W")),
               &TSystemQueryWindow::btnpreviewClick);
    AddCommand("btnprint", QStringLiteral("打印"), QKeySequence(QStringLiteral("Ctrl+P")),
               &TSystemQueryWindow::btnprintClick);
    AddCommand("btnclean", QStringLiteral("清除"), QKeySequence(QStringLiteral("Ctrl+Z")),
               [this] { btncleanClick(); });
    AddCommand("btnexit", QStringLiteral("退出"), QKeySequence(QStringLiteral("Ctrl+E")),
               &TSystemQueryWindow::btnexitClick);

    mmocondition = new QPlainTextEdit(this);
    mmocondition->setObjectName(QStringLiteral("mmocondition"));
    mmocondition->setReadOnly(true);
    mmocondition->setFocusPolicy(Qt::NoFocus);
    mmocondition->setMaximumHeight(90);
    amtSearch = new TSearchAnimation(this);
    amtSearch->setObjectName(QStringLiteral("amtSearch"));
    auto *top = new QHBoxLayout;
    top->addWidget(mmocondition, 1);
    top->addWidget(amtSearch);
    Body()->addLayout(top);

    TResultModel *m = sgdview->Model();
    const char *titles[][2] = {{"f_czybm", "操作员编码"}, {"f_czymc", "操作员名称"},
                               {"f_qxmc", "功能模块"},    {"f_jrsj", "进入时间"},
                               {"f_tcsj", "退出时间"},    {"f_bz", "备注"}};
    for (const auto &t : titles)
        m->SetTitle(QLatin1String(t[0]), QString::fromUtf8(t[1]));

    ApplyStoredLayout();
    const QString today = GetServerNow().toString(QStringLiteral("yyyyMMdd"));
    // The bounds are twelve characters that compare as text: for 20030115 they are 200301150000
    // and 200301152400.
    m_begin = LogRangeBegin(today);
    m_end = LogRangeEnd(today);
    mmocondition->setPlainText(LogNoteFirstLine(today, today));
    // The current period alone, as the log of today lies there.
    OpenQuery({g_sCurPeriod});
    AutoSizeGridColumns(*sgdview);
}

bool Tfrmlogsearch::OpenQuery(const QStringList &periods)
{
    amtSearch->SetActive(true);
    // Lets the animation appear before the query blocks the event loop. User input is held back,
    // so a second click cannot start another query inside this one.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    try {
        QVariantList params;
        const QString sql = BuildLogSearch(periods, m_begin, m_end, m_conditions, &params);
        sgdview->Open(sql, params);
        ShowRowCount();
        amtSearch->SetActive(false);
        return true;
    } catch (const EDatabaseError &) {
        // The animation stops before the prompt opens, or it would stay active behind the message.
        amtSearch->SetActive(false);
        Prompt::Message(QStringLiteral("数据库查询异常!"), QStringLiteral("提示"),
                        Prompt::Icon::Question);
        return false;
    }
}

bool Tfrmlogsearch::RunLogQuery()
{
    QString periods;
    try {
        // The period lookup takes plain dates, so the time part is cut off: 200301152400 gives
        // 20030115.
        periods = GetPeriodList(m_begin.left(8), m_end.left(8));
    } catch (const EDatabaseError &) {
        Prompt::Message(QStringLiteral("数据库查询异常!"), QStringLiteral("提示"),
                        Prompt::Icon::Question);
        return false;
    }
    // Skipping empty parts makes an empty answer an empty list, not a list with one blank period,
    // so the check below catches it.
    const QStringList list = periods.split(u';', Qt::SkipEmptyParts);
    if (list.isEmpty()) {
        Prompt::Message(QStringLiteral("查询错误！"), QStringLiteral("提示"), Prompt::Icon::Error);
        return false;
    }
    mmocondition->setPlainText(
        LogNoteText(m_begin.left(8), m_end.left(8), m_conditions, &IndentToColumn));
    return OpenQuery(list);
}

void Tfrmlogsearch::btnsearchClick()
{
    Tfrmlogsearchcondition condition(this);
    if (m_conditionUsed) {
        condition.SetConditions(m_conditions);
        // Turns the first eight digits into the form shown in the date fields: 200301152400
        // becomes 2003.01.15.
        auto dotted = [](const QString &t) {
            return t.left(4) + u'.' + t.mid(4, 2) + u'.' + t.mid(6, 2);
        };
        condition.edtbegindate->setText(dotted(m_begin));
        condition.edtenddate->setText(dotted(m_end));
    }
    // Must follow SetConditions above, which still needs the old values.
    m_conditions = TLogConditions();
    const QPoint at = sgdview->mapToGlobal(QPoint(136, 207));
    condition.move(at);
    // A cancelled dialog still refits: only the checks below stop early.
    if (ExecDialog(&condition) != QDialog::Accepted) {
        SetConfigure();
        return;
    }
    m_conditionUsed = true;
    const TLogConditions typed = condition.Conditions();
    // The values are taken over before the dates are checked, the ticks only afterwards. In
    // between no condition is active, as Active needs both.
    for (int i = 0; i < TLogConditions::Count; ++i)
        m_conditions.values[i] = typed.values[i];
    if (!condition.CheckDatesFilled())
        return;
    const QString begin = condition.BeginDate();
    const QString end = condition.EndDate();
    m_begin = LogRangeBegin(begin);
    m_end = LogRangeEnd(end);
    for (int i = 0; i < TLogConditions::Count; ++i)
        m_conditions.ticked[i] = typed.ticked[i];
    mmocondition->setPlainText(LogNoteFirstLine(begin, end));
    const QString startDate = ExtractDigits(g_sStartDate);
    // YYYYMMDD text sorts in date order, so strings are compared. The start date itself is
    // allowed, and an empty start date turns this check off.
    if (!startDate.isEmpty() && begin < startDate) {
        Prompt::Message(QStringLiteral("起始日期不能小于启用日期!"), QStringLiteral("提示"),
                        Prompt::Icon::Question);
        return;
    }
    if (begin > end) {
        Prompt::Message(QStringLiteral("起始日期不能大于结束日期!"), QStringLiteral("提示"),
                        Prompt::Icon::Question);
        return;
    }
    RunLogQuery();
    SetConfigure();
}

void Tfrmlogsearch::SetConfigure()
{
    FitAndStoreColumns();
}

void Tfrmlogsearch::btncleanClick()
{
    // The purge uses the dates of its own dialog; the callback then refills the grid with the
    // range and conditions remembered here.
    Tfrmdatecondition dialog([this] { FilterRecord(); }, this);
    ExecDialog(&dialog);
}

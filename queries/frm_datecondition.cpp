/*
 * Confirms a date range, deletes the log rows in it through the free function of the same name,
 * and calls its owner back once a deletion ended without a database error.
 */
#include "frm_datecondition.h"

#include "fun_LogSearch.h"
#include "fun_Prompt.h"
#include "fun_SQLPublic.h"
#include "fun_SearchPublic.h"

Tfrmdatecondition::Tfrmdatecondition(std::function<void()> afterDelete, QWidget *parent)
    : TDateRangeDialog(QStringLiteral("frmdatecondition"), QStringLiteral("请选择清除日期范围"),
                       parent),
      m_afterDelete(std::move(afterDelete))
{
}

bool Tfrmdatecondition::DeleteLogRange()
{
    try {
        const QString periods = GetPeriodList(BeginDate(), EndDate());
        ::DeleteLogRange(periods.split(u';', Qt::SkipEmptyParts), BeginDate(), EndDate());
        return true;
    } catch (const EDatabaseError &) {
        Prompt::Message(QStringLiteral("数据库查询异常!"), QStringLiteral("提示"),
                        Prompt::Icon::Question);
        return false;
    }
}

void Tfrmdatecondition::btnOkClick()
{
    if (!CheckDatesFilled())
        return;
    const bool deleted = DeleteLogRange();
    // A failed deletion closes the dialog too, since its error was already shown; only the
    // callback is skipped.
    accept();
    if (deleted && m_afterDelete)
        m_afterDelete();
}

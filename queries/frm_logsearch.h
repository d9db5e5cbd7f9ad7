#pragma once
// "操作日志查询": the operation log of every period that meets a date range,
// with the operator's and the command's names, filtered by the optional
// conditions of "操作日志查询条件"; "清除" deletes the rows of a date range.
#include "fun_LogSearch.h"
#include "gui_SystemQueryWindow.h"

class QPlainTextEdit;
class TSearchAnimation;

class Tfrmlogsearch : public TSystemQueryWindow
{
    Q_OBJECT
public:
    explicit Tfrmlogsearch(QWidget *parent = nullptr);

    QPlainTextEdit *mmocondition = nullptr;
    TSearchAnimation *amtSearch = nullptr;

    void btnsearchClick();
    void btncleanClick();
    // Runs the query again (after a deletion).
    void FilterRecord() { RunLogQuery(); }

    QString BeginTime() const { return m_begin; }
    QString EndTime() const { return m_end; }

private:
    // The log of the remembered range and conditions; false when refused or failed.
    bool RunLogQuery();
    bool OpenQuery(const QStringList &periods);
    void SetConfigure();

    QString m_begin;
    QString m_end;
    TLogConditions m_conditions;
    bool m_conditionUsed = false;
};

#pragma once
// "操作日志查询条件": the date range and the five optional conditions of the
// operation-log query, each with its check box.
#include "fun_LogSearch.h"
#include "gui_DateRangeDialog.h"

class QCheckBox;

class Tfrmlogsearchcondition : public TDateRangeDialog
{
    Q_OBJECT
public:
    explicit Tfrmlogsearchcondition(QWidget *parent = nullptr);

    // By TLogConditions::Item: operator code, operator name, module code,
    // module name, remark.
    QLineEdit *edits[TLogConditions::Count] = {};
    QCheckBox *checks[TLogConditions::Count] = {};
    QPushButton *btnallselect = nullptr;
    QPushButton *btnallclear = nullptr;

    // What the window holds: every value, and the ticks.
    TLogConditions Conditions() const;
    void SetConditions(const TLogConditions &conditions);

    void btnallselectClick();
    void btnallclearClick();

protected:
    void btnOkClick() override;
};

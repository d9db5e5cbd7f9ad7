#pragma once
// "请选择清除日期范围": deletes the operation-log rows of a date range from
// every period it meets, then has the log window run its query again.
#include "gui_DateRangeDialog.h"

#include <functional>

class Tfrmdatecondition : public TDateRangeDialog
{
    Q_OBJECT
public:
    // afterDelete runs once rows were deleted (the log window's FilterRecord).
    explicit Tfrmdatecondition(std::function<void()> afterDelete, QWidget *parent = nullptr);

    // Returns whether the rows were deleted; a failure has been shown.
    bool DeleteLogRange();

protected:
    void btnOkClick() override;

private:
    std::function<void()> m_afterDelete;
};

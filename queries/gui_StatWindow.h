#pragma once
// The result window of the statistics and warning reports: one per report
// (the launcher keeps it), filling the MDI client, with "查询" (the criteria
// dialog again, filled with the last run's criteria), "选项", "预览",
// "打印" and "退出"; the result grid with the footer "合    计" and its sums;
// the column layout under the report's key; the operation log under the
// caption's right. Each report is a description (TStatWindowDesc).
#include "gui_StatCriteria.h"
#include "gui_SystemQueryWindow.h"

#include "fun_Prompt.h"

#include <functional>
#include <vector>

class TResultTable;

struct TStatColumn
{
    const char *field;
    const char *title;
    int format; // GetDecimalFormat kind, -1 none
    bool sum;
    bool hidden; // at first
};

struct TStatWindowDesc
{
    const char *objectName;
    const char *caption;
    const char *criteriaClass;
    QString columnsKey;
    const char *printTitle;
    const char *pageLine; // empty: none
    const char *footer;   // empty: none
    const char *errorTitle;
    Prompt::Icon errorIcon;
    bool sortable;
    std::vector<TStatColumn> columns;
    // Fills the data set for the criteria; returns a note to show after the
    // rows (empty: none). Throws EDatabaseError.
    std::function<QString(const TStatCriteriaValues &, TResultTable &)> run;
};

class TStatWindow : public TSystemQueryWindow
{
    Q_OBJECT
public:
    // Runs the report for the accepted dialog at once.
    TStatWindow(const TStatWindowDesc &desc, QDialog *criteria, QWidget *parent = nullptr);

    const TStatCriteriaValues &Criteria() const { return m_criteria; }

    // "查询": the criteria dialog again; OK runs the report with its values.
    void btnSearchClick();
    void btnPreviewClick() { PrintReport(0); }
    void btnPrintClick() { PrintReport(1); }
    // Runs the report for the criteria; false when it failed (shown).
    bool RunStatistics(const TStatCriteriaValues &criteria);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void PrintReport(int flag);
    void ApplyColumns();

    TStatWindowDesc m_desc;
    TStatCriteriaValues m_criteria;
    QString m_rightCode;
    bool m_layoutLoaded = false;
};

#pragma once
// The result window of the statistics and warning reports: one per report
// (the launcher keeps it), filling the MDI client, with "查询" (the criteria
// dialog again, filled with the last run's criteria), "选项", "预览",
// "打印" and "退出"; the result grid with the footer "合    计" and its sums;
// the column layout under the report's key; the operation log under the
// caption's right. Each report is a description (TStatWindowDesc).
//
// A report's statement runs on a connection of its own off the GUI thread,
// so the window stays responsive however long it takes: the window shows the
// rows read so far, and "取消" ends the run, keeping the rows of the run
// before under a note that says so (lblEarlierRun) until another run ends;
// "查询" then offers the cancelled run's criteria again, to be put right or
// run once more.
#include "gui_StatCriteria.h"
#include "gui_SystemQueryWindow.h"

#include "cls_ResultTable.h"
#include "fun_Prompt.h"
#include "fun_StatCommon.h"

#include <functional>
#include <vector>

class QLabel;
class QPushButton;
class TRunPanel;

struct TStatColumn
{
    const char *field;
    const char *title;
    int format; // GetDecimalFormat kind, -1 none
    bool sum;
    bool hidden; // at first
    bool titleButton = false; // a click on its title sorts the rows by it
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
    std::vector<TStatColumn> columns;
    // The statement for the criteria. Throws EDatabaseError.
    std::function<TStatQuery(const TStatCriteriaValues &)> build;
    // Turns the rows read into the rows shown and returns a note to show after
    // them (empty: none); none: the rows read are shown.
    std::function<QString(const TStatCriteriaValues &, TResultTable &)> finish;
    // "合    计" in the first column's footer (the shelf-life footer stays empty).
    bool totalCaption = true;
};

class TStatWindow : public TSystemQueryWindow
{
    Q_OBJECT
public:
    // Runs the report for the accepted dialog at once.
    TStatWindow(const TStatWindowDesc &desc, QDialog *criteria, QWidget *parent = nullptr);

    // The criteria of the rows shown.
    const TStatCriteriaValues &Criteria() const { return m_criteria; }
    // What "查询" offers: the criteria of the last run asked for, also when
    // it was cancelled (the window's first run too) or failed.
    const TStatCriteriaValues &AskedCriteria() const { return m_asked; }

    // "查询": the criteria dialog again; OK runs the report with its values.
    void btnSearchClick();
    void btnPreviewClick() { PrintReport(0); }
    void btnPrintClick() { PrintReport(1); }
    // Starts the report for the criteria; statisticsDone tells its end.
    void RunStatistics(const TStatCriteriaValues &criteria);
    bool IsRunning() const;
    // "取消": ends the run; the rows and criteria of the run before stay,
    // marked as that run's.
    void btncancelClick();
    QPushButton *btncancel = nullptr;
    // Shown above the grid while it holds the rows of a run before a
    // cancelled one.
    QLabel *lblEarlierRun = nullptr;

Q_SIGNALS:
    // A run ended: rows shown, failed or cancelled.
    void statisticsDone();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void PrintReport(int flag);
    void ApplyColumns();
    void Finished(const QString &error);
    bool IsTitleButton(int logical) const;

    TStatWindowDesc m_desc;
    TStatCriteriaValues m_criteria;
    TStatCriteriaValues m_previousCriteria;
    TStatCriteriaValues m_asked;
    TRunPanel *m_run = nullptr;
    // The sort marker before a title click: back when the title does not sort.
    std::pair<int, Qt::SortOrder> m_sortShown{-1, Qt::AscendingOrder};
    QString m_rightCode;
    bool m_layoutLoaded = false;
};

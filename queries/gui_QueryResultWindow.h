#pragma once
// The result window of every query over the periods, from its description:
// the condition memo, the grid with sums, sorting by title, movable columns
// and the layout kept under the window's Columns key, print and preview with
// titles, page numbers and sums, and the drill-down to the bill. The query
// runs on a connection of its own off the GUI thread: the window shows the
// rows read so far and 取消 ends the run, leaving the rows and conditions of
// the run before; 条件 then offers the cancelled run's conditions again.
#include "cls_QueryDescription.h"
#include "cls_ResultTable.h"
#include "gui_Launcher.h"
#include "gui_SystemQueryWindow.h"

#include <optional>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class TQueryRunner;
class TRunPanel;
class TSearchAnimation;

class TQueryResultWindow : public TSystemQueryWindow
{
    Q_OBJECT
public:
    // args.condition: the dialog the launcher showed, the first run's conditions.
    TQueryResultWindow(const TQueryDescription &query, const TWindowArgs &args,
                       QWidget *parent = nullptr);
    ~TQueryResultWindow() override;

    QPlainTextEdit *Memo1 = nullptr;
    TSearchAnimation *Animate1 = nullptr;
    QLabel *lblprogress = nullptr;
    QPushButton *btncancel = nullptr;

    const TQueryDescription &Query() const { return m_query; }
    // The conditions of the rows shown.
    const TQueryValues &Values() const { return m_values; }
    // What 条件 offers: the conditions of the last run asked for, also when
    // it was cancelled (the window's first run too) or refused.
    const TQueryValues &AskedValues() const { return m_asked; }
    bool IsRunning() const;

    // 条件: the dialog with the last conditions, then the run.
    void btnsearchClick();
    // Runs the query of these conditions.
    void RunQuery(const TQueryValues &values);
    void btncancelClick();
    // Book stock: hides or shows again the rows whose book quantity and amount are 0.
    void btnfilterClick();
    // Opens the bill of a displayed row in its browser.
    void OpenRow(int row);

Q_SIGNALS:
    // A run ended: rows shown, failed, or nothing to run.
    void queryDone();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void FirstRows();
    void Finished(const QString &error);
    void ShowRun(bool running);
    void ApplyFooter();
    void ApplyColumns();
    void ApplyZeroFilter();

    TQueryDescription m_query;
    QString m_rightCode;
    TQueryValues m_values;
    TQueryValues m_previousValues;
    TQueryValues m_asked;
    QString m_previousMemo;
    TQueryRunner *m_runner = nullptr;
    TRunPanel *m_run = nullptr;
    // The rows of the run before while a run shows its first rows; back on cancel.
    std::optional<TResultTable> m_previousRows;
    bool m_zeroFilter = false;
};

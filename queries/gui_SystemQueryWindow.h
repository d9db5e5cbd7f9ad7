#pragma once
// What the two query windows of the system menu share ("操作日志查询",
// "结转期查询"): an MDI child that fills the client, a tool bar of commands
// with their Ctrl shortcuts, the result grid with its footer, the column
// layout kept under one Columns key, the column chooser, preview and print
// under the window's title, and Esc to close.
#include "gui_Print.h"

#include <QKeySequence>
#include <QWidget>

class QAction;
class QToolBar;
class QVBoxLayout;
class TResultGrid;

class TSystemQueryWindow : public QWidget
{
    Q_OBJECT
public:
    TResultGrid *sgdview = nullptr;
    QToolBar *ToolBar1 = nullptr;

    // The settings key of the grid's layout ("...\Columns\czrzcx").
    QString ColumnsKeyPath() const { return m_columnsKey; }

    // The commands every such window has.
    void btnchooseClick();
    void btnpreviewClick() { PrintGrid(0); }
    void btnprintClick() { PrintGrid(1); }
    // Prints the grid under the print title, the page line and the footer.
    bool Print(const PrintLayer::TPrintTarget &target);
    // Closes the window with its MDI frame.
    void btnexitClick();

protected:
    TSystemQueryWindow(const QString &objectName, const QString &caption,
                       const QString &columnsKey, QWidget *parent);

    // A tool-bar command; the actions are added in the order of the calls.
    QAction *AddCommand(const char *name, const QString &text, const QKeySequence &shortcut,
                        void (TSystemQueryWindow::*slot)());
    QAction *AddCommand(const char *name, const QString &text, const QKeySequence &shortcut,
                        std::function<void()> run);
    QVBoxLayout *Body() const { return m_body; }
    // The first title line of a print (the caption unless set).
    void SetPrintTitle(const QString &title) { m_printTitle = title; }

    // The footer shows the number of rows in the first column.
    void ShowRowCount();
    // Column widths to the contents, the widths stored, the stored layout applied.
    void FitAndStoreColumns();
    void ApplyStoredLayout();
    void StoreColumnWidths();
    // Widths, order and visibility: what the operator arranged lasts.
    void StoreLayout();

    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void PrintGrid(int flag) { Print(PrintLayer::TPrintTarget::FromFlag(flag, this)); }

    QString m_caption;
    QString m_printTitle;
    QString m_columnsKey;
    QVBoxLayout *m_body = nullptr;
};

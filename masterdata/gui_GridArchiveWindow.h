#pragma once
// The window of a grid-edited archive: a tool bar, the grid and the editor
// that lies over the current cell. It maps keys and tool buttons to the
// commands of its TGridArchive and draws what the controller holds; the
// member windows give their captions, column widths and what they add.
#include "cls_GridArchive.h"

#include <QWidget>
#include <functional>

class QAction;
class QLineEdit;
class QTableWidget;
class QToolBar;
class QVBoxLayout;
struct TImportLayout;

struct TGridArchiveLook
{
    QString windowName; // object name, the window class ("TfrmStoreRoomArchives")
    QString caption;
    QStringList columnCaptions;
    QList<int> columnWidths;
    QString gridName;
    QString editorName;
    bool refreshAndImport = true; // the tool bar has "刷新" and "导入"
};

class TGridArchiveWindow : public QWidget
{
    Q_OBJECT
public:
    TGridArchiveWindow(const TGridArchiveLook &look, TGridArchiveDef def, QWidget *parent = nullptr);

    TGridArchive &Archive() { return m_archive; }
    QTableWidget *Grid() const { return m_grid; }
    QLineEdit *Editor() const { return m_editor; }

    // The tool-bar commands.
    void tbAddClick();
    void tbDeleteClick();
    void tbPreviewClick();
    void tbPrintClick();
    void btnRefreshClick();
    void btn_drClick();
    void tbExitClick();

protected:
    // Runs a command that may reach the database; a failure becomes the
    // "错误" box and never leaves the slot.
    void Guard(const std::function<void()> &command);
    // Redraws the grid from the controller and lays the editor over the current cell.
    void Draw();
    // Member hooks: whether a command may run (it shows why not), the
    // import's layout, what happens when the cursor reached a cell.
    virtual bool CanAdd() { return true; }
    virtual bool CanPrint() { return true; }
    virtual bool HasImport() const { return false; }
    virtual TImportLayout ImportLayout() const;
    virtual void CellReached() {}
    virtual bool FillsClient() const { return true; }
    // Loads the grid when the window is shown the first time.
    virtual void FirstShow();

    QVBoxLayout *Layout() const { return m_layout; }
    void PrintList(int flag);

    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool EditorKey(QKeyEvent *key);
    void CellChanged(int row, int column);

    TGridArchive m_archive;
    QToolBar *m_toolBar;
    QTableWidget *m_grid;
    QLineEdit *m_editor;
    QVBoxLayout *m_layout;
    bool m_shown = false;
    bool m_drawing = false;
};

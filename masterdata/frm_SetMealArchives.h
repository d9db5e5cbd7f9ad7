#pragma once
// "货物套件档案": the kits of the current period in a tree, the contents of
// the selected kit in a grid edited through a cell editor with the material
// lookup; saving, deleting, adding and renaming kits; printing a kit.
#include "cls_LinkUnit.h"
#include "cls_DataSet.h"

#include <QWidget>
#include <memory>

class QLineEdit;
class QTreeWidget;
class QTreeWidgetItem;
class TLaydex;
class TTitleStringGrid;
class TfrmNewSetMeal;

class TfrmSetMealArchives : public QWidget
{
    Q_OBJECT
public:
    enum TTag { tgExpand = 0, tgCollapse = 1, tgUp = 2, tgDown = 3, tgPreview = 6, tgPrint = 7,
                tgExit = 8, tgAdd = 11, tgRename = 12, tgDelete = 13, tgSave = 14, tgDeleteRow = 15 };
    explicit TfrmSetMealArchives(QWidget *parent = nullptr);
    ~TfrmSetMealArchives() override;

    // Runs a command as its tool button does.
    void RunCommand(int tag);
    QTreeWidget *trvSetMeal;
    TTitleStringGrid *sgdInput;
    QLineEdit *edtCells;
    // The grid's content rows (row 0 holds the titles).
    int ContentRows() const;
    int CurrentCol() const { return m_col; }
    int CurrentRow() const { return m_row; }
    // Makes a cell the current one and puts the cell editor on it.
    void SetCurrentCell(int col, int row);

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    static QString KitCode(const QTreeWidgetItem *node);
    static QString KitName(const QTreeWidgetItem *node);
    QTreeWidgetItem *Kit() const; // the selected kit; nullptr for the root or none
    void LoadKitContents();
    // Writes the quantity being edited into its cell; false (after a
    // message) when it is no number.
    bool CommitCell(int col);
    bool CheckDuplicateGoods();
    void ClearKitGrid();
    void AppendKitRow();
    void PlaceCellEditor();
    void SetCellEditorMode();
    void PrintKit(int flag);
    void Save();
    void DeleteKit();
    void AddOrRename(int mode);
    void DeleteRow();
    void LookupGoods();
    bool CellKey(int key);
    void CloseWindow();

    int m_col = 0, m_row = 1;
    bool m_shown = false;
    TLink m_link;
    TDataSet m_lookupData;
    TCailiaoInfo m_goods;
    std::unique_ptr<TLaydex> m_print;
    TfrmNewSetMeal *m_newKit = nullptr;
};

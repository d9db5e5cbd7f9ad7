#pragma once
// The code-tree archive window that the material archive, the department
// archive, the goods browser and the supplier archive stand on: a tree of
// level codes loaded one level at a time (a group carries an empty
// placeholder child until it is opened), an edit panel of the subclass, a
// tool bar whose buttons act by tag, and the commands they share: walking to
// a code, proposing a child's or a sibling's code, saving with the parent's
// leaf flag kept right, deleting, rebuilding the levels and printing the list.
// A subclass gives its texts, its record class and its panel.
#include "cls_CodeTreeDocuments.h"
#include "fun_CodeLevels.h"
#include "gui_Laydex.h"

#include <QKeySequence>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <memory>

class QLineEdit;
class TDataSet;
class QMenu;
class QSplitter;
class QToolBar;
class QTreeWidget;
class QTreeWidgetItem;

// The import command of an archive window ("导入"), connected by the import
// engine: it runs with the window and returns whether the window should
// rebuild its levels and reload its tree afterwards.
using TArchiveImport = std::function<bool(QWidget *window)>;
void SetArchiveImport(const QString &windowClass, TArchiveImport import);
TArchiveImport ArchiveImport(const QString &windowClass);

struct TCodeTreeTexts
{
    QString windowClass;      // "TfrmMaterialArchives"
    QString caption;          // "货物档案编辑"
    QString rootText;         // "所有货物"
    QString tableSuffix;      // "clda"
    QString codeStem;         // "clbm"
    QString layoutParam;      // "Cljb"
    QString layoutMissing;    // "材料级别长度未定义！"
    QString loadMisfitLabel;  // "货物编码：" + code + "不符合编码级别定义，请检查！"
    QString enterMisfit;      // Enter in the code edit
    QString saveMisfit;       // a saved code that fits no level
    QString parentMissing;    // "输入货物编码的上级编码不存在！\r\n无法保存！"
    QString saveFailed;
    QString childInUse;       // empty: a leaf may always get children
    QString lastLevel;
    QString childExhausted;
    QString siblingExhausted;
    QString hasChildren;
    QString deleteQuestion;
    QString deleteFailed;
    QString printNoSelection;
    QString printTitle;
    QStringList printColumns;
    QStringList printCaptions;
};

// A tool-bar command: caption, tag, hint and key. Tag -1 is the import.
struct TTreeCommand
{
    QString caption;
    int tag;
    QString hint;
    QKeySequence key;
};

class TCodeTreeArchive : public QWidget
{
    Q_OBJECT
public:
    enum TTag {
        tgExpand = 0, tgCollapse = 1, tgUp = 2, tgDown = 3, tgAdd = 4, tgDelete = 5,
        tgSave = 6, tgRefresh = 7, tgPreview = 8, tgPrint = 9, tgExit = 10, tgQuery = 11,
        tgImport = -1, tgAddSibling = 12, tgAddCopy = 13,
    };
    // Kinds of the tree nodes (item data role kNodeKind, settable).
    enum TNodeKind { nkRoot = 0, nkGroup = 1, nkLeaf = 2, nkPlaceholder = 3 };
    static constexpr int kNodeKind = 0x0101; // Qt::UserRole + 1

    QTreeWidget *Tree() const { return m_tree; }
    QTreeWidgetItem *Root() const;
    // Runs a command as its tool button does.
    void RunCommand(int tag);
    // Walks the tree to a code of the level, as the locate request of the
    // goods search does. True when the code itself was found.
    bool LocateCode(const QString &code, int level);
    // Rebuilds the levels of the table and reloads the tree from level 1;
    // false (after a message) when the rebuild failed.
    bool RefreshTree();
    // The node of a code among the loaded ones; nullptr when not loaded.
    QTreeWidgetItem *FindNode(const QString &code) const;
    int SaveResult() const { return m_saveResult; }
    // The code of a node ("code name"); empty for the root.
    static QString NodeCodeOf(const QTreeWidgetItem *node) { return NodeCode(node); }

protected:
    TCodeTreeArchive(const TCodeTreeTexts &texts, bool editing, QWidget *parent);
    // Builds the tool bar, the tree and the pop-up menu around the panel.
    void Build(QWidget *panel, const QList<TTreeCommand> &commands,
               const QList<QPair<QString, int>> &menu);
    // Build for the editing archives: their one tool bar (展开 to 退出, with
    // 查询 after 删除 where the archive has a query) and their pop-up menu,
    // then the fields' routes (WireFields).
    void BuildEditing(QWidget *panel, const QList<QWidget *> &fields,
                      const QList<QPair<QString, int>> &menu, bool withQuery = false);

    // The record class of the window, on POSelect and g_sArchivePeriod.
    virtual std::unique_ptr<TCodeTreeDocuments> NewRecord() const = 0;
    virtual QLineEdit *CodeEdit() const = 0;
    virtual QLineEdit *NameEdit() const = 0;
    // The field whose Enter saves.
    virtual QWidget *SaveField() const = 0;
    virtual void ClearPanel() = 0;
    // Shows the loaded record in the panel.
    virtual void ShowRecord(TCodeTreeDocuments &record) = 0;
    // Fills the record from the panel for a save of the code at the level.
    virtual void FillRecord(TCodeTreeDocuments &record, const QString &code, int level) = 0;
    // A new code was proposed: it is in the code edit; set the defaults.
    virtual void CodeProposed() {}
    // Window checks before the save question (the material's units).
    virtual bool CheckBeforeSave() { return true; }
    // After the parents were found, before the record is saved.
    virtual bool ConfirmBeforeSave(TCodeTreeDocuments &) { return true; }
    // In use for deleting (shows its message when it is).
    virtual bool InUseForDelete(const QString &code) = 0;
    // In use for adding a child under a leaf.
    virtual bool InUseForChild(const QString &) { return false; }
    // Departments load a node's children when it is selected.
    virtual bool SelectionLoadsChildren() const { return false; }
    // The goods browser follows only levels already loaded.
    virtual bool WalkLoadsChildren() const { return true; }
    // The rows of the list print: the print columns of the rows whose code
    // begins with the prefix (all rows for the root), ordered by code.
    virtual void OpenPrintList(TDataSet &data, const QString &prefix);
    // Query command (tag 11).
    virtual void Query() {}
    // Enter in the code edit when the code is not in the tree.
    virtual void CodeNotFound(const QString &code);

    // Guards a command that reaches the database: an error shows "错误".
    void Guard(const std::function<void()> &body);
    // Code of a node ("code name"); empty for the root.
    static QString NodeCode(const QTreeWidgetItem *node);
    // Enter in the code edit walks to the code, Enter in the save field saves;
    // elsewhere Enter and Down move to the next field, Up to the previous one.
    void WireFields(const QList<QWidget *> &fields);
    bool eventFilter(QObject *watched, QEvent *event) override;
    void CodeEntered();
    void SaveAndFollowUp();
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

    const TCodeTreeTexts m_texts;
    const bool m_editing;
    TCodeLevels m_levels;

private:
    void FirstShow();
    void ReadLayout();
    void SelectionChanged();
    void NodeExpanded(QTreeWidgetItem *node);
    // Replaces a group's placeholder by its children.
    void LoadChildren(QTreeWidgetItem *node);
    bool LoadLevel(int level, QTreeWidgetItem *parent);
    static void SetKind(QTreeWidgetItem *node, TNodeKind kind);
    static QTreeWidgetItem *NewNode(const QString &text, TNodeKind kind);
    QTreeWidgetItem *ChildByCode(QTreeWidgetItem *node, const QString &code) const;
    bool Walk(const QString &code, int level);
    void ShowNode(QTreeWidgetItem *node);
    void Expand();
    void Up();
    void Down();
    void AddChild();
    void AddSibling(bool copy);
    // The next code into the code edit, focused and selected.
    void ProposeCode(const QString &code);
    void Delete();
    void Save();
    QString CodeTakenMessage(const QString &code) const;
    void Print(int flag);
    void Import();
    void CloseWindow();

    QToolBar *m_toolBar = nullptr;
    QTreeWidget *m_tree = nullptr;
    QMenu *m_menu = nullptr;
    std::vector<bool> m_found; // found flags of the walk, index = level
    int m_saveResult = -1;     // -1: the last save stopped before saving
    bool m_shown = false;
    bool m_loading = false;
    std::unique_ptr<TLaydex> m_print;
};

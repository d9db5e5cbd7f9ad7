#pragma once
// The drop-down list of the lookup engine: a report-style list under an edit
// or a grid cell. Enter, Right arrow or a double click chooses, Esc returns to
// the edit, Left arrow goes one code level up, leaving the list moves on.
#include "cls_LinkUnit.h"

#include <QPointer>
#include <QTreeWidget>

class TLinkListWidget : public QTreeWidget
{
    Q_OBJECT
public:
    explicit TLinkListWidget(TLink &link);
    // Widens the columns to their titles and texts and the list to its columns.
    void FitColumns(const QStringList &texts);

Q_SIGNALS:
    void listHidden();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void Guarded(void (TLink::*event)());
    TLink &m_link;
};

class TLinkDropDown : public ILinkListView
{
public:
    explicit TLinkDropDown(TLink &link);
    ~TLinkDropDown() override;

    TLinkListWidget *Widget();

    void Prepare(QObject *parent, quint32 colour) override;
    void SetColumns(const QStringList &titles, bool fixedWidths) override;
    void SetSize(int width, int height) override;
    void Place(int left, int top) override;
    void ClearItems() override;
    void AddItem(const QStringList &texts) override;
    int ItemCount() const override;
    QStringList ItemTexts(int index) const override;
    int SelectedIndex() const override;
    void SelectItem(int index) override;
    void ShowList() override;
    void HideList() override;
    bool IsListShown() const override;
    void FocusControl(QObject *control) override;

private:
    TLink &m_link;
    // The parent window deletes the list with itself; the engine may outlive it.
    QPointer<TLinkListWidget> m_widget;
};

// Makes every lookup engine use the drop-down list; the program's hooks
// install it before the first window opens and remove it at the end (the
// engines then keep their lists in memory, as in the tests).
void InstallLinkDropDown();
// The drop-down list of one engine (what InstallLinkDropDown installs).
std::unique_ptr<ILinkListView> MakeLinkDropDown(TLink &link);
void RemoveLinkDropDown();

// --- Attaching a lookup to an edit or a grid column -------------------------

class QLineEdit;
class TTitleStringGrid;

// What an attached lookup chose: its kind, and the record of that kind filled.
struct TLinkChoice
{
    TLink::TKind kind = TLink::lkNone;
    TCailiaoInfo material;
    TGYSInfo supplier;
    TBuMenInfo department;
    TCaiLiaoYuanInfo keeper;
    TCangKuInfo storeRoom;
    TcangWeiInfo position;
};

// The lookup to run: its kind (lkCaiLiao to lkCangWei), its mode, and for the
// keepers the department code, for the positions the store-room code, asked
// for when the lookup runs.
struct TLookupSpec
{
    TLink::TKind kind = TLink::lkCaiLiao;
    int mode = TLink::lmCode;
    std::function<QString()> scope;
};

// Enter in the edit looks its text up; the list opens under the edit. When a
// row is chosen (or the text finds exactly one), fill runs with the choice
// and the focus goes to next. The window states a field in one line and
// needs no event loop of its own to wait for the choice:
//   AttachLookup(m_link, edtgys, {TLink::lkGYS}, [this](const TLinkChoice &c) {...}, edtbm);
void AttachLookup(TLink &link, QLineEdit *edit, const TLookupSpec &spec,
                  std::function<void(const TLinkChoice &)> fill, QWidget *next);
// The same for a column of a bill grid: a text the operator writes into a
// cell of the column is looked up, the list opens under the cell, and fill
// gets the choice with the cell's row.
void AttachLookup(TLink &link, TTitleStringGrid *grid, int column, const TLookupSpec &spec,
                  std::function<void(const TLinkChoice &, int row)> fill, QWidget *next = nullptr);

// Runs the event loop until the engine's list is hidden again (the entry
// windows wait so for the operator's choice). Returns at once when no list is open.
void WaitForLinkList(TLink &link);

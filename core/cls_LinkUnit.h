#pragma once
// The lookup engine: type-ahead lookups of master data for the entry windows,
// and the base of every bill class. The searches, the code levels and the
// result records live here, free of widgets; the drop-down list under the
// field is reached through ILinkListView. The widget list (gui_LinkList) is
// installed by the program with InstallLinkDropDown(); without it, a list of
// our own keeps the entries in memory, which is all the bill classes and the
// posting code need.
#include "cls_DataSet.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class QObject;
class QSqlRecord;

// Result records. Each field is named after the column it is filled from.
struct TCailiaoInfo
{
    QString clbm;  // code
    QString clhh;  // article number
    QString clmc;  // name
    QString cltm;  // barcode (the extra barcode when found by it)
    QString clcd;  // origin (of that barcode)
    QString ggxh;  // model and size
    double clsl = 0; // tax rate, percent
    QString jldw1; // standard unit
    QString jldw2; // middle unit
    double dwbl2 = 0;
    QString jldw3; // large unit
    double dwbl3 = 0;
    int jb = 0; // level
    int mj = 0; // 1 for a leaf
    double zhjj = 0; // latest purchase price
    double jhcb = 0; // planned cost
    double zgkc = 0; // maximum stock
    double zdkc = 0; // minimum stock
    int bzq = 0;     // shelf life, days
};

struct TGYSInfo
{
    QString gysbm, gysmc, zjf, gyslb, zczj, zxcl, yzbm, dz, dh, cz, http, email, khh, zh, sh, fr,
        lxr, snw, gyslx;
};

struct TBuMenInfo
{
    QString bmbm, bmmc, fzr;
    QString jb; // level, as text
    int mj = 0;
};

struct TCaiLiaoYuanInfo
{
    QString clybm, clymc, bmbm;
};

struct TCangKuInfo
{
    QString ckbm, ckmc, fzr, dh, ip;
};

struct TcangWeiInfo
{
    QString ckbm, cwbm, bz;
};

// The drop-down list as the engine drives it. Controls (parent, edit, next
// control) are passed as QObject pointers so that this side needs no widgets.
class ILinkListView
{
public:
    virtual ~ILinkListView() = default;
    // Gives the list the parent the first time only, switches title clicks
    // off, makes it read-only, removes its columns and sets its colour (0xRRGGBB).
    virtual void Prepare(QObject *parent, quint32 colour) = 0;
    // Creates the columns; fixedWidths: both columns 15 "a" wide, the list 32.
    virtual void SetColumns(const QStringList &titles, bool fixedWidths) = 0;
    virtual void SetSize(int width, int height) = 0; // 0 keeps that dimension
    // Places the list at (left, top) of the parent's client area, moved back
    // inside it where it would stick out.
    virtual void Place(int left, int top) = 0;
    virtual void ClearItems() = 0;
    virtual void AddItem(const QStringList &texts) = 0; // caption, then sub-items
    virtual int ItemCount() const = 0;
    virtual QStringList ItemTexts(int index) const = 0;
    virtual int SelectedIndex() const = 0; // -1 when none
    virtual void SelectItem(int index) = 0;
    // Shows the list, gives it the focus, selects and focuses the first item.
    virtual void ShowList() = 0;
    virtual void HideList() = 0;
    virtual bool IsListShown() const = 0;
    virtual void FocusControl(QObject *control) = 0;
};

// The list without widgets: keeps columns and items, remembers the control
// last focused.
class TMemoryLinkList : public ILinkListView
{
public:
    void Prepare(QObject *parent, quint32 colour) override;
    void SetColumns(const QStringList &titles, bool fixedWidths) override;
    void SetSize(int width, int height) override;
    void Place(int left, int top) override;
    void ClearItems() override;
    void AddItem(const QStringList &texts) override;
    int ItemCount() const override { return int(m_items.size()); }
    QStringList ItemTexts(int index) const override { return m_items.value(index); }
    int SelectedIndex() const override { return m_selected; }
    void SelectItem(int index) override;
    void ShowList() override;
    void HideList() override { m_shown = false; }
    bool IsListShown() const override { return m_shown; }
    void FocusControl(QObject *control) override { m_focused = control; }

    QStringList Columns() const { return m_columns; }
    QObject *Focused() const { return m_focused; }
    QObject *Parent() const { return m_parent; }

private:
    QObject *m_parent = nullptr;
    QObject *m_focused = nullptr;
    QStringList m_columns;
    QList<QStringList> m_items;
    int m_selected = -1;
    bool m_shown = false;
};

class TLink
{
public:
    // The kind of the open list.
    enum TKind { lkNone, lkCaiLiao, lkGYS, lkBuMen, lkCaiLiaoYuan, lkCangKu, lkCangWei, lkTaoCan };
    // Material modes; suppliers use 0 and 1, positions 1, the rest 0.
    enum { lmCode = 0, lmName = 1, lmArticle = 2, lmBarcode = 3 };
    static constexpr int kMaxListRows = 1000;
    static constexpr quint32 kDefaultColour = 0xFFFFFF;

    TLink();
    virtual ~TLink();
    TLink(const TLink &) = delete;
    TLink &operator=(const TLink &) = delete;

    // Every lookup returns at once; its effect is the list, the filled record
    // and the focus. Left and top are in the parent's client area; a width or
    // height of 0 keeps the list's size. Database errors propagate.
    void LookupMaterial(int mode, const QString &text, TDataSet &dataSet, QObject *parent, int left,
                        int top, int width, int height, TCailiaoInfo &info, QObject *edit,
                        QObject *next, quint32 colour = kDefaultColour);
    // As LookupMaterial, only materials whose owning store room f_ssck is storeName.
    void LookupStoreMaterial(int mode, const QString &text, const QString &storeName,
                             TDataSet &dataSet, QObject *parent, int left, int top, int width,
                             int height, TCailiaoInfo &info, QObject *edit, QObject *next,
                             quint32 colour = kDefaultColour);
    void LookupSupplier(int mode, const QString &text, TDataSet &dataSet, QObject *parent, int left,
                        int top, int width, int height, TGYSInfo &info, QObject *edit,
                        QObject *next, quint32 colour = kDefaultColour);
    void LookupDepartment(int mode, const QString &text, TDataSet &dataSet, QObject *parent,
                          int left, int top, int width, int height, TBuMenInfo &info,
                          QObject *edit, QObject *next, quint32 colour = kDefaultColour);
    void LookupKeeper(int mode, const QString &text, TDataSet &dataSet, QObject *parent, int left,
                      int top, int width, int height, TCaiLiaoYuanInfo &info, QObject *edit,
                      QObject *next, const QString &departmentCode,
                      quint32 colour = kDefaultColour);
    void LookupStoreRoom(int mode, const QString &text, TDataSet &dataSet, QObject *parent,
                         int left, int top, int width, int height, TCangKuInfo &info,
                         QObject *edit, QObject *next, quint32 colour = kDefaultColour);
    void LookupPosition(int mode, const QString &text, TDataSet &dataSet, QObject *parent,
                        int left, int top, int width, int height, TcangWeiInfo &info,
                        QObject *edit, QObject *next, const QString &storeCode,
                        quint32 colour = kDefaultColour);
    // Kits have no record: the chosen kit's contents are loaded into dataSet
    // (f_tcmc, f_tcbm, f_bzsl and every column of the material).
    void LookupSetMeal(TDataSet &dataSet, int mode, const QString &text, QObject *parent,
                       int left, int top, int width, int height, QObject *edit, QObject *next,
                       quint32 colour = kDefaultColour);

    // Events of the list: Enter, Right arrow or double click; Esc; Left arrow;
    // the list losing the focus. Esc makes no choice: the list closes, the
    // keyboard goes back to the edit and the record is left empty, also when
    // a single match had filled it for confirmation. Leaving the list takes
    // such a match and moves on.
    void ChooseSelected();
    void CancelList();
    void LevelUp();
    void ListExit();
    // Closes the list as it stands, without an event of the operator's: a
    // single match listed for confirmation stays in the record (a list kept
    // in memory, which no operator answers).
    void CloseList();

    bool IsListOpen();
    ILinkListView &List();
    TKind Kind() const { return m_kind; }
    int Level() const { return m_level; }
    bool Exact() const { return m_exact; }

    // The level of a code under a scheme of digit lengths ("333").
    static int CodeLevel(const QString &scheme, const QString &code);
    // Length of the first `levels` levels of a scheme.
    static int LevelLength(const QString &scheme, int levels);

    // Called after a lookup filled its record: the operator chose a row, or
    // the text found exactly one. Lets a window take the choice over when it
    // comes instead of waiting for the list to close.
    void SetAcceptedHandler(std::function<void(TKind kind)> handler)
    {
        m_accepted = std::move(handler);
    }

    // The list the engine creates for itself; the widget library installs its own.
    using TListFactory = std::function<std::unique_ptr<ILinkListView>(TLink &)>;
    static void SetListFactory(TListFactory factory);

private:
    struct TBusy;

    bool Begin(TKind kind, int mode, const QString &text, TDataSet &dataSet, QObject *parent,
               int left, int top, int width, int height, QObject *edit, QObject *next,
               quint32 colour);
    void ResetList();
    // Fills the caller's record from a row; Accept also tells the accepted handler.
    void Fill(const QSqlRecord &row);
    void Accept(const QSqlRecord &row);
    void ClearRecord();
    void ShowRows();
    void ListRows(bool raiseLevel, int highest);
    QStringList ItemOf(const QSqlRecord &row) const;
    bool IsHierarchicalCodeList() const;
    QString Scheme() const;

    void RunMaterial();
    void RunSupplier();
    void RunDepartment();
    void RunKeeper();
    void RunStoreRoom();
    void RunPosition();
    void RunKit();
    void RunHierarchical(const QString &table, const QString &codeColumn, const QString &columns,
                         const QString &order, const QString &restriction,
                         const QVariantList &restrictionParams);
    void RunText(const QString &sql, const QVariantList &params);
    void RunFlat(const QString &sql, const QVariantList &params, bool limited);
    void Rerun();

    std::unique_ptr<ILinkListView> m_list;
    TKind m_kind = lkNone;
    int m_mode = 0;
    int m_level = 0;
    bool m_exact = false;
    // A single match filled the record and is listed for confirmation.
    bool m_confirming = false;
    bool m_busy = false;
    QString m_text;   // T
    QString m_second; // S: name, or the store-room code of a position

    TDataSet *m_dataSet = nullptr;
    QObject *m_parent = nullptr;
    QObject *m_edit = nullptr;
    QObject *m_next = nullptr;
    int m_left = 0, m_top = 0, m_width = 0, m_height = 0;
    quint32 m_colour = kDefaultColour;

    TCailiaoInfo *m_material = nullptr;
    TGYSInfo *m_supplier = nullptr;
    TBuMenInfo *m_department = nullptr;
    TCaiLiaoYuanInfo *m_keeper = nullptr;
    TCangKuInfo *m_storeRoom = nullptr;
    TcangWeiInfo *m_position = nullptr;
    QString m_keeperDepartment;
    QString m_positionStore;
    QString m_storeName;
    bool m_restricted = false;
    std::function<void(TKind)> m_accepted;
};

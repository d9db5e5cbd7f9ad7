/*
 * Finds goods, suppliers, departments, keepers, store rooms, positions and kits from a typed text,
 * and fills the caller's record or offers the matches in a list. A lookup passes through Begin,
 * which stores the call, and then through a Run method, which queries the data set and either
 * takes one row or lists several. A choice in the list changes the stored text and runs the same
 * lookup again. Between these passes m_level and m_exact carry the state. The caller's record and
 * data set are kept by address and must outlive the list.
 */
#include "cls_LinkUnit.h"

#include "fun_SQLPublic.h"
#include "fun_SqlMatch.h"
#include "fun_SysParam.h"

#include <QSqlRecord>

#include <utility>

namespace {

// Code-level schemes, read whenever an engine is created and shared by all.
QString s_goodsScheme;
QString s_supplierScheme;
QString s_departmentScheme;

// A function-local static is built on first use, so a factory can be registered even while other
// source files are still initialising their globals. While it is empty, List() falls back to
// TMemoryLinkList.
TLink::TListFactory &Factory()
{
    static TLink::TListFactory factory;
    return factory;
}

// Fill and ItemOf read these columns by name. A column dropped here raises no error there: it
// arrives as an empty text or a zero. The barcode search also relies on the f_ at the start of
// each name to add a table alias.
const QString kMaterialColumns = QStringLiteral(
    "f_clbm, f_clhh, f_clmc, f_cltm, f_clcd, f_ggxh, f_clsl, f_jldw1, f_jldw2, f_dwbl2, f_jldw3, "
    "f_dwbl3, f_jb, f_mj, f_zhjj, f_jhcb, f_zgkc, f_zdkc, f_bzq");
const QString kSupplierColumns = QStringLiteral(
    "f_gysbm, f_gysmc, f_zjf, f_gyslb, f_zczj, f_zxcl, f_yzbm, f_dz, f_dh, f_cz, f_http, f_email, "
    "f_khh, f_zh, f_sh, f_fr, f_lxr, f_snw, f_gyslx, f_jb, f_mj");
const QString kDepartmentColumns = QStringLiteral("f_bmbm, f_bmmc, f_fzr, f_jb, f_mj");

// QSqlRecord gives an invalid QVariant for an unknown column, so a missing column and a NULL both
// come back as an empty string.
QString Text(const QSqlRecord &r, const char *name)
{
    return r.value(QLatin1String(name)).toString();
}

// The name as lists show it: name[model and size] when there is one.
QString MaterialDisplayName(const QSqlRecord &r)
{
    // Trimming decides only whether a model is present; the text itself goes in as stored. Name
    // "Bolt" with model "M8" shows as "Bolt[M8]", and with a model of blanks as "Bolt".
    const QString model = Text(r, "f_ggxh").trimmed();
    return model.isEmpty() ? Text(r, "f_clmc") : Text(r, "f_clmc") + u'[' + Text(r, "f_ggxh") + u']';
}

// The titles follow the same order as the texts ItemOf builds for the same kind and mode; a change
// to one needs the same change to the other.
QStringList ColumnsOf(TLink::TKind kind, int mode)
{
    switch (kind) {
    case TLink::lkCaiLiao:
        switch (mode) {
        case TLink::lmName: return {QStringLiteral("货物名称及规格型号"), QStringLiteral("货物编码")};
        case TLink::lmArticle:
            return {QStringLiteral("货物货号"), QStringLiteral("货物编码"),
                    QStringLiteral("货物名称及规格型号")};
        case TLink::lmBarcode:
            return {QStringLiteral("货物条码"), QStringLiteral("货物编码"),
                    QStringLiteral("货物名称及规格型号")};
        default: return {QStringLiteral("货物编码"), QStringLiteral("货物名称及规格型号")};
        }
    case TLink::lkGYS:
        return mode == TLink::lmName
                   ? QStringList{QStringLiteral("供应商名称"), QStringLiteral("供应商编码")}
                   : QStringList{QStringLiteral("供应商编码"), QStringLiteral("供应商名称")};
    case TLink::lkBuMen: return {QStringLiteral("部门编码"), QStringLiteral("部门名称")};
    case TLink::lkCaiLiaoYuan: return {QStringLiteral("货物员编码"), QStringLiteral("货物员名称")};
    case TLink::lkCangKu: return {QStringLiteral("仓库编码"), QStringLiteral("仓库名称")};
    case TLink::lkCangWei: return {QStringLiteral("仓库编码"), QStringLiteral("仓位编码")};
    case TLink::lkTaoCan: return {QStringLiteral("套餐编码"), QStringLiteral("套餐名称")};
    case TLink::lkNone: break;
    }
    return {};
}

// The schemes are assigned one after another, so a failure at the second leaves the first renewed
// and the other two as they were. As they are shared, a new engine also renews them for the
// engines that already exist.
void ReadSchemes()
{
    // An engine may be built before a database is open (a bill object in a
    // test); the schemes read last stay in force then.
    try {
        s_goodsScheme = GetSysParam(QStringLiteral("CLJB"));
        s_supplierScheme = GetSysParam(QStringLiteral("GYSJB"));
        s_departmentScheme = GetSysParam(QStringLiteral("BMJB"));
    } catch (const EDatabaseError &) {
    }
}

} // namespace

// ---------------------------------------------------------------------------
// TMemoryLinkList

void TMemoryLinkList::Prepare(QObject *parent, quint32)
{
    // The first parent is kept for the life of the list; later calls renew only the columns.
    if (!m_parent)
        m_parent = parent;
    m_columns.clear();
}

void TMemoryLinkList::SetColumns(const QStringList &titles, bool)
{
    m_columns = titles;
}

void TMemoryLinkList::SetSize(int, int) {}
void TMemoryLinkList::Place(int, int) {}

void TMemoryLinkList::ClearItems()
{
    m_items.clear();
    m_selected = -1;
}

void TMemoryLinkList::AddItem(const QStringList &texts)
{
    m_items.append(texts);
}

// An index outside the items deselects instead of failing, which lets ShowList ask for item 0 of
// an empty list and end with -1.
void TMemoryLinkList::SelectItem(int index)
{
    m_selected = (index >= 0 && index < m_items.size()) ? index : -1;
}

void TMemoryLinkList::ShowList()
{
    m_shown = true;
    m_focused = nullptr;
    SelectItem(0);
}

// ---------------------------------------------------------------------------
// TLink

// Focus changes that the engine itself causes must not read as the operator
// leaving the list.
struct TLink::TBusy
{
    // The earlier value is restored rather than false, because these guards nest: CancelList holds
    // one while it calls CloseList, and the inner one must not lift the protection before the
    // outer method has finished.
    explicit TBusy(bool &flag) : m_flag(flag), m_was(flag) { flag = true; }
    ~TBusy() { m_flag = m_was; }
    bool &m_flag;
    bool m_was;
};

TLink::TLink()
{
    ReadSchemes();
}

TLink::~TLink() = default;

void TLink::SetListFactory(TListFactory factory)
{
    Factory() = std::move(factory);
}

ILinkListView &TLink::List()
{
    // Created at the first need, not in the constructor, so a factory set between the two still
    // counts. Once made, the list stays with this engine, whatever factory is set later.
    if (!m_list)
        m_list = Factory() ? Factory()(*this) : std::make_unique<TMemoryLinkList>();
    return *m_list;
}

bool TLink::IsListOpen()
{
    // Reads m_list directly, since List() would create a list merely to report that none is shown.
    return m_list && m_list->IsListShown();
}

// Adds up the digits of the scheme until they cover the code. With scheme "223" a code of 4
// characters is level 2 (2+2), and one of 3 characters is level 2 as well, as a partly filled
// level counts. A code longer than the whole scheme gets the last level, and an empty code or
// scheme gives 0.
int TLink::CodeLevel(const QString &scheme, const QString &code)
{
    if (code.isEmpty())
        return 0;
    int sum = 0;
    for (int k = 0; k < scheme.size(); ++k) {
        sum += scheme.at(k).digitValue() > 0 ? scheme.at(k).digitValue() : 0;
        if (sum >= code.size())
            return k + 1;
    }
    return int(scheme.size());
}

// The reverse of CodeLevel: the number of characters in the first levels of a code. For scheme
// "223" two levels give 4 and three give 7; asking for more levels than the scheme has also gives
// 7. Characters that are no digits add nothing.
int TLink::LevelLength(const QString &scheme, int levels)
{
    int sum = 0;
    for (int k = 0; k < levels && k < scheme.size(); ++k)
        sum += scheme.at(k).digitValue() > 0 ? scheme.at(k).digitValue() : 0;
    return sum;
}

// The kinds without code levels get an empty scheme, for which CodeLevel answers 0, so LevelUp
// could not climb in them.
QString TLink::Scheme() const
{
    switch (m_kind) {
    case lkCaiLiao: return s_goodsScheme;
    case lkGYS: return s_supplierScheme;
    case lkBuMen: return s_departmentScheme;
    default: return QString();
    }
}

// In these lists a choice may lead one level further down instead of ending the search, and
// LevelUp works. In all other lists a choice names the final entry.
bool TLink::IsHierarchicalCodeList() const
{
    return (m_kind == lkCaiLiao || m_kind == lkGYS || m_kind == lkBuMen) && m_mode == lmCode;
}

// Remembers the call when no list is open and prepares the list; then, on
// every call, clears the items and closes the data set. True when the list
// was opened by this call (the caller then clears its record).
bool TLink::Begin(TKind kind, int mode, const QString &text, TDataSet &dataSet, QObject *parent,
                  int left, int top, int width, int height, QObject *edit, QObject *next,
                  quint32 colour)
{
    // Level 0 stands for a fresh call. Text searches and flat lists never raise the level, so a
    // choice in them passes here as a fresh call too and stores the same arguments again; a
    // descent through code levels does not.
    const bool opening = m_level == 0;
    // The text is taken on each call because it is what changes during a descent. While the level
    // is above 0 the other arguments are ignored in favour of the stored ones.
    m_text = text;
    if (opening) {
        // m_exact is deliberately absent from this block: ChooseSelected sets it just before the
        // rerun, and clearing it here would turn the choice back into a search by prefix or part.
        m_confirming = false;
        m_mode = mode;
        m_dataSet = &dataSet;
        m_parent = parent;
        m_left = left;
        m_top = top;
        m_width = width;
        m_height = height;
        m_colour = colour;
        m_kind = kind;
        m_edit = edit;
        m_next = next;
        ILinkListView &list = List();
        list.Prepare(parent, colour);
        const bool fixed = kind != lkCaiLiao && kind != lkGYS;
        list.SetColumns(ColumnsOf(kind, mode), fixed);
        list.SetSize(width, height);
        list.Place(left, top);
    }
    // The remembered data set is closed, not the argument, which during a descent may be passed
    // but is not looked at.
    List().ClearItems();
    m_dataSet->Close();
    return opening;
}

// Ends a search completely. Clearing m_exact matters most: left set, it would make the next typed
// text be compared as a whole code. Callers must be done with m_text before this point.
void TLink::ResetList()
{
    List().HideList();
    m_level = 0;
    m_exact = false;
    m_confirming = false;
    m_text.clear();
}

// ChooseSelected reads the first two texts back to identify the entry, so their order is part of
// the contract: a code must stand in one of them, and for keepers, store rooms and positions the
// pair is needed.
QStringList TLink::ItemOf(const QSqlRecord &r) const
{
    switch (m_kind) {
    case lkCaiLiao:
        switch (m_mode) {
        case lmName: return {MaterialDisplayName(r), Text(r, "f_clbm")};
        case lmArticle: return {Text(r, "f_clhh"), Text(r, "f_clbm"), MaterialDisplayName(r)};
        case lmBarcode: return {Text(r, "f_cltm"), Text(r, "f_clbm"), MaterialDisplayName(r)};
        default: return {Text(r, "f_clbm"), MaterialDisplayName(r)};
        }
    case lkGYS:
        return m_mode == lmName ? QStringList{Text(r, "f_gysmc"), Text(r, "f_gysbm")}
                                : QStringList{Text(r, "f_gysbm"), Text(r, "f_gysmc")};
    case lkBuMen: return {Text(r, "f_bmbm"), Text(r, "f_bmmc")};
    case lkCaiLiaoYuan: return {Text(r, "f_clybm"), Text(r, "f_clymc")};
    case lkCangKu: return {Text(r, "f_ckbm"), Text(r, "f_ckmc")};
    case lkCangWei: return {Text(r, "f_ckbm"), Text(r, "f_cwbm")};
    case lkTaoCan: return {Text(r, "f_tcbm"), Text(r, "f_tcmc")};
    case lkNone: break;
    }
    return {};
}

void TLink::ShowRows()
{
    ILinkListView &list = List();
    for (const QSqlRecord &r : m_dataSet->Rows())
        list.AddItem(ItemOf(r));
}

// Lists the rows of the data set, steps one level down for the next descent,
// and hands the list to the operator.
void TLink::ListRows(bool raiseLevel, int highest)
{
    ShowRows();
    // Raising the level now prepares the next choice. With levels 1 to 3 present, showing level 1
    // leaves m_level at 2 and showing level 2 leaves it at 3, where it stays.
    if (raiseLevel && m_level < highest)
        ++m_level;
    // The items are copies of the texts, so the rows can go before the list appears; a choice
    // queries the table again.
    m_dataSet->Close();
    List().ShowList();
}

// The row usually belongs to m_dataSet, so this must run before the data set is closed. The record
// is filled before the callback, which can therefore read it. Dropping m_confirming keeps ListExit
// from reporting the same entry a second time.
void TLink::Accept(const QSqlRecord &r)
{
    Fill(r);
    m_confirming = false;
    if (m_accepted)
        m_accepted(m_kind);
}

// Resets the whole record of the current kind, including members that the department and store
// room lookups leave alone when they start. Kits have no record; their result is the data set.
void TLink::ClearRecord()
{
    switch (m_kind) {
    case lkCaiLiao:
        if (m_material)
            *m_material = {};
        break;
    case lkGYS:
        if (m_supplier)
            *m_supplier = {};
        break;
    case lkBuMen:
        if (m_department)
            *m_department = {};
        break;
    case lkCaiLiaoYuan:
        if (m_keeper)
            *m_keeper = {};
        break;
    case lkCangKu:
        if (m_storeRoom)
            *m_storeRoom = {};
        break;
    case lkCangWei:
        if (m_position)
            *m_position = {};
        break;
    case lkTaoCan:
    case lkNone: break;
    }
}

void TLink::Fill(const QSqlRecord &r)
{
    auto d = [&r](const char *n) { return r.value(QLatin1String(n)).toDouble(); };
    auto i = [&r](const char *n) { return r.value(QLatin1String(n)).toInt(); };
    switch (m_kind) {
    case lkCaiLiao:
        if (m_material)
            *m_material = {Text(r, "f_clbm"),  Text(r, "f_clhh"),  Text(r, "f_clmc"),
                           Text(r, "f_cltm"),  Text(r, "f_clcd"),  Text(r, "f_ggxh"),
                           d("f_clsl"),        Text(r, "f_jldw1"), Text(r, "f_jldw2"),
                           d("f_dwbl2"),       Text(r, "f_jldw3"), d("f_dwbl3"),
                           i("f_jb"),          i("f_mj"),          d("f_zhjj"),
                           d("f_jhcb"),        d("f_zgkc"),        d("f_zdkc"),
                           i("f_bzq")};
        break;
    case lkGYS:
        if (m_supplier)
            *m_supplier = {Text(r, "f_gysbm"), Text(r, "f_gysmc"), Text(r, "f_zjf"),
                           Text(r, "f_gyslb"), Text(r, "f_zczj"),  Text(r, "f_zxcl"),
                           Text(r, "f_yzbm"),  Text(r, "f_dz"),    Text(r, "f_dh"),
                           Text(r, "f_cz"),    Text(r, "f_http"),  Text(r, "f_email"),
                           Text(r, "f_khh"),   Text(r, "f_zh"),    Text(r, "f_sh"),
                           Text(r, "f_fr"),    Text(r, "f_lxr"),   Text(r, "f_snw"),
                           Text(r, "f_gyslx")};
        break;
    case lkBuMen:
        if (m_department)
            *m_department = {Text(r, "f_bmbm"), Text(r, "f_bmmc"), Text(r, "f_fzr"),
                             Text(r, "f_jb"), i("f_mj")};
        break;
    case lkCaiLiaoYuan:
        if (m_keeper)
            *m_keeper = {Text(r, "f_clybm"), Text(r, "f_clymc"), Text(r, "f_bmbm")};
        break;
    case lkCangKu:
        if (m_storeRoom)
            *m_storeRoom = {Text(r, "f_ckbm"), Text(r, "f_ckmc"), Text(r, "f_fzr"),
                            Text(r, "f_dh"), Text(r, "f_ip")};
        break;
    case lkCangWei:
        if (m_position)
            *m_position = {Text(r, "f_ckbm"), Text(r, "f_cwbm"), Text(r, "f_bz")};
        break;
    case lkTaoCan:
    case lkNone: break;
    }
}

// ---------------------------------------------------------------------------
// The lookups

void TLink::LookupMaterial(int mode, const QString &text, TDataSet &dataSet, QObject *parent,
                           int left, int top, int width, int height, TCailiaoInfo &info,
                           QObject *edit, QObject *next, quint32 colour)
{
    // Held for the whole lookup, because showing or hiding the list and moving the focus can raise
    // the list's exit event, and ListExit would then end the search half way.
    TBusy busy(m_busy);
    if (Begin(lkCaiLiao, mode, text, dataSet, parent, left, top, width, height, edit, next,
              colour)) {
        m_material = &info;
        // Both goods lookups share one kind, so this flag alone tells RunMaterial whether to
        // restrict by store and tells Rerun which of the two to call.
        m_restricted = false;
        m_storeName.clear();
        info = {};
    }
    RunMaterial();
}

void TLink::LookupStoreMaterial(int mode, const QString &text, const QString &storeName,
                                TDataSet &dataSet, QObject *parent, int left, int top, int width,
                                int height, TCailiaoInfo &info, QObject *edit, QObject *next,
                                quint32 colour)
{
    TBusy busy(m_busy);
    if (Begin(lkCaiLiao, mode, text, dataSet, parent, left, top, width, height, edit, next,
              colour)) {
        // The record is emptied at the opening, before any query, so a search that finds nothing
        // or too much leaves no earlier goods in it.
        m_material = &info;
        m_restricted = true;
        m_storeName = storeName;
        info = {};
    }
    RunMaterial();
}

void TLink::LookupSupplier(int mode, const QString &text, TDataSet &dataSet, QObject *parent,
                           int left, int top, int width, int height, TGYSInfo &info,
                           QObject *edit, QObject *next, quint32 colour)
{
    TBusy busy(m_busy);
    if (Begin(lkGYS, mode, text, dataSet, parent, left, top, width, height, edit, next, colour)) {
        m_supplier = &info;
        info = {};
    }
    RunSupplier();
}

void TLink::LookupDepartment(int mode, const QString &text, TDataSet &dataSet, QObject *parent,
                             int left, int top, int width, int height, TBuMenInfo &info,
                             QObject *edit, QObject *next, quint32 colour)
{
    Q_UNUSED(mode) // departments, keepers, store rooms and kits go by code only
    TBusy busy(m_busy);
    if (Begin(lkBuMen, lmCode, text, dataSet, parent, left, top, width, height, edit, next,
              colour)) {
        m_department = &info;
        // Clears the text members one by one; the number that Fill takes from f_mj keeps the
        // caller's value until a row is found.
        info.bmbm.clear();
        info.bmmc.clear();
        info.fzr.clear();
        info.jb.clear();
    }
    RunDepartment();
}

void TLink::LookupKeeper(int mode, const QString &text, TDataSet &dataSet, QObject *parent,
                         int left, int top, int width, int height, TCaiLiaoYuanInfo &info,
                         QObject *edit, QObject *next, const QString &departmentCode,
                         quint32 colour)
{
    Q_UNUSED(mode)
    TBusy busy(m_busy);
    if (Begin(lkCaiLiaoYuan, lmCode, text, dataSet, parent, left, top, width, height, edit, next,
              colour)) {
        m_keeper = &info;
        // Stored beside the record because Rerun has to pass the same department again; otherwise
        // a confirmed keeper would be searched without the limit.
        m_keeperDepartment = departmentCode;
        info = {};
    }
    RunKeeper();
}

void TLink::LookupStoreRoom(int mode, const QString &text, TDataSet &dataSet, QObject *parent,
                            int left, int top, int width, int height, TCangKuInfo &info,
                            QObject *edit, QObject *next, quint32 colour)
{
    Q_UNUSED(mode)
    TBusy busy(m_busy);
    if (Begin(lkCangKu, lmCode, text, dataSet, parent, left, top, width, height, edit, next,
              colour)) {
        m_storeRoom = &info;
        // The members filled from f_dh and f_ip are not touched here and change when a row fills
        // the record or when the list is cancelled.
        info.ckbm.clear();
        info.ckmc.clear();
        info.fzr.clear();
    }
    RunStoreRoom();
}

void TLink::LookupPosition(int mode, const QString &text, TDataSet &dataSet, QObject *parent,
                           int left, int top, int width, int height, TcangWeiInfo &info,
                           QObject *edit, QObject *next, const QString &storeCode,
                           quint32 colour)
{
    Q_UNUSED(mode)
    TBusy busy(m_busy);
    // The mode has no effect on this kind: its columns are store code and position code in that
    // order, and RunPosition does not look at it.
    if (Begin(lkCangWei, lmName, text, dataSet, parent, left, top, width, height, edit, next,
              colour)) {
        m_position = &info;
        m_positionStore = storeCode;
        info = {};
    }
    RunPosition();
}

void TLink::LookupSetMeal(TDataSet &dataSet, int mode, const QString &text, QObject *parent,
                          int left, int top, int width, int height, QObject *edit, QObject *next,
                          quint32 colour)
{
    Q_UNUSED(mode)
    TBusy busy(m_busy);
    // The return value is not needed, as there is no record to bind or empty; the caller reads the
    // kit from the data set.
    Begin(lkTaoCan, lmCode, text, dataSet, parent, left, top, width, height, edit, next, colour);
    RunKit();
}

// ---------------------------------------------------------------------------
// Searches

void TLink::RunHierarchical(const QString &table, const QString &codeColumn,
                            const QString &columns, const QString &order,
                            const QString &restriction, const QVariantList &restrictionParams)
{
    const QString t = m_text.trimmed();
    const QString like = LikeCI(codeColumn);
    // Finds which levels occur under the typed code. MIN and MAX over no rows are NULL and become
    // 0 and 0, and the query below then finds nothing and closes the list.
    QSqlQuery q = ExecSql(
        QStringLiteral("SELECT MIN(f_jb), MAX(f_jb) FROM %1 WHERE %2").arg(table, like),
        {LikePrefix(t)});
    int lowest = 0, highest = 0;
    if (q.next()) {
        lowest = q.value(0).toInt();
        highest = q.value(1).toInt();
    }
    // With a single level there is nothing left to descend through, so the filter on f_jb is
    // dropped.
    if (lowest == highest)
        m_exact = true;
    // A fresh search starts at the highest group present. The second condition serves branches of
    // unequal depth: if m_level is 3 but the chosen code is a level 2 entry with nothing below it,
    // the level falls back to 2 and the entry can be taken.
    if (m_level == 0 || highest < m_level)
        m_level = lowest;

    QString sql = QStringLiteral("SELECT %1 FROM %2 WHERE %3").arg(columns, table, like);
    QVariantList params{LikePrefix(t)};
    if (!m_exact) {
        sql += QStringLiteral(" AND f_jb = ?");
        params << m_level;
    }
    // The restriction follows the optional level filter in the text, and its parameters must be
    // added in that same order, since the placeholders are bound by position.
    sql += restriction + QStringLiteral(" ORDER BY ") + order;
    params += restrictionParams;
    m_dataSet->Open(sql, params);

    if (m_dataSet->IsEmpty()) {
        ResetList();
        return;
    }
    // One row alone is not enough: it must also have no entries of another level under its code.
    // Typing "01" with levels 1 to 3 beneath it finds one row at level 1, which is listed so that
    // the operator can go further down.
    if (highest == m_level && lowest == highest && m_dataSet->RecordCount() == 1) {
        Accept(m_dataSet->Row(0));
        m_dataSet->Close();
        ResetList();
        List().FocusControl(m_next);
        return;
    }
    ListRows(true, highest);
}

// A search by text: by name, article number or barcode, or the one entry
// whose code was chosen from the list.
void TLink::RunText(const QString &sql, const QVariantList &params)
{
    // Asking for one row more than the list may show reveals an overflow without fetching or
    // counting all matches: kMaxListRows + 1 rows mean too many.
    m_dataSet->Open(sql + QStringLiteral(" LIMIT %1").arg(kMaxListRows + 1), params);
    const int n = m_dataSet->RecordCount();
    if (n == 0 || n > kMaxListRows) {
        // Too many matches list nothing: the operator narrows the text.
        m_dataSet->Close();
        ResetList();
        return;
    }
    if (n == 1) {
        // The order matters: take the row while the data set still holds it, then close and reset,
        // and move the focus last, when the list is already hidden.
        Accept(m_dataSet->Row(0));
        m_dataSet->Close();
        ResetList();
        List().FocusControl(m_next);
        return;
    }
    ListRows(false, 0);
}

void TLink::RunMaterial()
{
    const QString table = CurTable(QStringLiteral("clda"));
    QString restriction;
    QVariantList restrictionParams;
    if (m_restricted) {
        restriction = QStringLiteral(" AND f_ssck = ?");
        restrictionParams << m_storeName;
    }
    // Must come before the test of m_exact, which in a search by code only means that one level is
    // present, not that an entry was chosen.
    if (m_mode == lmCode) {
        RunHierarchical(table, QStringLiteral("f_clbm"), kMaterialColumns,
                        QStringLiteral("f_clbm, f_clmc"), restriction, restrictionParams);
        return;
    }
    // Reached after a choice from a name, article number or barcode list, where m_text is the
    // goods code and no longer the text that was typed.
    if (m_exact) {
        RunText(QStringLiteral("SELECT %1 FROM %2 WHERE f_clbm = ?%3")
                    .arg(kMaterialColumns, table, restriction),
                QVariantList{m_text} + restrictionParams);
        return;
    }
    // Names and article numbers match anywhere in the text, barcodes from their beginning. These
    // searches take rows with f_mj = 1, a condition that the search by code does not set.
    switch (m_mode) {
    case lmName:
        RunText(QStringLiteral("SELECT %1 FROM %2 WHERE %3 AND f_mj = 1%4 ORDER BY f_clmc, f_clbm")
                    .arg(kMaterialColumns, table, LikeCI(QStringLiteral("f_clmc")), restriction),
                QVariantList{LikeContains(m_text)} + restrictionParams);
        break;
    case lmArticle:
        RunText(QStringLiteral("SELECT %1 FROM %2 WHERE %3 AND f_mj = 1%4 "
                               "ORDER BY f_clhh, f_clbm, f_clmc")
                    .arg(kMaterialColumns, table, LikeCI(QStringLiteral("f_clhh")), restriction),
                QVariantList{LikeContains(m_text)} + restrictionParams);
        break;
    default: {
        // The material's own barcode, or one of its extra barcodes with that
        // barcode's origin.
        QString own = kMaterialColumns;
        // The columns need an alias because both tables in the second half have f_clbm and f_cltm.
        // The second list then differs in two columns, which come from the extra barcode.
        own.replace(QStringLiteral("f_"), QStringLiteral("da.f_"));
        QString extra = own;
        extra.replace(QStringLiteral("da.f_cltm"), QStringLiteral("tm.f_cltm"))
            .replace(QStringLiteral("da.f_clcd"), QStringLiteral("tm.f_clcd"));
        QString daRestriction = restriction;
        daRestriction.replace(QStringLiteral("f_ssck"), QStringLiteral("da.f_ssck"));
        // UNION also merges equal rows, so an extra barcode that repeats the goods' own barcode
        // and origin is listed once. The sorting and the limit added by RunText apply to the
        // joined result. The placeholders run pattern, store, pattern, store, which is why the
        // parameters are given twice.
        RunText(QStringLiteral("SELECT %1 FROM %3 da WHERE da.f_mj = 1 AND %5%6 "
                               "UNION "
                               "SELECT %2 FROM %3 da JOIN %4 tm ON tm.f_clbm = da.f_clbm "
                               "WHERE da.f_mj = 1 AND %7%6 "
                               "ORDER BY f_cltm, f_clbm, f_clmc")
                    .arg(own, extra, table, CurTable(QStringLiteral("cltm")),
                         LikeCI(QStringLiteral("da.f_cltm")), daRestriction,
                         LikeCI(QStringLiteral("tm.f_cltm"))),
                QVariantList{LikePrefix(m_text)} + restrictionParams +
                    QVariantList{LikePrefix(m_text)} + restrictionParams);
    }
    }
}

// Follows the same three ways as RunMaterial: by level for codes, by the whole code after a
// choice, and otherwise by part of the name among rows with f_mj = 1.
void TLink::RunSupplier()
{
    const QString table = CurTable(QStringLiteral("gysda"));
    if (m_mode == lmCode) {
        RunHierarchical(table, QStringLiteral("f_gysbm"), kSupplierColumns,
                        QStringLiteral("f_gysbm"), QString(), {});
        return;
    }
    if (m_exact)
        RunText(QStringLiteral("SELECT %1 FROM %2 WHERE f_gysbm = ?").arg(kSupplierColumns, table),
                {m_text});
    else
        RunText(QStringLiteral("SELECT %1 FROM %2 WHERE %3 AND f_mj = 1 ORDER BY f_gysmc, f_gysbm")
                    .arg(kSupplierColumns, table, LikeCI(QStringLiteral("f_gysmc"))),
                {LikeContains(m_text)});
}

void TLink::RunDepartment()
{
    RunHierarchical(CurTable(QStringLiteral("bmda")), QStringLiteral("f_bmbm"),
                    kDepartmentColumns, QStringLiteral("f_bmbm"), QString(), {});
}

// Keepers, store rooms and positions: one flat list. A single match fills the
// record at once and is listed for confirmation; the confirmed entry is found
// again by code and name.
void TLink::RunFlat(const QString &sql, const QVariantList &params, bool limited)
{
    m_dataSet->Open(limited ? sql + QStringLiteral(" LIMIT %1").arg(kMaxListRows + 1) : sql,
                    params);
    const int n = m_dataSet->RecordCount();
    if (n == 0) {
        ResetList();
        return;
    }
    if (n == 1) {
        // m_exact is set here when the entry was confirmed in the list, so it is accepted; a first
        // search that happens to match one row goes on to the confirmation below.
        if (m_exact) {
            Accept(m_dataSet->Row(0));
            m_dataSet->Close();
            ResetList();
            List().FocusControl(m_next);
            return;
        }
        // Not taken before the operator confirms it (or leaves the list).
        Fill(m_dataSet->Row(0));
        // Tells ListExit that the record already holds an entry not yet reported. Leaving the list
        // then reports it, choosing it searches again and accepts it, and cancelling empties the
        // record.
        m_confirming = true;
        m_exact = true;
    }
    if (limited && n > kMaxListRows) {
        m_dataSet->Close();
        ResetList();
        return;
    }
    ListRows(false, 0);
}

void TLink::RunKeeper()
{
    QString sql = QStringLiteral("SELECT f_clybm, f_clymc, f_bmbm FROM %1 WHERE ")
                      .arg(CurTable(QStringLiteral("clyda")));
    QVariantList params;
    if (m_exact) {
        // Code and name together identify the confirmed row; m_second was taken from the list's
        // second column.
        sql += QStringLiteral("f_clybm = ? AND f_clymc = ?");
        params << m_text << m_second;
    } else {
        sql += LikeCI(QStringLiteral("f_clybm"));
        params << LikePrefix(m_text.trimmed());
    }
    if (!m_keeperDepartment.isEmpty()) {
        // Keepers of no department, of this department or of one above it.
        const QString scheme = GetSysParam(QStringLiteral("BMJB"));
        // Builds one placeholder for each department above the given one. With scheme "22" and
        // department "0102" the loop adds "01" and stops at length 4, and the department itself
        // follows, giving IN ("01", "0102").
        QStringList marks;
        for (int k = 1; k <= scheme.size(); ++k) {
            const int len = LevelLength(scheme, k);
            if (len >= m_keeperDepartment.size())
                break;
            marks << QStringLiteral("?");
            params << m_keeperDepartment.left(len);
        }
        marks << QStringLiteral("?");
        params << m_keeperDepartment;
        // COALESCE lets a NULL department count like an empty one; a plain comparison with NULL
        // would drop those keepers.
        sql += QStringLiteral(" AND (COALESCE(f_bmbm, '') = '' OR f_bmbm IN (%1))")
                   .arg(marks.join(u','));
    }
    RunFlat(sql + QStringLiteral(" ORDER BY f_clybm"), params, false);
}

void TLink::RunStoreRoom()
{
    const QString table = CurTable(QStringLiteral("ckda"));
    if (m_exact)
        RunFlat(QStringLiteral("SELECT f_ckbm, f_ckmc, f_fzr, f_dh, f_ip FROM %1 "
                               "WHERE f_ckbm = ? AND f_ckmc = ? ORDER BY f_ckbm")
                    .arg(table),
                {m_text, m_second}, false);
    else
        RunFlat(QStringLiteral("SELECT f_ckbm, f_ckmc, f_fzr, f_dh, f_ip FROM %1 WHERE %2 "
                               "ORDER BY f_ckbm")
                    .arg(table, LikeCI(QStringLiteral("f_ckbm"))),
                {LikePrefix(m_text.trimmed())}, false);
}

// Here the position code is the main key and the store code the second one, the reverse of their
// order in the list. The row limit applies to this flat list but not to keepers and store rooms.
void TLink::RunPosition()
{
    QString sql = QStringLiteral("SELECT f_ckbm, f_cwbm, f_bz FROM %1 WHERE ")
                      .arg(CurTable(QStringLiteral("cwda")));
    QVariantList params;
    if (m_exact) {
        sql += QStringLiteral("f_cwbm = ? AND f_ckbm = ?");
        params << m_text << m_second;
    } else {
        sql += LikeCI(QStringLiteral("f_cwbm"));
        params << LikePrefix(m_text.trimmed());
    }
    // Also added after a choice, so an entry of another store cannot be taken while the caller has
    // named a store.
    if (!m_positionStore.isEmpty()) {
        sql += QStringLiteral(" AND f_ckbm = ?");
        params << m_positionStore;
    }
    RunFlat(sql + QStringLiteral(" ORDER BY f_ckbm, f_cwbm"), params, true);
}

void TLink::RunKit()
{
    const QString kits = CurTable(QStringLiteral("tcda"));
    // A kit chosen from the list is taken by its exact code: found as a
    // prefix, a kit whose code begins another kit's code could never be chosen.
    if (m_exact)
        m_dataSet->Open(QStringLiteral("SELECT f_tcbm, f_tcmc FROM %1 WHERE f_tcbm = ? "
                                       "ORDER BY f_tcbm")
                            .arg(kits),
                        {m_text});
    else
        m_dataSet->Open(QStringLiteral("SELECT f_tcbm, f_tcmc FROM %1 WHERE %2 ORDER BY f_tcbm")
                            .arg(kits, LikeCI(QStringLiteral("f_tcbm"))),
                        {LikePrefix(m_text.trimmed())});
    const int n = m_dataSet->RecordCount();
    if (n == 0) {
        m_exact = false;
        return; // the items are gone; the data set stays open and empty
    }
    if (n == 1) {
        const QString code = m_dataSet->Row(0).value(QStringLiteral("f_tcbm")).toString();
        // The list is hidden and the state reset before the next query, so if that query throws,
        // the following lookup still starts afresh. The code was copied first because Open
        // discards the row it came from.
        m_exact = false;
        List().HideList();
        m_level = 0;
        m_text.clear();
        // The data set now changes from kits to their contents: one row for each item of the kit,
        // joined with its goods data and left open for the caller. The accepted callback is not
        // called for kits.
        m_dataSet->Open(QStringLiteral("SELECT tc.f_tcmc, nr.f_tcbm, nr.f_bzsl, da.* "
                                       "FROM %1 nr JOIN %2 tc ON tc.f_tcbm = nr.f_tcbm "
                                       "JOIN %3 da ON da.f_clbm = nr.f_spbm "
                                       "WHERE nr.f_tcbm = ? ORDER BY nr.f_spbm")
                            .arg(CurTable(QStringLiteral("tcnr")), kits,
                                 CurTable(QStringLiteral("clda"))),
                        {code});
        List().FocusControl(m_next);
        return;
    }
    ShowRows();
    List().ShowList(); // the data set stays on the listed kits
}

// ---------------------------------------------------------------------------
// List events

void TLink::Rerun()
{
    // No data set means that no lookup has run yet. Past this point the record pointer of the
    // current kind is set, because each lookup with a record stores it before its list can appear.
    if (!m_dataSet)
        return;
    TDataSet &ds = *m_dataSet;
    switch (m_kind) {
    // The stored arguments are passed back by reference and Begin may assign them to themselves,
    // which is harmless for strings and numbers.
    case lkCaiLiao:
        if (m_restricted)
            LookupStoreMaterial(m_mode, m_text, m_storeName, ds, m_parent, m_left, m_top, m_width,
                                m_height, *m_material, m_edit, m_next, m_colour);
        else
            LookupMaterial(m_mode, m_text, ds, m_parent, m_left, m_top, m_width, m_height,
                           *m_material, m_edit, m_next, m_colour);
        break;
    case lkGYS:
        LookupSupplier(m_mode, m_text, ds, m_parent, m_left, m_top, m_width, m_height,
                       *m_supplier, m_edit, m_next, m_colour);
        break;
    case lkBuMen:
        LookupDepartment(m_mode, m_text, ds, m_parent, m_left, m_top, m_width, m_height,
                         *m_department, m_edit, m_next, m_colour);
        break;
    case lkCaiLiaoYuan:
        LookupKeeper(m_mode, m_text, ds, m_parent, m_left, m_top, m_width, m_height, *m_keeper,
                     m_edit, m_next, m_keeperDepartment, m_colour);
        break;
    case lkCangKu:
        LookupStoreRoom(m_mode, m_text, ds, m_parent, m_left, m_top, m_width, m_height,
                        *m_storeRoom, m_edit, m_next, m_colour);
        break;
    case lkCangWei:
        LookupPosition(m_mode, m_text, ds, m_parent, m_left, m_top, m_width, m_height,
                       *m_position, m_edit, m_next, m_positionStore, m_colour);
        break;
    case lkTaoCan:
        LookupSetMeal(ds, lmCode, m_text, m_parent, m_left, m_top, m_width, m_height, m_edit,
                      m_next, m_colour);
        break;
    case lkNone: break;
    }
}

void TLink::ChooseSelected()
{
    if (!IsListOpen())
        return;
    const int index = List().SelectedIndex();
    if (index < 0)
        return;
    const QStringList item = List().ItemTexts(index);
    // value() gives an empty string when an item has fewer texts, where at() would be out of
    // range.
    const QString caption = item.value(0);
    const QString first = item.value(1);
    // Only the text changes here; the level raised by ListRows makes the rerun show the entries
    // below the chosen code, or take it when none are left.
    if (IsHierarchicalCodeList()) {
        m_text = caption;
    } else if (m_kind == lkCaiLiao || m_kind == lkGYS) {
        // Lists by name, article number or barcode carry the code in the second column. It becomes
        // the search text, and m_exact makes the rerun compare it whole.
        m_text = first;
        m_exact = true;
    } else if (m_kind == lkCaiLiaoYuan || m_kind == lkCangKu) {
        m_text = caption;
        m_second = first;
        m_exact = true;
    } else if (m_kind == lkCangWei) {
        // Positions show the store first, so the two texts swap roles compared with keepers and
        // store rooms.
        m_text = first;
        m_second = caption;
        m_exact = true;
    } else if (m_kind == lkTaoCan) {
        m_text = caption;
        m_exact = true;
    }
    Rerun();
}

void TLink::CancelList()
{
    TBusy busy(m_busy);
    // The edit first: the list that has the keyboard would hand it to the
    // next control for a moment as it hides.
    List().FocusControl(m_edit);
    CloseList();
    // m_kind outlives the closing of the list and still tells which record to empty, including one
    // that a single match had filled ahead of confirmation.
    ClearRecord();
}

// Closes without deciding anything: the record stays as it is and the callback is not called, even
// if an entry was waiting for confirmation.
void TLink::CloseList()
{
    TBusy busy(m_busy);
    List().HideList();
    m_level = 0;
    m_exact = false;
    m_confirming = false;
}

void TLink::LevelUp()
{
    if (!IsListOpen() || !IsHierarchicalCodeList() || !m_dataSet)
        return;
    const int index = List().SelectedIndex();
    if (index < 0)
        return;
    const QString code = List().ItemTexts(index).value(0);
    const QString scheme = Scheme();
    const int n = CodeLevel(scheme, code);
    // Level 1 has nothing above it, and 0 means that the code or the scheme is empty.
    if (n <= 1)
        return;
    TBusy busy(m_busy);
    // The list will show level n - 1, so the next choice must descend to n again, just as ListRows
    // would have left it.
    m_level = n;
    // The parents shown are those sharing the grandparent. With scheme "222" and code "010203" the
    // level is 3 and the prefix "01", so the level 2 entries under "01" appear. From level 2 the
    // prefix is empty and the whole of level 1 is listed.
    const QString prefix = n >= 3 ? code.left(LevelLength(scheme, n - 2)) : QString();
    QString table, codeCol, nameCol;
    switch (m_kind) {
    case lkCaiLiao:
        table = CurTable(QStringLiteral("clda"));
        codeCol = QStringLiteral("f_clbm");
        nameCol = QStringLiteral("f_clmc");
        break;
    case lkGYS:
        table = CurTable(QStringLiteral("gysda"));
        codeCol = QStringLiteral("f_gysbm");
        nameCol = QStringLiteral("f_gysmc");
        break;
    default:
        table = CurTable(QStringLiteral("bmda"));
        codeCol = QStringLiteral("f_bmbm");
        nameCol = QStringLiteral("f_bmmc");
        break;
    }
    m_dataSet->Open(QStringLiteral("SELECT %1, %2 FROM %3 WHERE %4 AND f_jb = ? ORDER BY %1")
                        .arg(codeCol, nameCol, table, LikeCI(codeCol)),
                    {LikePrefix(prefix), n - 1});
    // The items are replaced inside the open list, without ShowList, and the first one is selected
    // so that a further step up or a choice has an entry to work on.
    ILinkListView &list = List();
    list.ClearItems();
    for (const QSqlRecord &r : m_dataSet->Rows())
        list.AddItem({r.value(0).toString(), r.value(1).toString()});
    list.SelectItem(0);
}

void TLink::ListExit()
{
    // Ignores the exits that the engine causes itself and those that arrive when the list is
    // already hidden, so a finished search is not ended twice.
    if (m_busy || !IsListOpen())
        return;
    TBusy busy(m_busy);
    List().FocusControl(m_next);
    // A single match waiting for confirmation has set this flag; kept, it would make the next
    // search compare the typed text as a whole code.
    m_exact = false;
    if (List().SelectedIndex() >= 0)
        List().HideList();
    // Makes the next lookup a fresh one that stores its own arguments and record. The flag below
    // is cleared before the callback runs, so a callback that causes another exit does not report
    // the entry again.
    m_level = 0;
    // Moving on takes the single match the record holds.
    if (std::exchange(m_confirming, false) && m_accepted)
        m_accepted(m_kind);
}

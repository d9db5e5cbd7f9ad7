#pragma once
// What a query window over the periods is, as data: its statement (columns
// and joins of one period), its conditions with their kinds and memo labels,
// its grid columns, titles, layout key and drill-down. The statement builder
// (fun_QueryBuilder), the condition dialog base and the result window base
// work from it; a window of the family is one description.
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>

// How a condition's text matches its column.
enum class TMatch
{
    ListRange, // comma-separated items, each a prefix or a same-level range x|y
    Prefix,    // the column starts with the text
    Contains,  // the text anywhere
    Store,     // the store rule: the operator's own store room always applies
    Type,      // the column equals the code the description maps the text to
};

// The pickers a condition dialog offers beside an edit.
enum class TPicker
{
    None,
    Goods,
    Department,
    Supplier,
    StoreRoom,
    Keeper,
    Position, // positions of the store room in the edit named by pickerStoreKey
};

struct TQueryCondition
{
    QString key;     // names the value in TQueryValues and the dialog's edit ("edt" + key)
    QString caption; // the check box of the dialog, "部门编码："
    QString label;   // the memo entry, "部门编码："
    QString column;  // the SQL column, "a.f_bmbm"
    TMatch match = TMatch::Prefix;
    TPicker picker = TPicker::None;
    int pickerField = 1;    // 1 the code of the picked item, 2 its name
    QString pickerStoreKey; // TPicker::Position: the key of the store-room edit
    // Names of store rooms: the store room's code must also lie in the own store room.
    QString ownStoreColumn;
    bool batch = false;        // hidden without batch accounting
    bool checkRange = false;   // the dialog checks its same-level ranges
    bool selectAll = true;     // 全选/全清 cover it
    bool clearEdit = true;     // 全清 empties its edit
    bool hasCheckBox = true;   // false: always applies when not empty (the type drop-down)
    // TMatch::Type: the drop-down's items, and the code of a text (-1: none);
    // typeAll: a text without code adds no condition and shows "全部".
    std::function<QStringList()> typeItems;
    std::function<int(const QString &)> typeCode;
    bool typeAll = false;
};

struct TQueryColumn
{
    QString field;
    QString title;
    bool sum = false;
    int format = -1; // GetDecimalFormat kind: 0 quantity, 1 unit price, 2 tax-incl. price, 3 amount
    bool batch = false;
};

struct TQueryDescription
{
    QString windowClass;     // "Tfrmclinstoresearch"
    QString caption;         // "入库明细查询"
    QString conditionClass;  // "Tfrmclinstoresearchcondition"
    QString conditionCaption;
    QString layoutModule = QStringLiteral("Vantry");
    QString layoutGrid;      // "Rkdmx"
    QString printTitle;      // "入库单明细"
    QString drillTitle;      // "入库单查询"; empty: no drill-down
    QString drillDateField;  // the displayed date of a row, "f_rkrq"
    QString errorMessage = QStringLiteral("数据库查询异常!");

    // One period's statement: "{suffix}" in from stands for the period's table.
    QString select;
    QString from;
    QString dateColumn;      // rows whose date lies in the range, "a.f_rkrq"
    bool singleDate = false; // stocktaking: one count date
    QString dateMemoLabel;   // single date: the memo's first entry ("盘点日期："), if any

    QList<TQueryCondition> conditions;
    // The store condition's memo shows the text as entered, first of all entries.
    bool storeMemoShowsEntered = false;
    // The dialog starts with an operator's own store room ticked.
    bool presetOwnStore = true;
    // The date buttons' calendars start on the workstation's clock, not the
    // server's.
    bool calendarOnLocalClock = false;
    // Without batch accounting the type drop-down takes the place of the
    // hidden batch and the status the type's; the other conditions keep
    // theirs.
    bool typeTakesBatchPlace = false;
    // The store condition takes a plain prefix, not a list.
    bool storePlainPrefix = false;

    // Status: 正常 live rows, 作废 deleted rows, 红冲 live rows with a negative amount.
    bool hasStatus = false;
    QString deletedColumn;   // "a.f_scbz"
    QString amountColumn;    // "a.f_je"; stock-out: "a.f_cb"

    QList<TQueryColumn> columns;
    // Keys of 选项 and 退出 (Esc closes as well); book stock also has a
    // hidden 提取 that does nothing.
    // "合计" in the first column's footer after a run and a column move, and
    // a title click widens its column; the opening-stock grid does neither.
    bool gridFooter = true;
    QString chooseCaption = QStringLiteral("选项");
    QString chooseKey = QStringLiteral("Ctrl+D");
    QString exitKey = QStringLiteral("Ctrl+E");
    bool downloadCommand = false;
    // A later 条件 shows the status of the last run (opening stock: 正常 again).
    bool restoreStatus = true;
    // Book stock: the zero-row filter of "过滤".
    bool zeroFilter = false;
    QStringList zeroFields;

    const TQueryCondition *Condition(const QString &key) const;
    const TQueryCondition *StoreCondition() const;
};

// The conditions of one run, as the dialog left them.
struct TQueryValues
{
    QString begin; // YYYYMMDD
    QString end;
    QHash<QString, QString> texts;
    QSet<QString> ticked;
    QString statusText;      // "正常", "作废", "红冲" or what was typed
    QString Text(const QString &key) const { return texts.value(key); }
    bool Ticked(const QString &key) const { return ticked.contains(key); }
    bool Given(const QString &key) const { return Ticked(key) && !Text(key).isEmpty(); }
};

// "0" live, "1" deleted, "2" negative amounts; empty for any other text.
QString StatusCode(const QString &statusText);
inline const QStringList kStatusItems = {QStringLiteral("正常"), QStringLiteral("作废"),
                                         QStringLiteral("红冲")};

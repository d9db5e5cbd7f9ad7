/*
 * Describes the period queries as data: window names, the select and from texts, the conditions
 * and the grid columns. Small helpers build conditions and columns, one maker function per query
 * fills a TQueryDescription, and the macro at the end wraps each maker in an accessor that builds
 * it once. The parts of a description depend on each other: conditions use the aliases of the from
 * text, and columns name the fields the select returns. A change to one part therefore has to be
 * followed through the others.
 */
#include "fun_QueryDescriptions.h"

#include "fun_SearchPublic.h"

namespace {

// The displayed date of a YYYYMMDD column: "YYYY-MM-DD", or another separator.
QString DateText(const QString &column, const QString &field, const QString &sep = "-")
{
    // 20030115 is shown as 2003-01-15; year, month and day keep their order, so the text still
    // sorts by date. The separator goes straight into the SQL and has to be a constant.
    return QStringLiteral("SUBSTR(%1, 1, 4) || '%3' || SUBSTR(%1, 5, 2) || '%3' || "
                          "SUBSTR(%1, 7, 2) AS %2")
        .arg(column, field, sep);
}

// Sets what every condition needs and leaves the other members at their defaults for the helpers
// or the caller to change. The caption is for the dialog and may be padded with blanks, while the
// label goes into the memo. Values are looked up by key, so a key must be unique within its query.
// The column has to carry an alias of that query's from text.
TQueryCondition Cond(const char *key, const char *caption, const char *label, const char *column,
                     TMatch match, TPicker picker = TPicker::None, int pickerField = 1)
{
    TQueryCondition c;
    c.key = QLatin1String(key);
    c.caption = QString::fromUtf8(caption);
    c.label = QString::fromUtf8(label);
    c.column = QLatin1String(column);
    c.match = match;
    c.picker = picker;
    c.pickerField = pickerField;
    return c;
}

// Store-room name condition, with picker field 2 where the code conditions use 1. The own store
// column makes the builder add the operator's store code whenever a name is given. Both columns
// need the store-room table joined under the alias d.
TQueryCondition StoreName(const char *caption = "仓库名称：", TMatch match = TMatch::ListRange)
{
    TQueryCondition c = Cond("ckmc", caption, "仓库名称：", "d.f_ckmc", match,
                             TPicker::StoreRoom, 2);
    c.ownStoreColumn = QStringLiteral("d.f_ckbm");
    return c;
}

// Batch condition, matched from the start of the text. It relies on the line table having the
// alias a, as it has in every query here.
TQueryCondition Batch(const char *caption = "批    次：")
{
    TQueryCondition c = Cond("pc", caption, "批次：", "a.f_pc", TMatch::Prefix);
    c.batch = true;
    return c;
}

// Works on its own copy and returns it, so it can be wrapped around any other helper, as in
// Ranged(StoreName()). It leaves the match kind alone, and the SQL builder does not read the flag.
TQueryCondition Ranged(TQueryCondition c)
{
    c.checkRange = true;
    return c;
}

// Position condition whose storeKey names the store condition it belongs to, ckbm unless told
// otherwise. The key is fixed to cwbm, so a query with two positions must give the second one
// another key, as MoveStore does.
TQueryCondition Position(const char *caption, const char *label, const char *column,
                         TMatch match, const char *storeKey = "ckbm")
{
    TQueryCondition c = Cond("cwbm", caption, label, column, match, TPicker::Position);
    c.pickerStoreKey = QLatin1String(storeKey);
    return c;
}

// Turns rows of strings into columns. A row must hold at least a field and a title, since both are
// read before the end is tested. Flags may come in any order: "S", "0" switches the sum on and
// sets format 0. Any flag other than S and B is read as a number, and text that is no number gives
// 0.
QList<TQueryColumn> Columns(std::initializer_list<std::initializer_list<const char *>> rows)
{
    // field, title, then optional flags: "S" sum, "0".."3" format, "B" batch.
    QList<TQueryColumn> out;
    for (const auto &r : rows) {
        auto it = r.begin();
        TQueryColumn c;
        c.field = QLatin1String(*it++);
        c.title = QString::fromUtf8(*it++);
        for (; it != r.end(); ++it) {
            // The byte array compares the flag by content; comparing the bare pointers would not
            // do that.
            const QByteArray f(*it);
            if (f == "S")
                c.sum = true;
            else if (f == "B")
                c.batch = true;
            else
                c.format = f.toInt();
        }
        out << c;
    }
    return out;
}

// Goods received, one row per receipt line. The supplier appears only in this query, which joins
// the supplier table for the name and offers a condition on the code.
TQueryDescription InStore()
{
    TQueryDescription q;
    q.windowClass = QStringLiteral("Tfrmclinstoresearch");
    q.caption = QStringLiteral("入库明细查询");
    q.conditionClass = QStringLiteral("Tfrmclinstoresearchcondition");
    q.conditionCaption = QStringLiteral("入库单查询条件");
    q.layoutGrid = QStringLiteral("Rkdmx");
    q.printTitle = QStringLiteral("入库单明细");
    q.drillTitle = QStringLiteral("入库单查询");
    q.drillDateField = QStringLiteral("f_rkrq");
    // The tax-inclusive price and amount are computed here: 200 at a rate of 17 gives 200 * 1.17 =
    // 234. Dividing by 100.0 keeps the fraction, which an integer division of 17 by 100 would
    // lose. The deletion mark a.f_scbz is fetched too, although the column list has no entry for
    // it.
    q.select = QStringLiteral(
                   "a.f_djh, a.f_bmbm, b.f_bmmc, a.f_clbm, c.f_clhh, c.f_cltm, a.f_gysbm, "
                   "s.f_gysmc, c.f_clmc, c.f_ggxh, c.f_clcd, a.f_jldw, a.f_ckbm, d.f_ckmc, "
                   "a.f_cwbm, ") +
               DateText("a.f_rkrq", "f_rkrq") +
               QStringLiteral(", a.f_pc, a.f_sl, a.f_dj, a.f_je, "
                              "a.f_dj * (1 + a.f_clsl / 100.0) AS f_hsdj, "
                              "a.f_je * (1 + a.f_clsl / 100.0) AS f_hsje, ") +
               DateText("a.f_scrq", "f_scrq") +
               QStringLiteral(", a.f_bzq, a.f_bz, a.f_zdrbm, e.f_czymc, a.f_ywybm, g.f_clymc, "
                              "a.f_clsl, a.f_bzsl, a.f_scbz");
    // Each name in braces becomes the table of the period being read, so names come from the same
    // period as the line. Left joins keep a line whose department, store or supplier has no
    // record; its name is then NULL.
    q.from = QStringLiteral(
        "{clrk} a LEFT JOIN {clda} c ON a.f_clbm = c.f_clbm "
        "LEFT JOIN {bmda} b ON a.f_bmbm = b.f_bmbm LEFT JOIN {ckda} d ON a.f_ckbm = d.f_ckbm "
        "LEFT JOIN {clyda} g ON a.f_ywybm = g.f_clybm LEFT JOIN {czyda} e ON a.f_zdrbm = e.f_czybm "
        "LEFT JOIN {gysda} s ON a.f_gysbm = s.f_gysbm");
    // The stored column, not the formatted text from the select, so that the bounds are compared
    // in the stored form.
    q.dateColumn = QStringLiteral("a.f_rkrq");
    // Kept in a variable because Cond has no parameters for the list of names and the function
    // that turns a name into a code.
    TQueryCondition type = Cond("rklx", "入库类型：", "入库类型：", "a.f_rklxbm", TMatch::Type);
    // The names are read when the lambda is called. The description is built once and kept, so a
    // list read here would not follow later changes. Empty parts are dropped, so a closing
    // semicolon adds no blank item.
    type.typeItems = [] { return GetInTypeNames().split(u';', Qt::SkipEmptyParts); };
    type.typeCode = &GetInTypeCode;
    // This order is also the order of the filters and of the memo entries. Conditions on names
    // test the joined tables, so once a name is given, a line without a matching record drops out.
    q.conditions = {
        Cond("bmbm", "部门编码：", "部门编码：", "a.f_bmbm", TMatch::ListRange,
             TPicker::Department, 1),
        Cond("bmmc", "部门名称：", "部门名称：", "b.f_bmmc", TMatch::ListRange,
             TPicker::Department, 2),
        Cond("clbm", "货物编码：", "货物编码：", "a.f_clbm", TMatch::ListRange, TPicker::Goods, 1),
        Cond("clhh", "货物货号：", "货物货号：", "c.f_clhh", TMatch::Prefix),
        Cond("clmc", "货物名称：", "货物名称：", "c.f_clmc", TMatch::ListRange, TPicker::Goods, 2),
        Cond("ywybm", "业务员码：", "业务员编码：", "a.f_ywybm", TMatch::Prefix, TPicker::Keeper),
        Cond("ckbm", "仓库编码：", "仓库编码：", "a.f_ckbm", TMatch::Store, TPicker::StoreRoom, 1),
        StoreName(),
        Cond("zdrbm", "制 单 人：", "制单人编码：", "a.f_zdrbm", TMatch::Prefix),
        Cond("djh", "单 据 号：", "单据号：", "a.f_djh", TMatch::Prefix),
        Position("仓    位：", "仓位：", "a.f_cwbm", TMatch::Prefix),
        Batch(),
        Cond("ggxh", "规格型号：", "规格型号：", "c.f_ggxh", TMatch::Prefix),
        Cond("gysbm", "厂商编码：", "供应商编码：", "a.f_gysbm", TMatch::ListRange,
             TPicker::Supplier, 1),
        type,
        Cond("bz", "备    注：", "备注：", "a.f_bz", TMatch::Contains),
    };
    // The status choice needs both columns below: codes 0 and 1 test the deletion mark, and code 2
    // tests the mark together with a negative amount.
    q.hasStatus = true;
    q.deletedColumn = QStringLiteral("a.f_scbz");
    q.amountColumn = QStringLiteral("a.f_je");
    // Fields are named as the select returns them, without the table alias. Quantities and amounts
    // carry the sum flag; the unit prices do not, as a total of prices would mean nothing.
    q.columns = Columns({{"f_djh", "单据号"},        {"f_bmbm", "部门编码"},
                         {"f_bmmc", "部门名称"},     {"f_clbm", "货物编码"},
                         {"f_clhh", "货物货号"},     {"f_cltm", "货物条码"},
                         {"f_gysbm", "供应商编码"},  {"f_gysmc", "供应商名称"},
                         {"f_clmc", "货物名称"},     {"f_ggxh", "规格型号"},
                         {"f_clcd", "材料产地"},     {"f_jldw", "计量单位"},
                         {"f_ckbm", "仓库编码"},     {"f_ckmc", "仓库名称"},
                         {"f_cwbm", "仓位编码"},     {"f_rkrq", "入库日期"},
                         {"f_pc", "批次", "B"},      {"f_sl", "数量", "S", "0"},
                         {"f_dj", "无税单价", "1"},  {"f_je", "无税金额", "S", "3"},
                         {"f_hsdj", "含税单价", "2"}, {"f_hsje", "含税金额", "S", "3"},
                         {"f_scrq", "生产日期"},     {"f_bzq", "保质期"},
                         {"f_bz", "备注"},           {"f_zdrbm", "制单人编码"},
                         {"f_czymc", "制单员名称"},  {"f_ywybm", "业务员编码"},
                         {"f_clymc", "业务员名称"},  {"f_clsl", "货物税率(%)"},
                         {"f_bzsl", "标准数量", "S"}});
    return q;
}

// Goods issued, one row per issue line. It follows InStore but values a line by its cost, f_cb,
// and has its own error message and choose caption.
TQueryDescription OutStore()
{
    TQueryDescription q;
    q.windowClass = QStringLiteral("Tfrmoutstoresearch");
    q.caption = QStringLiteral("出库明细查询");
    q.conditionClass = QStringLiteral("Tfrmoutstoresearchcondition");
    q.conditionCaption = QStringLiteral("出库单查询条件");
    q.layoutGrid = QStringLiteral("ckdmx");
    q.printTitle = QStringLiteral("出库单明细");
    q.drillTitle = QStringLiteral("领料单查询");
    q.drillDateField = QStringLiteral("f_ckrq");
    q.errorMessage = QStringLiteral("查询数据库出错!");
    q.chooseCaption = QStringLiteral("选择");
    // The unit is taken from the goods table as c.f_jldw1, not from the line as in InStore, so the
    // column list has to name f_jldw1 as well.
    q.select = QStringLiteral("a.f_djh, a.f_bmbm, b.f_bmmc, a.f_clbm, c.f_clhh, c.f_cltm, "
                              "c.f_clmc, c.f_ggxh, c.f_clcd, c.f_jldw1, ") +
               DateText("a.f_ckrq", "f_ckrq") +
               QStringLiteral(", a.f_ckbm, d.f_ckmc, a.f_cwbm, a.f_pc, a.f_sl, a.f_cb, "
                              "a.f_zdrbm, e.f_czymc, a.f_clybm, g.f_clymc, a.f_bz, a.f_bzsl, "
                              "a.f_scbz");
    // The alias g is joined through a.f_clybm here, while InStore reaches the same table through
    // a.f_ywybm; the business-person condition below uses the matching column.
    q.from = QStringLiteral(
        "{clck} a LEFT JOIN {clda} c ON a.f_clbm = c.f_clbm "
        "LEFT JOIN {bmda} b ON a.f_bmbm = b.f_bmbm LEFT JOIN {ckda} d ON a.f_ckbm = d.f_ckbm "
        "LEFT JOIN {czyda} e ON a.f_zdrbm = e.f_czybm LEFT JOIN {clyda} g ON a.f_clybm = g.f_clybm");
    q.dateColumn = QStringLiteral("a.f_ckrq");
    // The same arrangement as in InStore, with the issue types: the names are read on demand and
    // turned into codes by GetOutTypeCode.
    TQueryCondition type = Cond("cklx", "出库类型：", "出库类型：", "a.f_cklxbm", TMatch::Type);
    type.typeItems = [] { return GetOutTypeNames().split(u';', Qt::SkipEmptyParts); };
    type.typeCode = &GetOutTypeCode;
    // Ranged wraps the conditions that take a list or a range, the store code among them. Those
    // matched by prefix, by type or by contained text stay without it.
    q.conditions = {
        Ranged(Cond("bmbm", "部门编码：", "部门编码：", "a.f_bmbm", TMatch::ListRange,
                    TPicker::Department, 1)),
        Ranged(Cond("bmmc", "部门名称：", "部门名称：", "b.f_bmmc", TMatch::ListRange,
                    TPicker::Department, 2)),
        Ranged(Cond("clbm", "货物编码：", "货物编码：", "a.f_clbm", TMatch::ListRange,
                    TPicker::Goods, 1)),
        Ranged(Cond("clmc", "货物名称：", "货物名称：", "c.f_clmc", TMatch::ListRange,
                    TPicker::Goods, 2)),
        Cond("clhh", "货物货号：", "货物货号：", "c.f_clhh", TMatch::Prefix),
        Ranged(Cond("clybm", "业务员码：", "业务员编码：", "a.f_clybm", TMatch::ListRange,
                    TPicker::Keeper)),
        Ranged(Cond("ckbm", "仓库编码：", "仓库编码：", "a.f_ckbm", TMatch::Store,
                    TPicker::StoreRoom, 1)),
        Ranged(StoreName()),
        Ranged(Cond("zdrbm", "制单人码：", "制单人编码：", "a.f_zdrbm", TMatch::ListRange)),
        Cond("djh", "单 据 号：", "单据号：", "a.f_djh", TMatch::Prefix),
        Ranged(Position("仓位编码：", "仓位编码：", "a.f_cwbm", TMatch::ListRange)),
        Batch(),
        Cond("ggxh", "规格型号：", "规格型号：", "c.f_ggxh", TMatch::Prefix),
        type,
        Cond("bz", "备    注：", "备注：", "a.f_bz", TMatch::Contains),
    };
    q.hasStatus = true;
    q.deletedColumn = QStringLiteral("a.f_scbz");
    // The select has no f_je, so the cost decides which lines count as reversing: a live line with
    // a cost of -5 is one, a line with a cost of 0 is not.
    q.amountColumn = QStringLiteral("a.f_cb");
    q.columns = Columns({{"f_djh", "单据号"},       {"f_bmbm", "部门编码"},
                         {"f_bmmc", "部门名称"},    {"f_clbm", "货物编码"},
                         {"f_clhh", "货物货号"},    {"f_cltm", "货物条码"},
                         {"f_clmc", "货物名称"},    {"f_ggxh", "规格型号"},
                         {"f_clcd", "货物产地"},    {"f_jldw1", "计量单位"},
                         {"f_ckrq", "出库日期"},    {"f_ckbm", "仓库编码"},
                         {"f_ckmc", "仓库名称"},    {"f_cwbm", "仓位编码"},
                         {"f_pc", "批次", "B"},     {"f_sl", "数量", "S", "0"},
                         {"f_cb", "成本", "S", "3"}, {"f_zdrbm", "制单人编码"},
                         {"f_czymc", "制单人名称"}, {"f_clybm", "货物员编码"},
                         {"f_clymc", "货物员名称"}, {"f_bz", "备注"},
                         {"f_bzsl", "标准数量", "S"}});
    return q;
}

// Goods moved between store rooms. Each line has a source and a destination, so store and position
// occur twice in the select, the conditions and the columns.
TQueryDescription MoveStore()
{
    TQueryDescription q;
    q.windowClass = QStringLiteral("Tfrmmovestoresearch");
    q.caption = QStringLiteral("移库明细查询");
    q.conditionClass = QStringLiteral("Tfrmmovestoresearchcondition");
    q.calendarOnLocalClock = true;
    q.conditionCaption = QStringLiteral("移库单查询条件");
    q.layoutGrid = QStringLiteral("ykdmx");
    q.printTitle = QStringLiteral("移库单明细");
    q.drillTitle = QStringLiteral("移库单查询");
    q.drillDateField = QStringLiteral("f_ykrq");
    // Both store names come from a column called f_ckmc, so they get the aliases f_ycckmc and
    // f_yrckmc; without them the grid could not tell the two apart by field name.
    q.select = QStringLiteral("a.f_djh, a.f_clbm, c.f_clmc, a.f_ycck, d.f_ckmc AS f_ycckmc, "
                              "a.f_yrck, t.f_ckmc AS f_yrckmc, a.f_yrcw, a.f_yccw, a.f_pc, "
                              "a.f_sl, a.f_dj, a.f_je, a.f_zdrbm, e.f_czymc, a.f_bz, ") +
               DateText("a.f_ykrq", "f_ykrq") +
               QStringLiteral(", a.f_bzsl, c.f_clhh, c.f_cltm, c.f_ggxh, c.f_clcd, a.f_jldw, "
                              "a.f_scbz");
    // The store-room table is joined twice, as d for the source and as t for the destination.
    // Swapping the aliases would swap the two names in the grid.
    q.from = QStringLiteral(
        "{clyk} a LEFT JOIN {czyda} e ON a.f_zdrbm = e.f_czybm "
        "LEFT JOIN {clda} c ON a.f_clbm = c.f_clbm LEFT JOIN {ckda} d ON a.f_ycck = d.f_ckbm "
        "LEFT JOIN {ckda} t ON a.f_yrck = t.f_ckbm");
    q.dateColumn = QStringLiteral("a.f_ykrq");
    // The memo opens with the text typed for the source store, even where the filter used the
    // operator's own store.
    q.storeMemoShowsEntered = true;
    // Only the source store follows the store rule. An operator bound to a store therefore sees
    // the moves out of it, while the destination is an ordinary optional prefix.
    q.conditions = {
        Ranged(Cond("ckbm", "移出仓库：", "移出仓库编码：", "a.f_ycck", TMatch::Store,
                    TPicker::StoreRoom, 1)),
        [] {
            // The lambda is called on the spot by the brackets after it, which allows a member
            // that Cond does not take to be set inside the list.
            TQueryCondition c = Cond("yrck", "移入仓库：", "移入仓库编码：", "a.f_yrck",
                                     TMatch::Prefix, TPicker::StoreRoom, 1);
            c.clearEdit = false;
            return c;
        }(),
        Ranged(Position("移出仓位：", "移出仓位编码：", "a.f_yccw", TMatch::ListRange)),
        [] {
            // The destination position belongs to the store typed under yrck. Position always sets
            // the key cwbm, which the source position above already uses, so the key is replaced;
            // otherwise both would read the same value.
            TQueryCondition c = Ranged(Position("移入仓位：", "移入仓位编码：", "a.f_yrcw",
                                                TMatch::ListRange, "yrck"));
            c.key = QStringLiteral("yrcw");
            return c;
        }(),
        Ranged(Cond("clbm", "货物编码：", "货物编码：", "a.f_clbm", TMatch::ListRange,
                    TPicker::Goods, 1)),
        Ranged(Cond("clmc", "货物名称：", "货物名称：", "c.f_clmc", TMatch::ListRange,
                    TPicker::Goods, 2)),
        Cond("clhh", "货物货号：", "货物货号：", "c.f_clhh", TMatch::Prefix),
        Cond("djh", "单 据 号：", "单据号：", "a.f_djh", TMatch::Prefix),
        Batch(),
        Cond("bz", "备    注：", "备注：", "a.f_bz", TMatch::Contains),
    };
    q.hasStatus = true;
    q.deletedColumn = QStringLiteral("a.f_scbz");
    q.amountColumn = QStringLiteral("a.f_je");
    // The source and destination names are listed under their select aliases. The quantity, the
    // amount and the standard quantity are summed, the price is not.
    q.columns = Columns({{"f_djh", "单据号"},           {"f_clbm", "货物编码"},
                         {"f_clmc", "货物名称"},        {"f_ycck", "移出仓库编码"},
                         {"f_ycckmc", "移出仓库名称"},  {"f_yrck", "移入仓库编码"},
                         {"f_yrckmc", "移入仓库名称"},  {"f_yrcw", "移入仓位"},
                         {"f_yccw", "移出仓位"},        {"f_pc", "批次", "B"},
                         {"f_sl", "数量", "S", "0"},    {"f_dj", "单价", "1"},
                         {"f_je", "金额", "S", "3"},    {"f_zdrbm", "制单人编码"},
                         {"f_czymc", "制单人名称"},     {"f_bz", "备注"},
                         {"f_ykrq", "移位日期"},        {"f_bzsl", "标准数量", "S"},
                         {"f_clhh", "货物货号"},        {"f_cltm", "货物条码"},
                         {"f_ggxh", "规格型号"},        {"f_clcd", "货物产地"},
                         {"f_jldw", "计量单位"}});
    return q;
}

// The code of a name is its place in the list: 盘点损溢 is 0, 进货损溢 1, 加工损溢 2 and 其它 3, while 盘点转损溢
// stands apart as 9. The order must not change, as the result is compared with the stored f_sylx.
// Any other text gives -1, which ProfitAndLoss treats as no filter.
int ProfitLossTypeCode(const QString &text)
{
    static const QStringList names = {QStringLiteral("盘点损溢"), QStringLiteral("进货损溢"),
                                      QStringLiteral("加工损溢"), QStringLiteral("其它")};
    if (text == QLatin1String("盘点转损溢"))
        return 9;
    return int(names.indexOf(text));
}

// Stock gains and losses, one row per line. Unlike the receipt and issue queries, its type names
// are fixed in the code and its type condition has no check box.
TQueryDescription ProfitAndLoss()
{
    TQueryDescription q;
    q.windowClass = QStringLiteral("TfrmProfitAndLossSearch");
    q.caption = QStringLiteral("损溢明细查询");
    q.conditionClass = QStringLiteral("TfrmProfitAndLossSearchCondition");
    q.typeTakesBatchPlace = true;
    q.conditionCaption = QStringLiteral("损溢单查询条件");
    q.layoutGrid = QStringLiteral("sydmx");
    q.printTitle = QStringLiteral("损溢单明细");
    q.drillTitle = QStringLiteral("损溢单查询");
    q.drillDateField = QStringLiteral("f_syrq");
    q.select = QStringLiteral("a.f_djh, a.f_clbm, c.f_clhh, c.f_cltm, c.f_clmc, c.f_ggxh, "
                              "c.f_clcd, a.f_jldw, ") +
               DateText("a.f_syrq", "f_syrq") +
               QStringLiteral(", a.f_ckbm, d.f_ckmc, a.f_cwbm, a.f_pc, a.f_sl, a.f_dj, a.f_je, "
                              "a.f_zdrbm, e.f_czymc, a.f_bz, a.f_bzsl, a.f_scbz");
    q.from = QStringLiteral("{clsy} a LEFT JOIN {clda} c ON a.f_clbm = c.f_clbm "
                            "LEFT JOIN {ckda} d ON a.f_ckbm = d.f_ckbm "
                            "LEFT JOIN {czyda} e ON a.f_zdrbm = e.f_czybm");
    q.dateColumn = QStringLiteral("a.f_syrq");
    TQueryCondition type = Cond("sylx", "   损溢类型：", "损溢类型：", "a.f_sylx", TMatch::Type);
    // Without a check box the builder looks at the type on every run. A known name filters by its
    // code; any other text leaves all types in and writes 全部 into the memo.
    type.hasCheckBox = false;
    type.typeAll = true;
    // These names must match those in ProfitLossTypeCode. A name added only here would give -1 and
    // quietly show every type.
    type.typeItems = [] {
        return QStringList{QStringLiteral("盘点损溢"), QStringLiteral("进货损溢"),
                           QStringLiteral("加工损溢"), QStringLiteral("其它"),
                           QStringLiteral("盘点转损溢")};
    };
    type.typeCode = &ProfitLossTypeCode;
    TQueryCondition remark = Cond("bz", "备    注：", "备注：", "a.f_bz", TMatch::Contains);
    // Takes the remark out of 全选 and 全清, as is done for the article number in StocktakingDownload.
    remark.selectAll = false;
    q.conditions = {
        Ranged(Cond("clbm", "货物编码：", "货物编码：", "a.f_clbm", TMatch::ListRange,
                    TPicker::Goods, 1)),
        Ranged(Cond("clmc", "货物名称：", "货物名称：", "c.f_clmc", TMatch::ListRange,
                    TPicker::Goods, 2)),
        Cond("clhh", "货物货号：", "货物货号：", "c.f_clhh", TMatch::Prefix),
        Ranged(Cond("ckbm", "仓库编码：", "仓库编码：", "a.f_ckbm", TMatch::Store,
                    TPicker::StoreRoom, 1)),
        Ranged(StoreName()),
        Ranged(Position("仓    位：", "仓位编码：", "a.f_cwbm", TMatch::ListRange)),
        Ranged(Cond("zdrbm", "制单人码：", "制单人编码：", "a.f_zdrbm", TMatch::ListRange)),
        Cond("djh", "单 据 号：", "单据号：", "a.f_djh", TMatch::Prefix),
        Batch(),
        type,
        remark,
    };
    q.hasStatus = true;
    q.deletedColumn = QStringLiteral("a.f_scbz");
    q.amountColumn = QStringLiteral("a.f_je");
    // The quantity f_sl has a format but no sum flag here, so the sums cover the amount and the
    // standard quantity.
    q.columns = Columns({{"f_djh", "单据号"},    {"f_clbm", "货物编码"},  {"f_clhh", "货物货号"},
                         {"f_cltm", "货物条码"}, {"f_clmc", "货物名称"},  {"f_ggxh", "规格型号"},
                         {"f_clcd", "货物产地"}, {"f_jldw", "计量单位"},  {"f_syrq", "损溢日期"},
                         {"f_ckbm", "仓库编码"}, {"f_ckmc", "仓库名称"},  {"f_cwbm", "仓位编码"},
                         {"f_pc", "批次", "B"},  {"f_sl", "数量", "0"},   {"f_dj", "单价", "1"},
                         {"f_je", "金额", "S", "3"}, {"f_zdrbm", "制单人编码"},
                         {"f_czymc", "制单人名称"},  {"f_bz", "备注"},
                         {"f_bzsl", "标准数量", "S"}});
    return q;
}

// Opening stock entries. It names no drill window and no drill date, and turns the grid footer
// off. Every text condition except the store code is a plain prefix, and storePlainPrefix makes
// the store code one too.
TQueryDescription InitStock()
{
    TQueryDescription q;
    q.windowClass = QStringLiteral("TfrmInitStockSearch");
    q.caption = QStringLiteral("货物库存初始化查询");
    q.conditionClass = QStringLiteral("TfrmInitStockSearchCondition");
    q.conditionCaption = QStringLiteral("货物库存初始化查询条件");
    q.layoutModule = QStringLiteral("Dornel");
    q.layoutGrid = QStringLiteral("clkccshcx");
    q.printTitle = QStringLiteral("材料库存初始化明细");
    q.gridFooter = false;
    // All three dates use a dot as separator, so 20030115 is shown as 2003.01.15 instead of with
    // the dashes of the queries above.
    q.select = QStringLiteral("a.f_djh, ") + DateText("a.f_cshrq", "f_cshrq", ".") +
               QStringLiteral(", a.f_ckbm, d.f_ckmc, a.f_cwbm, a.f_clbm, c.f_clhh, c.f_cltm, "
                              "c.f_clmc, c.f_ggxh, c.f_clcd, a.f_jldw, a.f_pc, a.f_bzsl, a.f_sl, "
                              "a.f_dj, a.f_je, ") +
               DateText("a.f_rkrq", "f_rkrq", ".") + QStringLiteral(", ") +
               DateText("a.f_scrq", "f_scrq", ".") +
               QStringLiteral(", a.f_bzq, a.f_zdrbm, e.f_czymc, a.f_scbz");
    q.from = QStringLiteral("{clkccsh} a LEFT JOIN {ckda} d ON a.f_ckbm = d.f_ckbm "
                            "LEFT JOIN {clda} c ON a.f_clbm = c.f_clbm "
                            "LEFT JOIN {czyda} e ON a.f_zdrbm = e.f_czybm");
    q.dateColumn = QStringLiteral("a.f_cshrq");
    q.presetOwnStore = false;
    q.restoreStatus = false;
    q.storeMemoShowsEntered = true;
    // Without this flag a store code such as 01,02 would be read as a list; with it the text is
    // one prefix, like the other conditions here.
    q.storePlainPrefix = true;
    // The store name is matched by prefix but keeps the own store column set by StoreName, so a
    // bound operator stays within the own store. The maker's name is searched in the joined
    // operator table e, the maker's code in the line itself.
    q.conditions = {
        Cond("ckbm", "仓库编码：", "仓库编码：", "a.f_ckbm", TMatch::Store, TPicker::StoreRoom, 1),
        StoreName("仓库名称：", TMatch::Prefix),
        Cond("clbm", "货物编码：", "货物编码：", "a.f_clbm", TMatch::Prefix, TPicker::Goods, 1),
        Cond("clmc", "货物名称：", "货物名称：", "c.f_clmc", TMatch::Prefix, TPicker::Goods, 2),
        Cond("clhh", "货物货号：", "货物货号：", "c.f_clhh", TMatch::Prefix),
        Cond("zdrbm", "制单人码：", "制单人编码：", "a.f_zdrbm", TMatch::Prefix),
        Cond("czymc", "制单人名：", "制单人名称：", "e.f_czymc", TMatch::Prefix),
        Cond("cwbm", "仓位编码：", "仓位编码：", "a.f_cwbm", TMatch::Prefix),
    };
    q.hasStatus = true;
    q.deletedColumn = QStringLiteral("a.f_scbz");
    q.amountColumn = QStringLiteral("a.f_je");
    q.columns = Columns({{"f_djh", "单据号"},       {"f_cshrq", "初始化日期"},
                         {"f_ckbm", "仓库编码"},    {"f_ckmc", "仓库名称"},
                         {"f_cwbm", "仓位编码"},    {"f_clbm", "货物编码"},
                         {"f_clhh", "货物货号"},    {"f_cltm", "货物条码"},
                         {"f_clmc", "货物名称"},    {"f_ggxh", "规格型号"},
                         {"f_clcd", "货物产地"},    {"f_jldw", "计量单位"},
                         {"f_pc", "批次", "B"},     {"f_bzsl", "标准数量", "S", "0"},
                         {"f_sl", "数量", "S", "0"}, {"f_dj", "单价", "1"},
                         {"f_je", "金额", "S", "3"}, {"f_rkrq", "入库日期"},
                         {"f_scrq", "生产日期"},    {"f_bzq", "保质期"},
                         {"f_zdrbm", "制单人编码"}, {"f_czymc", "制单人名称"}});
    return q;
}

// The count date as "2003年01月15日".
QString CountDate(const QString &column)
{
    // The alias is always f_pdrq, so a select can use this only once, and the column list must
    // name the date f_pdrq.
    return QStringLiteral("SUBSTR(%1, 1, 4) || '年' || SUBSTR(%1, 5, 2) || '月' || "
                          "SUBSTR(%1, 7, 2) || '日' AS f_pdrq")
        .arg(column);
}

// Common start of the stocktaking queries: the names and the single date. With singleDate the
// builder leaves out the line with the begin and end dates, but it still binds both values, so
// they must both be filled. The select, from, date column, conditions and columns are left to the
// caller.
TQueryDescription Stocktaking(const char *windowClass, const char *caption,
                              const char *conditionClass, const char *conditionCaption,
                              const char *grid, const char *title)
{
    TQueryDescription q;
    q.windowClass = QLatin1String(windowClass);
    q.caption = QString::fromUtf8(caption);
    q.conditionClass = QLatin1String(conditionClass);
    q.conditionCaption = QString::fromUtf8(conditionCaption);
    q.layoutGrid = QLatin1String(grid);
    q.printTitle = QString::fromUtf8(title);
    q.singleDate = true;
    return q;
}

// The goods and store-room conditions the difference and sheet queries
// begin with; each adds its own after them.
QList<TQueryCondition> StocktakingGoodsConditions(std::initializer_list<TQueryCondition> more)
{
    // The dialog says 货物 while the memo says 材料 for the same two conditions, so caption and label
    // differ on purpose of the parameters. The list needs the aliases a, c and d in the from text
    // of each query that uses it.
    QList<TQueryCondition> c = {
        Cond("clbm", "货物编码：", "材料编码：", "a.f_clbm", TMatch::Prefix, TPicker::Goods, 1),
        Cond("clmc", "货物名称：", "材料名称：", "c.f_clmc", TMatch::Prefix, TPicker::Goods, 2),
        Cond("clhh", "货物货号：", "货物货号：", "c.f_clhh", TMatch::Prefix),
        Cond("ckbm", "仓库编码：", "仓库编码：", "a.f_ckbm", TMatch::Store, TPicker::StoreRoom, 1),
        StoreName("仓库名称：", TMatch::Prefix),
    };
    // The extra conditions follow the common ones, and so do their filters and memo entries.
    for (const TQueryCondition &m : more)
        c << m;
    return c;
}

// Book stock on the day of a count. It writes its condition list out in full, because it offers
// only the goods code, the article number and the store code.
TQueryDescription StocktakingDownload()
{
    TQueryDescription q = Stocktaking("Tfrmstocktakingdownloadsearch", "帐面库存查询",
                                      "Tfrmstocktakingdownloadsearchcondition",
                                      "帐面库存提取查询条件", "pdxzcx", "帐面库存明细");
    // The last three fields are empty texts, so the grid gets columns for the counted quantity,
    // price and amount although the table supplies no values for them here.
    q.select = CountDate("a.f_pdrq") +
               QStringLiteral(", a.f_ckbm, d.f_ckmc, a.f_clbm, c.f_clhh, c.f_cltm, c.f_clmc, "
                              "c.f_ggxh, c.f_clcd, c.f_jldw1, a.f_zmsl, a.f_zmdj, a.f_zmje, "
                              "a.f_pc, '' AS f_spsl, '' AS f_spdj, '' AS f_spje");
    q.from = QStringLiteral("{pdxz} a LEFT JOIN {ckda} d ON a.f_ckbm = d.f_ckbm "
                            "LEFT JOIN {clda} c ON a.f_clbm = c.f_clbm");
    q.dateColumn = QStringLiteral("a.f_pdrq");
    // 全选 and 全清 cover the store room and the goods code only.
    TQueryCondition article = Cond("clhh", "货物货号：", "货物货号：", "c.f_clhh", TMatch::Prefix);
    article.selectAll = false;
    q.conditions = {
        Cond("clbm", "货物编码：", "材料编码：", "a.f_clbm", TMatch::Prefix, TPicker::Goods, 1),
        article,
        Cond("ckbm", "仓库编码：", "仓库编码：", "a.f_ckbm", TMatch::Store, TPicker::StoreRoom, 1),
    };
    // The store code is matched as one prefix, in line with the other two conditions, which accept
    // no lists either.
    q.storePlainPrefix = true;
    // Ctrl+E goes to the choose command and the exit command is left without a key, so the two
    // cannot clash.
    q.chooseKey = QStringLiteral("Ctrl+E");
    q.exitKey.clear();
    q.downloadCommand = true;
    q.zeroFilter = true;
    // These are field names of the result. If one is renamed in the select, it has to be changed
    // here and in the column list too.
    q.zeroFields = {QStringLiteral("f_zmsl"), QStringLiteral("f_zmje")};
    // The three counted columns have neither sum nor format, as their values are empty texts.
    q.columns = Columns({{"f_pdrq", "盘点日期"},   {"f_ckbm", "仓库编码"},
                         {"f_ckmc", "仓库名称"},   {"f_clbm", "货物编码"},
                         {"f_clhh", "货物货号"},   {"f_cltm", "货物条码"},
                         {"f_clmc", "货物名称"},   {"f_ggxh", "规格型号"},
                         {"f_clcd", "货物产地"},   {"f_jldw1", "计量单位"},
                         {"f_zmsl", "帐面数量", "S", "0"}, {"f_zmdj", "帐面单价", "1"},
                         {"f_zmje", "帐面金额", "S", "3"}, {"f_pc", "批次", "B"},
                         {"f_spsl", "实盘数量"},   {"f_spdj", "实盘单价"},
                         {"f_spje", "实盘金额"}});
    return q;
}

// Differences found by a count, one row per line of {pdsy}, with the book figures, the counted
// figures and the difference between them.
TQueryDescription StocktakingProfitAndLoss()
{
    TQueryDescription q = Stocktaking("Tfrmstocktakingprofitandlosssearch", "盘点损溢明细查询",
                                      "Tfrmstocktakingprofitandlosssearchcondition",
                                      "盘点损溢查询条件", "pdsymx", "盘点损溢明细");
    // A query with a single date gets no range line in the memo, so this label is what makes the
    // builder write the count date there. It becomes the first memo entry.
    q.dateMemoLabel = QStringLiteral("盘点日期：");
    // The difference is counted minus book: 10 on the books and 8 counted give -2, a loss, while
    // 12 counted give 2, a gain. A NULL on either side makes the difference NULL.
    q.select = CountDate("a.f_pdrq") +
               QStringLiteral(", a.f_ckbm, d.f_ckmc, a.f_czy, e.f_czymc, a.f_clbm, c.f_clhh, "
                              "c.f_cltm, c.f_clmc, c.f_ggxh, c.f_clcd, c.f_jldw1, a.f_zmsl, "
                              "a.f_dj, a.f_zmje, a.f_spsl, a.f_spje, "
                              "a.f_spsl - a.f_zmsl AS f_sysl, a.f_spje - a.f_zmje AS f_syje");
    q.from = QStringLiteral("{pdsy} a LEFT JOIN {ckda} d ON a.f_ckbm = d.f_ckbm "
                            "LEFT JOIN {czyda} e ON a.f_czy = e.f_czybm "
                            "LEFT JOIN {clda} c ON a.f_clbm = c.f_clbm");
    q.dateColumn = QStringLiteral("a.f_pdrq");
    // Adds the operator after the goods and store conditions. The code is tested on the line, the
    // name in the joined table e, which the from text must therefore keep.
    q.conditions = StocktakingGoodsConditions({
        Cond("czybm", "操作员码：", "操作员编码：", "a.f_czy", TMatch::Prefix),
        Cond("czymc", "操作员名：", "操作员名称：", "e.f_czymc", TMatch::Prefix),
    });
    q.storePlainPrefix = true;
    // Summed differences net gains against losses: a line with 3 and one with -2 total 1. The unit
    // price has a format only.
    q.columns = Columns({{"f_pdrq", "盘点日期"},   {"f_ckbm", "仓库编码"},
                         {"f_ckmc", "仓库名称"},   {"f_czy", "操作员编码"},
                         {"f_czymc", "操作员名称"}, {"f_clbm", "货物编码"},
                         {"f_clhh", "货物货号"},   {"f_cltm", "货物条码"},
                         {"f_clmc", "货物名称"},   {"f_ggxh", "规格型号"},
                         {"f_clcd", "货物产地"},   {"f_jldw1", "计量单位"},
                         {"f_zmsl", "帐面数量", "S", "0"}, {"f_dj", "单价", "1"},
                         {"f_zmje", "帐面金额", "S", "3"}, {"f_spsl", "实盘数量", "S", "0"},
                         {"f_spje", "实盘金额", "S", "3"}, {"f_sysl", "损溢数量", "S", "0"},
                         {"f_syje", "损溢金额", "S", "3"}});
    return q;
}

// Lines of the count sheets. The date shown and the date searched are different columns: a sheet
// counted on 20030115 but entered on 20030116 is found under the 16th and still shows the 15th.
TQueryDescription StocktakingSheet()
{
    TQueryDescription q = Stocktaking("Tfrmstocktakingsearch", "盘点表明细查询",
                                      "Tfrmstocktakingsearchcondition", "盘点查询条件", "pdmx",
                                      "盘点明细");
    q.dateMemoLabel = QStringLiteral("盘点日期：");
    q.drillTitle = QStringLiteral("盘点表查询");
    q.drillDateField = QStringLiteral("f_pdrq");
    // The date is formatted with dashes, as in the other queries that name a drill date field, and
    // not with CountDate as in the two stocktaking queries above.
    q.select = DateText("a.f_pdrq", "f_pdrq") +
               QStringLiteral(", a.f_ckbm, d.f_ckmc, a.f_clbm, c.f_clhh, c.f_cltm, c.f_clmc, "
                              "c.f_ggxh, c.f_clcd, c.f_jldw1, a.f_zdrbm, e.f_czymc, a.f_sl, "
                              "a.f_dj, a.f_je, a.f_bz, a.f_djh, a.f_scbz");
    q.from = QStringLiteral("{clpd} a LEFT JOIN {ckda} d ON a.f_ckbm = d.f_ckbm "
                            "LEFT JOIN {clda} c ON a.f_clbm = c.f_clbm "
                            "LEFT JOIN {czyda} e ON a.f_zdrbm = e.f_czybm");
    // Sheets are found by the day they were entered.
    q.dateColumn = QStringLiteral("a.f_lrrq");
    // The maker's name has the key zdrmc but is searched in e.f_czymc, since the line holds only
    // the maker's code. The remark is found anywhere in its text, the others from the start.
    q.conditions = StocktakingGoodsConditions({
        Cond("zdrbm", "制单人码：", "制单人编码：", "a.f_zdrbm", TMatch::Prefix),
        Cond("zdrmc", "制单人名：", "制单人名称：", "e.f_czymc", TMatch::Prefix),
        Cond("bz", "备    注：", "备注：", "a.f_bz", TMatch::Contains),
    });
    q.storePlainPrefix = true;
    // Of the stocktaking queries only this one has the status choice; the other two select no
    // deletion mark.
    q.hasStatus = true;
    q.deletedColumn = QStringLiteral("a.f_scbz");
    q.amountColumn = QStringLiteral("a.f_je");
    q.columns = Columns({{"f_pdrq", "盘点日期"},   {"f_ckbm", "仓库编码"},
                         {"f_ckmc", "仓库名称"},   {"f_clbm", "货物编码"},
                         {"f_clhh", "货物货号"},   {"f_cltm", "货物条码"},
                         {"f_clmc", "货物名称"},   {"f_ggxh", "规格型号"},
                         {"f_clcd", "货物产地"},   {"f_jldw1", "计量单位"},
                         {"f_zdrbm", "制单人编码"}, {"f_czymc", "制单人名称"},
                         {"f_sl", "盘点数量", "S", "0"}, {"f_dj", "盘点单价", "1"},
                         {"f_je", "盘点金额", "S", "3"}, {"f_bz", "备注"},
                         {"f_djh", "单据号"}});
    return q;
}

} // namespace

// Defines an accessor around a maker. The local static is built on the first call, once even with
// several threads, and the same object is returned afterwards, so references and pointers to it
// stay valid while the program runs. Because it is const and shared, a window that needs a
// variation has to change a copy.
#define PELLAM_QUERY(name, make)                                                                \
    const TQueryDescription &name()                                                             \
    {                                                                                           \
        static const TQueryDescription q = make();                                              \
        return q;                                                                               \
    }
// Each line ties a public name to its maker. The makers are local to this source file, so a new
// query needs a line here before other code can reach it, and an entry in AllPeriodQueries to be
// listed.
PELLAM_QUERY(InStoreQuery, InStore)
PELLAM_QUERY(OutStoreQuery, OutStore)
PELLAM_QUERY(MoveStoreQuery, MoveStore)
PELLAM_QUERY(ProfitAndLossQuery, ProfitAndLoss)
PELLAM_QUERY(InitStockQuery, InitStock)
PELLAM_QUERY(StocktakingDownloadQuery, StocktakingDownload)
PELLAM_QUERY(StocktakingProfitAndLossQuery, StocktakingProfitAndLoss)
PELLAM_QUERY(StocktakingSheetQuery, StocktakingSheet)
#undef PELLAM_QUERY

QList<const TQueryDescription *> AllPeriodQueries()
{
    // Calling this builds any description not used so far. The pointers lead to the static objects
    // of the accessors, so the caller must not delete them.
    return {&InStoreQuery(),          &OutStoreQuery(),
            &MoveStoreQuery(),        &ProfitAndLossQuery(),
            &InitStockQuery(),        &StocktakingDownloadQuery(),
            &StocktakingProfitAndLossQuery(), &StocktakingSheetQuery()};
}

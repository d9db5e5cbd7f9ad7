/*
 * Describes the opening-stock worksheet to the import engine: its columns, a check for each row,
 * and two callbacks that keep the totals in step with the lines. One callback takes the stored
 * line out of the totals before it is replaced, the other posts the new line after it is inserted.
 * Both go through PostOpeningStockLine with the same batch setting. The callbacks capture their
 * settings by value, so the layout can outlive this call.
 */
#include "fun_StockGoodsInitImport.h"

#include "fun_Public.h"
#include "fun_SQLPublic.h"
#include "fun_StockGoodsInit.h"
#include "fun_inputpublic.h"
#include "var_GlobeUnit.h"

namespace {

// Column numbers count from 1 and must follow the order of l.columns below. Numbers 10 (f_bzsl)
// and 13 (f_rkrq) are absent because no check or posting here reads them. Inserting a column in
// the list means renumbering all that follow it.
enum TSheetColumn
{
    scBillNo = 1,
    scLineNo = 2,
    scDate = 3,
    scStore = 4,
    scPosition = 5,
    scGoods = 6,
    scUnit = 7,
    scBatch = 8,
    scQty = 9,
    scPrice = 11,
    scAmount = 12,
    scProdDate = 14,
    scShelfLife = 15,
    scMaker = 16,
    scDeleted = 17,
};

// Suffix and column become part of the SQL text, so callers pass literals; only value is bound.
bool Exists(const QString &suffix, const QString &column, const QString &value)
{
    return SelectValue(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = ?").arg(CurTable(suffix), column),
                       {value})
               .toInt() > 0;
}

// The line's place in the totals: the trimmed texts, as the checks saw them.
TStockKey Key(const QString &store, const QString &position, const QString &goods,
              const QString &batch)
{
    // The date stays empty because opening stock goes to the period totals, whose keys have no
    // date.
    return {QString(), store, position, goods, batch};
}

} // namespace

TImportLayout OpeningStockImportLayout(bool positions, bool batch)
{
    TImportLayout l;
    l.suffix = QStringLiteral("clkccsh");
    // Codes are stored trimmed: the posting keys its totals by the trimmed
    // codes, and the reversal of a change keys them by the stored ones.
    l.columns = {
        {QStringLiteral("单据号"), QStringLiteral("f_djh"), true},
        {QStringLiteral("单内序号"), QStringLiteral("f_dnxh"), true},
        {QStringLiteral("初始化日期"), QStringLiteral("f_cshrq")},
        {QStringLiteral("仓库编码"), QStringLiteral("f_ckbm"), true},
        {QStringLiteral("仓位编码"), QStringLiteral("f_cwbm"), true},
        {QStringLiteral("材料编码"), QStringLiteral("f_clbm"), true},
        {QStringLiteral("计量单位"), QStringLiteral("f_jldw")},
        {QStringLiteral("批次"), QStringLiteral("f_pc"), true},
        {QStringLiteral("数量"), QStringLiteral("f_sl"), true},
        {QStringLiteral("标准数量"), QStringLiteral("f_bzsl"), true},
        {QStringLiteral("单价"), QStringLiteral("f_dj"), true},
        {QStringLiteral("金额"), QStringLiteral("f_je"), true},
        {QStringLiteral("入库日期"), QStringLiteral("f_rkrq")},
        {QStringLiteral("生产日期"), QStringLiteral("f_scrq")},
        {QStringLiteral("保质期"), QStringLiteral("f_bzq"), true, QStringLiteral("0")},
        {QStringLiteral("制单人编码"), QStringLiteral("f_zdrbm")},
        // An empty flag is a live line: the browsers and the reversal read "0".
        {QStringLiteral("删除标志"), QStringLiteral("f_scbz"), true, QStringLiteral("0")},
    };
    // Bill number and line number together identify a line, the same pair by which beforeReplace
    // finds the stored one.
    l.keyColumns = 2;
    l.heading = QStringLiteral("Excel表格中以下数据有问题请检查数据： ");

    // Collects problems without stopping at the first, so the user sees everything wrong with a
    // row at once. Each text starts with the sheet row number, and from the second check on also
    // with the bill number.
    l.check = [positions](const TImportRow &row, QStringList &problems) {
        const QString at = QStringLiteral("第%1行").arg(row.number);
        if (row.Trimmed(scBillNo).isEmpty())
            problems << at + QStringLiteral("单据号不能为空");
        const QString bill = at + QStringLiteral("单据号:") + QuotedCell(row.Cell(scBillNo));
        const struct
        {
            int column;
            const char *what;
        } required[] = {{scLineNo, "单内序号"}, {scStore, "仓库编码"}, {scPosition, "仓位编码"},
                        {scGoods, "材料编码"},  {scUnit, "计量单位"},  {scQty, "数量"},
                        {scPrice, "单价"},      {scAmount, "金额"}};
        for (const auto &r : required) {
            // Without position management an empty position is allowed and becomes an empty key
            // value in the totals.
            if (r.column == scPosition && !positions)
                continue;
            if (row.Trimmed(r.column).isEmpty())
                problems << bill + QStringLiteral("的") + QString::fromUtf8(r.what) +
                                QStringLiteral("不能为空");
        }
        const QString store = row.Trimmed(scStore);
        // The scope is tested only for a code that exists, so a mistyped store room gives one
        // message, not two.
        if (!Exists(QStringLiteral("ckda"), QStringLiteral("f_ckbm"), store))
            problems << bill + QStringLiteral("的仓库编码不正确");
        else if (!InOperatorStoreScope(store))
            problems << bill + QStringLiteral("的仓库编码不在操作员所属仓库范围之内");
        if (positions && !Exists(QStringLiteral("cwda"), QStringLiteral("f_cwbm"), row.Trimmed(scPosition)))
            problems << bill + QStringLiteral("的仓位编码不正确");
        if (!Exists(QStringLiteral("clda"), QStringLiteral("f_clbm"), row.Trimmed(scGoods)))
            problems << bill + QStringLiteral("的材料编码不正确");
        // A bound operator brings in bills of makers of his own store rooms only.
        const QString maker = row.Trimmed(scMaker);
        // An empty maker passes, and an operator without a store room of his own is not
        // restricted. For a bound operator, a maker who has no store room is refused as well.
        if (!maker.isEmpty() && !g_sOperatorStore.isEmpty()) {
            const QString makerStore = GetOperatorStore(maker);
            if (makerStore.isEmpty() || !InOperatorStoreScope(makerStore))
                problems << bill + QStringLiteral("的制单人编码不在操作员所属仓库范围之内");
        }
    };

    // The line about to be overwritten leaves the totals it was posted to.
    l.beforeReplace = [batch](const TImportRow &row) {
        QSqlQuery q = ExecSql(QStringLiteral("SELECT f_ckbm, f_cwbm, f_clbm, f_pc, f_sl, f_je, f_scbz "
                                             "FROM %1 WHERE f_djh = ? AND f_dnxh = ?")
                                  .arg(CurTable(QStringLiteral("clkccsh"))),
                              {row.Trimmed(scBillNo), qint64(row.Trimmed(scLineNo).toDouble())});
        // A missing line, or one whose flag is not "0", has nothing to take back.
        if (!q.next() || q.value(6).toString() != u"0")
            return;
        PostOpeningStockLine(Key(q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                                 q.value(3).toString()),
                             q.value(4).toDouble(), q.value(5).toDouble(), {}, batch, true);
    };

    // Runs with the sheet's values, trimmed like the stored codes, so that a later reversal by the
    // stored codes meets the same totals row.
    l.afterInsert = [batch](const TImportRow &row) {
        const QString flag = row.Trimmed(scDeleted);
        if (!flag.isEmpty() && flag != u"0")
            return;
        // Read through double because a numeric cell may arrive as "365.0", which a direct integer
        // conversion would turn into 0. An empty cell means 0.
        const QString shelf = row.Trimmed(scShelfLife);
        PostOpeningStockLine(Key(row.Trimmed(scStore), row.Trimmed(scPosition), row.Trimmed(scGoods),
                                 row.Trimmed(scBatch)),
                             row.Trimmed(scQty).toDouble(), row.Trimmed(scAmount).toDouble(),
                             {row.Trimmed(scDate), row.Trimmed(scProdDate),
                              shelf.isEmpty() ? 0 : int(shelf.toDouble())},
                             batch);
    };
    return l;
}

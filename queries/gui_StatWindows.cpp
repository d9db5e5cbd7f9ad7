/*
 * Describes six statistics and warning reports as data and registers, under their class names, the
 * factories that open them. Each report pairs a criteria dialog with a result window. The dialog's
 * rows carry keys such as "clbm"; when a run starts, the window's build function reads the values
 * back by those keys, fills the criteria struct of its report and hands it to the statement
 * builder. A key changed in a row must change in that reading too. The factories hold references
 * to the descriptions, so each description is a static built on first use and kept until the
 * program ends.
 */
#include "gui_StatWindows.h"

#include "cls_ResultTable.h"
#include "fun_Public.h"
#include "fun_SearchPublic.h"
#include "fun_StatDepart.h"
#include "fun_StatStock.h"
#include "fun_StatWarnings.h"
#include "gui_Launcher.h"
#include "gui_StatLedger.h"
#include "gui_StatWindow.h"

namespace {

using P = TStatPick;

// Criteria rows the dialogs share, by key.
const TStatField kGoodsCode{"clbm", "chbClbm", "货物编码：", "edtClbm", "spbSpbm", P::GoodsCode};
// The leading key is the contract with StockCriteria, WarningCriteria and the department report:
// what is entered in this row comes back through Get("clmc"). The dialogs copy these rows into
// their own lists, so one row can stand in several dialogs at different places.
const TStatField kGoodsName{"clmc", "chbClmc", "货物名称：", "edtClmc", "spbSpmc", P::GoodsName};
const TStatField kStoreCode{"ckbm", "chbCkbm", "仓库编码：", "edtCkbm", "spblsdbm", P::StoreCode};
const TStatField kStoreName{"ckmc", "chbCkmc", "仓库名称：", "edtCkmc", "spblsdmc", P::StoreName};
const TStatField kPosition{"cwbm", "chbCwbm", "仓位编码：", "edtCwbm", "spbcsbm", P::Position};
const TStatField kArticle{"clhh", "chbClhh", "货物货号：", "edtClhh", "", P::None};

// The goods number row is written out here instead of using kArticle, since its second name is
// cboClhh and not chbClhh; the specification row likewise has cboGgxh. Their keys are the usual
// "clhh" and "ggxh", so StockCriteria reads them without a special case.
const TStatDialogDesc &StoreDialog()
{
    static const TStatDialogDesc d{
        "Tfrmstoresearchcondition", "库存货物查询条件", true, false, true, true,
        {kGoodsCode, kGoodsName, {"ggxh", "cboGgxh", "规格型号：", "edtGgxh", "", P::None},
         kStoreCode, kStoreName, kPosition, {"clhh", "cboClhh", "货物货号：", "edtClhh", "", P::None}}};
    return d;
}
// Has no "ggxh" row, while StockCriteria asks for that key for every stock report. Get therefore
// has to cope with a key that the dialog does not offer.
const TStatDialogDesc &JCCDialog()
{
    static const TStatDialogDesc d{"TfrmJCCStatCondition", " 货物进出存统计查询条件", true, false, true,
                                   false, {kGoodsCode, kGoodsName, kStoreCode, kStoreName, kPosition, kArticle}};
    return d;
}
// The longest list of criteria: "bmbm", "bmmc" and "jldw" occur in this dialog alone.
// DepartWindow's build function reads them itself, because StockCriteria knows nothing of them.
const TStatDialogDesc &DepartDialog()
{
    static const TStatDialogDesc d{
        "TfrmDepartGetStatCondition", "部门出库统计查询条件", true, false, false, false,
        {{"bmbm", "chbBmbm", "部门编码：", "edtBmbm", "btnDepartNoHelp", P::DepartCode},
         {"bmmc", "chbBmmc", "部门名称：", "edtBmmc", "btnDepartNameHelp", P::DepartName},
         kGoodsCode, kGoodsName, kStoreCode, kStoreName, kPosition, kArticle,
         {"jldw", "chbJldw", "单位名称：", "edtJldw", "", P::None},
         {"ggxh", "chbGgxh", "规格型号：", "edtGgxh", "", P::None}}};
    return d;
}
// The under-minimum dialog captions its material fields as the others do
// ("货物编码：", not "贷物编码：", a slip that reads as "credit").
TStatDialogDesc WarningDialog(const char *objectName, const char *caption, bool days)
{
    // The flags go by position, and days is the second of the four. It is true for the shelf-life
    // dialog only, whose finish step works with warningDays. The first flag is false here and true
    // in the three statistics dialogs, whose criteria take a begin and an end date;
    // WarningCriteria reads neither.
    return {objectName, caption, false, days, false, false,
            {kStoreCode, kStoreName, kPosition, kGoodsCode, kGoodsName, kArticle}};
}
const TStatDialogDesc &ShelfLifeDialog()
{
    static const TStatDialogDesc d = WarningDialog(
        "TfrmQualityAssureTimeWarningStatCondition", "保质期预警查询条件", true);
    return d;
}
const TStatDialogDesc &TopDialog()
{
    // The object name is the one under which the dialog is registered, and LimitWindow repeats it
    // as its criteriaClass. The two strings have to stay equal, as they do for every other pair of
    // dialog and window.
    static const TStatDialogDesc d = WarningDialog(
        "TfrmTopStockAmountWarningStatCondition", "最高库存预警查询条件", false);
    return d;
}
const TStatDialogDesc &BottomDialog()
{
    static const TStatDialogDesc d = WarningDialog(
        "TfrmBottomStockAmountWarningStatCondition", "最低库存预警查询条件", false);
    return d;
}

// Serves both the current stock and the in/out report; the TStockReport value passed beside it
// tells the builder which statement to make. A new criterion needs its row in the dialog and its
// line here, or the entered value never reaches the statement.
TStockStatCriteria StockCriteria(const TStatCriteriaValues &v)
{
    TStockStatCriteria c;
    c.beginDate = v.beginDate;
    c.endDate = v.endDate;
    c.materialCode = v.Get("clbm");
    c.materialName = v.Get("clmc");
    c.spec = v.Get("ggxh");
    c.storeCode = v.Get("ckbm");
    c.storeName = v.Get("ckmc");
    c.position = v.Get("cwbm");
    c.articleNo = v.Get("clhh");
    return c;
}

// Shared by the three warning reports. warningDays is copied for all of them, although the two
// stock limit dialogs are made with days false.
TWarningCriteria WarningCriteria(const TStatCriteriaValues &v)
{
    TWarningCriteria c;
    c.storeCode = v.Get("ckbm");
    c.storeName = v.Get("ckmc");
    c.position = v.Get("cwbm");
    c.materialCode = v.Get("clbm");
    c.materialName = v.Get("clmc");
    c.articleNo = v.Get("clhh");
    c.warningDays = v.warningDays;
    return c;
}

// The material fields the in/out and warning grids keep hidden at first.
std::vector<TStatColumn> MaterialColumns()
{
    // The last value of each row is hidden. titleButton is left at its default, so a click on one
    // of these titles does not sort the rows, even after the operator has made the column visible.
    return {{"f_clhh", "货物货号", -1, false, true},   {"f_cltm", "货物条码", -1, false, true},
            {"f_ggxh", "规格型号", -1, false, true},   {"f_clcd", "货物产地", -1, false, true},
            {"f_jldw", "计量单位", -1, false, true},   {"f_clsl", "货物税率(%)", -1, false, true}};
}

// Takes the first list by value, so the result is built in that copy and b stays as it was. Nested
// calls keep the reading order: Join(Join(x, y), z) gives the columns of x, then y, then z, which
// is the order the grid starts with.
std::vector<TStatColumn> Join(std::vector<TStatColumn> a, const std::vector<TStatColumn> &b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The format numbers follow one pattern in all the reports here: 0 for quantities, 1 for unit
// prices, 3 for amounts and -1 for text. Quantities and amounts can be summed in the footer; the
// unit price is not, since adding up prices of different goods tells nothing. The columns key
// names the place of the operator's stored layout, so another key would start again from the
// layout given here.
const TStatWindowDesc &StoreWindow()
{
    static const TStatWindowDesc d{
        "TfrmStoreSearch", "库存货物查询", "Tfrmstoresearchcondition",
        ColumnsKey(QStringLiteral("Dornel"), QStringLiteral("StoreSearch")), "库存货物查询",
        "第<当前页号>／<总页号>页", "制表：        ", "错误", Prompt::Icon::Warning,
        {{"f_ckbm", "仓库编码", -1, false, false, true}, {"f_ckmc", "仓库名称", -1, false, false},
         {"f_cwbm", "仓位编码", -1, false, false}, {"f_clbm", "货物编码", -1, false, false, true},
         {"f_clmc", "货物名称", -1, false, false}, {"f_clhh", "货物货号", -1, false, false},
         {"f_ggxh", "规格型号", -1, false, false}, {"f_qmsl", "期末数量", 0, true, false, true},
         {"f_cbdj", "成本单价", 1, false, false, true}, {"f_qmje", "期末金额", 3, true, false, true}},
        [](const TStatCriteriaValues &v) {
            return BuildStockStatSql(TStockReport::CurrentStock, StockCriteria(v));
        },
        {}};
    return d;
}

const TStatWindowDesc &JCCWindow()
{
    // The movement columns come in pairs, a quantity with format 0 and its amount with format 3:
    // opening stock, the three kinds of increase, the three kinds of decrease, then closing stock
    // with the unit price between its two. They are kept apart so that the hidden material columns
    // can be joined in before them.
    std::vector<TStatColumn> numbers = {
        {"f_qcsl", "期初数量", 0, true, false, true}, {"f_qcje", "期初金额", 3, true, false},
        {"f_rksl", "入库数量", 0, true, false, true}, {"f_rkje", "入库金额", 3, true, false},
        {"f_yrsl", "移入数量", 0, true, false}, {"f_yrje", "移入金额", 3, true, false},
        {"f_sysl", "升溢数量", 0, true, false}, {"f_syje", "升溢金额", 3, true, false},
        {"f_cksl", "出库数量", 0, true, false, true}, {"f_ckje", "出库金额", 3, true, false},
        {"f_ycsl", "移出数量", 0, true, false}, {"f_ycje", "移出金额", 3, true, false},
        {"f_shsl", "损耗数量", 0, true, false}, {"f_shje", "损耗金额", 3, true, false},
        {"f_qmsl", "期末数量", 0, true, false, true}, {"f_cbdj", "成本单价", 1, false, false, true},
        {"f_qmje", "期末金额", 3, true, false, true}};
    static const TStatWindowDesc d{
        "TfrmJCCStat", "货物进出存统计", "TfrmJCCStatCondition",
        ColumnsKey(QStringLiteral("Pellam"), QStringLiteral("JCCStat")), "进出存统计报表",
        "第<当前页号>／<总页号>页", "制表：        ", "错误", Prompt::Icon::Warning,
        Join(Join({{"f_ckbm", "仓库编码", -1, false, false, true}, {"f_ckmc", "仓库名称", -1, false, false},
                   {"f_clbm", "货物编码", -1, false, false, true}, {"f_clmc", "货物名称", -1, false, false, true}},
                  MaterialColumns()),
             numbers),
        [](const TStatCriteriaValues &v) {
            return BuildStockStatSql(TStockReport::InOutBalance, StockCriteria(v));
        },
        {}};
    return d;
}

const TStatWindowDesc &DepartWindow()
{
    // The unit column reads f_jldw1 here, not f_jldw as in MaterialColumns, so the two lists
    // cannot be exchanged. Each field name has to match a column of the statement that
    // BuildDepartStatSql makes.
    static const TStatWindowDesc d{
        "TfrmDepartGetStat", "部门出库统计", "TfrmDepartGetStatCondition",
        ColumnsKey(QStringLiteral("Pellam"), QStringLiteral("DepartGetStat")), "部门领用统计", "",
        "制表            ", "提示", Prompt::Icon::Warning,
        {{"f_bmbm", "部门编码", -1, false, false, true}, {"f_bmmc", "部门名称", -1, false, false, true},
         {"f_clbm", "货物编码", -1, false, false, true}, {"f_clmc", "货物名称", -1, false, false, true},
         {"f_clhh", "货物货号", -1, false, false}, {"f_ggxh", "规格型号", -1, false, false},
         {"f_jldw1", "计量单位", -1, false, false}, {"f_cksl", "出库数量", 0, true, false, true},
         {"f_ckcb", "出库成本", 3, true, false, true}, {"f_cbdj", "单价", 1, false, false}},
        [](const TStatCriteriaValues &v) {
            TDepartStatCriteria c;
            c.beginDate = v.beginDate;
            c.endDate = v.endDate;
            c.departCode = v.Get("bmbm");
            c.departName = v.Get("bmmc");
            c.materialCode = v.Get("clbm");
            c.materialName = v.Get("clmc");
            c.storeCode = v.Get("ckbm");
            c.storeName = v.Get("ckmc");
            c.position = v.Get("cwbm");
            c.articleNo = v.Get("clhh");
            c.unitName = v.Get("jldw");
            c.spec = v.Get("ggxh");
            return BuildDepartStatSql(c);
        },
        {}};
    return d;
}

const TStatWindowDesc &ShelfLifeWindow()
{
    // No column is summed, not even the current stock, and the closing false turns off the total
    // caption, which would otherwise stand in a footer without figures.
    static const TStatWindowDesc d{
        "TfrmQualityAssureTimeWarningStat", "保质期预警", "TfrmQualityAssureTimeWarningStatCondition",
        ColumnsKey(QStringLiteral("Pellam"), QStringLiteral("QualityAssureTimeWarningStat")),
        "保质期预警", "", "制表     ", "警告", Prompt::Icon::Warning,
        Join(Join({{"f_clbm", "货物编码", -1, false, false}, {"f_clmc", "货物名称", -1, false, false}},
                  MaterialColumns()),
             {{"f_dqkc", "当前库存", 0, false, false}, {"f_rkrq", "入库日期", -1, false, false},
              {"f_scrq", "生产日期", -1, false, false}, {"f_bzq", "保质期(天)", -1, false, false},
              {"f_dqrq", "到期日期", -1, false, false}, {"f_jdqts", "距到期日天数", -1, false, false},
              {"f_pc", "批次", -1, false, false}}),
        [](const TStatCriteriaValues &v) { return BuildShelfLifeSql(WarningCriteria(v)); },
        [](const TStatCriteriaValues &v, TResultTable &rows) {
            // The rows shown go into a table of their own, because ShelfLifeRows reads the rows of
            // the statement while it fills the result; only then does the result replace them. The
            // days left are counted from the server's date, so a wrong clock on the workstation
            // does not shift the warnings.
            TResultTable shown;
            const TShelfLifeResult r =
                ShelfLifeRows(rows, v.warningDays, GetServerNow().date(), shown);
            rows = std::move(shown);
            // An empty string means no note. With 2 batches left out for a bad production date,
            // the note reads "另有2个批次…，未列出", so the operator knows that the list is not complete.
            if (r.invalidDates == 0)
                return QString();
            return QStringLiteral("另有%1个批次的生产日期不是有效日期，未列出").arg(r.invalidDates);
        },
        false};
    return d;
}

// Builds both limit reports from one pattern. For Maximum the last two columns are f_zgkc and
// f_ccsl, the upper limit and the excess; for Minimum they are f_zdkc and f_qssl, the lower limit
// and the shortage.
TStatWindowDesc LimitWindow(TStockLimit limit)
{
    const bool top = limit == TStockLimit::Maximum;
    return {top ? "TfrmTopStockAmountWarningStat" : "TfrmBottomStockAmountWarningStat",
            top ? "最高库存预警" : "最低库存预警",
            top ? "TfrmTopStockAmountWarningStatCondition" : "TfrmBottomStockAmountWarningStatCondition",
            ColumnsKey(QStringLiteral("Pellam"), top ? QStringLiteral("TopStockAmountWarningStat")
                                                     : QStringLiteral("BottomStockAmountWarningStat")),
            top ? "最高库存报警" : "最低库存报警", "第<当前页>/<总页数>页", "", "错误",
            Prompt::Icon::Warning,
            Join(Join({{"f_ckbm", "仓库编码", -1, false, false}, {"f_ckmc", "仓库名称", -1, false, false},
                       {"f_clbm", "货物编码", -1, false, false}, {"f_clmc", "货物名称", -1, false, false}},
                      MaterialColumns()),
                 {{"f_dqkc", "当前库存", 0, true, false},
                  {top ? "f_zgkc" : "f_zdkc", top ? "最高库存" : "最低库存", 0, true, false},
                  {top ? "f_ccsl" : "f_qssl", top ? "超出数量" : "缺少数量", 0, true, false}}),
            [limit](const TStatCriteriaValues &v) {
                // The limit is captured by value, since the parameter is gone when the report
                // runs. A reference would dangle.
                return BuildStockLimitSql(limit, WarningCriteria(v));
            },
            {}};
}

// Both lambdas keep a reference and are called long after this function has returned, so the
// arguments must be objects that live on; a temporary would compile and then dangle. The window's
// factory passes on args.condition, the dialog whose criteria the first run takes.
void Register(const TStatDialogDesc &dialog, const TStatWindowDesc &window)
{
    RegisterWindow(QLatin1String(dialog.objectName),
                   [&dialog](const TWindowArgs &) { return new TStatCriteriaDialog(dialog); });
    RegisterWindow(QLatin1String(window.objectName), [&window](const TWindowArgs &args) {
        return new TStatWindow(window, args.condition);
    });
}

} // namespace

void RegisterStatWindows()
{
    // LimitWindow returns a value, so the two results need a static home here before Register may
    // refer to them. The other reports keep their static inside their own function.
    static const TStatWindowDesc top = LimitWindow(TStockLimit::Maximum);
    static const TStatWindowDesc bottom = LimitWindow(TStockLimit::Minimum);
    Register(StoreDialog(), StoreWindow());
    Register(JCCDialog(), JCCWindow());
    Register(DepartDialog(), DepartWindow());
    Register(ShelfLifeDialog(), ShelfLifeWindow());
    Register(TopDialog(), top);
    Register(BottomDialog(), bottom);
    RegisterLedgerWindows();
}

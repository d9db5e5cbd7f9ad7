#include "fun_BillBrowsers.h"

#include "cls_instore.h"
#include "fun_Public.h"
#include "fun_instore.h"
#include "var_GlobeUnit.h"

namespace {

QString Text(const TBillRow &row, const char *column)
{
    return row.value(QLatin1String(column)).toString();
}

QString Figure(const TBillRow &row, const QString &column, int kind)
{
    return FormatByPrecision(kind, row.value(column).toDouble());
}

// The three money totals of a bill's print head: with tax, without (the
// amount total as shown) and the tax, at the tax rate of its first line.
void PutMoneyTotals(TTextGrid &head, int firstRow, const TBillBrowser &b)
{
    const double total = b.AmountTotal().toDouble();
    const double rate = b.Lines().front().value(b.Kind().taxRateColumn).toDouble();
    head.SetCell(0, firstRow,
                 QStringLiteral("价税总计：") + FormatByPrecision(pkAmount, total * (rate / 100 + 1)));
    head.SetCell(0, firstRow + 1, QStringLiteral("去税总计：") + b.AmountTotal());
    head.SetCell(0, firstRow + 2,
                 QStringLiteral("税金总计：") + FormatByPrecision(pkAmount, total * rate / 100));
}

// The material columns 0 to 6 that every bill's print lines begin with.
void PutMaterial(TTextGrid &lines, int row, const TBillRow &r)
{
    const char *columns[] = {"f_clbm", "f_clhh", "f_cltm", "f_ggxh", "f_clcd", "f_clmc", "f_jldw"};
    for (int c = 0; c < 7; ++c)
        lines.SetCell(c, row, Text(r, columns[c]));
}

TTextGrid InStorePrintHead(const TBillBrowser &b)
{
    TTextGrid head = TTextGrid::Sized(1, 29);
    if (b.Lines().empty())
        return head;
    const TBillRow &first = b.Lines().front();
    const QString date = Text(first, "f_rkrq");
    const std::pair<int, QString> rows[] = {
        {0, b.ShownBillNo()},
        {1, date.mid(0, 4)},
        {2, date.mid(4, 2)},
        {3, date.mid(6, 2)},
        {4, Text(first, "f_clymc")},
        {5, Text(first, "f_czymc")},
        {6, Text(first, "f_bmmc")},
        {7, Text(first, "f_bmbm")},
        {8, Text(first, "f_rklxmc")},
        {9, Text(first, "f_ckbm")},
        {10, Text(first, "f_ckmc")},
        {20, Text(first, "f_gysbm")},
        {21, Text(first, "f_gysmc")},
        {22, Text(first, "f_gyslx")},
        {23, Text(first, "f_khh") + Text(first, "f_zh")},
        {24, Text(first, "f_sh")},
        {25, Text(first, "f_dz") + Text(first, "f_dh")},
        {26, Text(first, "f_bz")},
    };
    for (const auto &[row, text] : rows)
        head.SetCell(0, row, text);
    PutMoneyTotals(head, 17, b);
    return head;
}

TTextGrid InStorePrintLines(const TBillBrowser &b)
{
    TTextGrid lines = TTextGrid::Sized(19, int(b.Lines().size()));
    int row = 0;
    for (const TBillRow &r : b.Lines()) {
        PutMaterial(lines, row, r);
        lines.SetCell(7, row, Figure(r, QStringLiteral("f_sl"), pkQuantity));
        lines.SetCell(8, row, Figure(r, QStringLiteral("f_bzsl"), pkQuantity));
        lines.SetCell(9, row, Figure(r, kLineTaxPrice, pkTaxPrice));
        lines.SetCell(10, row, Figure(r, kLineTaxAmount, pkAmount));
        lines.SetCell(11, row, Figure(r, QStringLiteral("f_dj"), pkPrice));
        lines.SetCell(12, row, Figure(r, QStringLiteral("f_je"), pkAmount));
        lines.SetCell(13, row, QString::number(r.value(QStringLiteral("f_clsl")).toDouble()));
        lines.SetCell(14, row, Figure(r, kLineTax, pkAmount));
        lines.SetCell(15, row, Text(r, "f_scrq"));
        lines.SetCell(16, row, Text(r, "f_bzq"));
        lines.SetCell(17, row, g_bBatchAccounting ? Text(r, "f_pc") : QString());
        lines.SetCell(18, row, Text(r, "f_cwbm"));
        ++row;
    }
    return lines;
}

} // namespace

const TBrowserKind &InStoreBrowserKind()
{
    static const TBrowserKind kind{
        .bill = &InStoreKind(),
        .billClass = [] { return std::unique_ptr<TBillClass>(new TInStoreClass); },
        .rightName = QStringLiteral("入库单查询"),
        .joins = {{"clda", "m", "m.f_clbm = l.f_clbm",
                   {"f_clmc", "f_clhh", "f_cltm", "f_clcd", "f_ggxh", "f_jhcb"}},
                  {"ckda", "c", "c.f_ckbm = l.f_ckbm", {"f_ckmc"}},
                  {"bmda", "b", "b.f_bmbm = l.f_bmbm", {"f_bmmc"}},
                  {"clyda", "y", "y.f_clybm = l.f_ywybm", {"f_clymc"}},
                  {"rklxda", "t", "t.f_rklxbm = l.f_rklxbm", {"f_rklxmc"}},
                  {"gysda", "g", "g.f_gysbm = l.f_gysbm",
                   {"f_gysmc", "f_gyslx", "f_khh", "f_zh", "f_sh", "f_dz", "f_dh"}},
                  {"czyda", "z", "z.f_czybm = l.f_zdrbm", {"f_czymc"}}},
        .texts = StandardBrowserTexts(QStringLiteral("入库单")),
        .deleteBill = &DeleteInStoreBill,
        .printKind = QStringLiteral("入库单"),
        .printHead = &InStorePrintHead,
        .printLines = &InStorePrintLines,
    };
    return kind;
}

#include "cls_OutStoreEntry.h"

#include "PrintData.h"
#include "fun_Public.h"
#include "fun_SQLPublic.h"
#include "fun_inputpublic.h"
#include "fun_output.h"
#include "var_GlobeUnit.h"

#include <QSqlQuery>
#include <QSqlRecord>

const QString TOutStoreEntry::kStockRefused =
    QStringLiteral("该商品的当前库存数量低于出库数量，不能出库！");
const QString TOutStoreEntry::kNegativeStock = QStringLiteral("系统不允许负库存销售！");
const QString TOutStoreEntry::kExpired = QStringLiteral("该材料已过期,你想领用吗？");

namespace {

std::vector<TEntryColumn> OutStoreColumnsOfGrid()
{
    return {
        {ecMaterial, QStringLiteral("货物名称"), eaLeft, 168, ekAny},
        {ecModelAndSize, QStringLiteral("规格型号"), eaLeft, 67, ekAny},
        {ecUnit, QStringLiteral("计量单位"), eaCentre, 59, ekNone},
        // Hidden, the position's and the batch's widths go to the name and
        // the model and size.
        {ecPosition, QStringLiteral("仓位"), eaLeft, 66, ekAny, 0, 1},
        {ecBatch, QStringLiteral("批次"), eaLeft, 70, ekAny, 0, 1},
        {ecQty, QStringLiteral("数量"), eaRight, 79, ekSignedNumber},
        {ecPrice, QStringLiteral("单价"), eaRight, 79, ekNumber},
        {ecAmount, QStringLiteral("金额"), eaRight, 109, ekSignedNumber},
    };
}

std::vector<TEntryField> OutStoreFields()
{
    return {
        {QStringLiteral("edtdjh"), QStringLiteral("№："), elBillNo, 0, 2, 12,
         QStringLiteral("单据号不能为空")},
        {QStringLiteral("edtlybm"), QStringLiteral("提货部门"), elDepartment, 0, 0, 0,
         QStringLiteral("部门编码和名称为空或不一致")},
        {QStringLiteral("edtckmc"), QStringLiteral("仓库名称"), elStoreRoom, 1, 0, 0,
         QStringLiteral("仓库编码和名称为空或不一致")},
        {QStringLiteral("edtcly"), QStringLiteral("业务员"), elKeeper, 1, 1, 0,
         QStringLiteral("业务员编码和名称为空或不一致")},
        {QStringLiteral("edtcklx"), QStringLiteral("出库类型"), elType, 2, 0, 0,
         QStringLiteral("出库类型编码和名称为空或不一致")},
        {QStringLiteral("btnDjrq"), QStringLiteral("日期："), elDate, 0, 1, 0, QString()},
    };
}

QString ShownDate(const QString &yyyymmdd)
{
    return yyyymmdd.size() == 8
               ? yyyymmdd.left(4) + u'.' + yyyymmdd.mid(4, 2) + u'.' + yyyymmdd.mid(6, 2)
               : yyyymmdd;
}

} // namespace

TOutStoreEntry::TOutStoreEntry() : TBillEntryOf(OutStoreColumnsOfGrid(), OutStoreFields()) {}

QList<QPair<QString, int>> TOutStoreEntry::ReadTypes() const
{
    QList<QPair<QString, int>> types;
    QSqlQuery q = ExecSql(QStringLiteral("SELECT f_cklxmc, f_cklxbm FROM %1 ORDER BY f_cklxbm")
                              .arg(CurTable(QStringLiteral("cklxda"))));
    while (q.next())
        types.append({q.value(0).toString(), q.value(1).toInt()});
    return types;
}

const TStockBalance &TOutStoreEntry::Balance(int row) const
{
    const ToutStoreRecord &r = Record(row - 1);
    const auto key = std::make_tuple(StoreCode(), r.MaterialCode,
                                     g_bBatchAccounting ? r.BatchNo : QString());
    auto it = m_balances.find(key);
    if (it == m_balances.end())
        it = m_balances
                 .emplace(key, ReadStockBalance(std::get<0>(key), std::get<1>(key),
                                                std::get<2>(key)))
                 .first;
    return it->second;
}

QString TOutStoreEntry::Hint(int col, int row) const
{
    if (col != colQty)
        return TBillEntryOf::Hint(col, row);
    if (!HasLine(row) || Record(row - 1).MaterialCode.isEmpty() || StoreCode().isEmpty())
        return QString();
    return QStringLiteral("库存数量为：") + FormatByPrecision(pkQuantity, Balance(row).qty);
}

QStringList TOutStoreEntry::BatchChoices(int row) const
{
    if (!HasLine(row) || StoreCode().isEmpty())
        return {};
    const ToutStoreRecord &r = Record(row - 1);
    return GetStockBatches(StoreCode(), r.MaterialCode, g_bPositionManagement, r.PositionCode);
}

QString TOutStoreEntry::CheckQtyCell(int row) const
{
    if (!HasLine(row) || m_stock.LineFits(StoreCode(), Record(row - 1)))
        return QString();
    return kStockRefused;
}

bool TOutStoreEntry::EditCell(int col, int row, const QString &text)
{
    if (!TBillEntryOf::EditCell(col, row, text))
        return false;
    if ((col != colQty && col != colPrice) || !HasLine(row) || StoreCode().isEmpty())
        return true;
    ToutStoreRecord &r = Record(row - 1);
    if (r.MaterialCode.isEmpty())
        return true;
    const TStockBalance stock = m_stock.Credited(StoreCode(), r, Balance(row));
    if (col == colQty)
        PriceOutStoreLine(r, stock);
    else
        CostOutStoreLine(r, stock);
    // The cells show what the line holds.
    if (col == colQty)
        SetCell(colPrice, row, FormatByPrecision(pkPrice, r.UnitPrice));
    SetCell(colAmount, row, FormatByPrecision(pkAmount, r.Amount));
    return true;
}

QString TOutStoreEntry::ExpiryNotice(int row) const
{
    if (!HasLine(row) || StoreCode().isEmpty())
        return QString();
    const ToutStoreRecord &r = Record(row - 1);
    if (r.MaterialCode.isEmpty())
        return QString();
    const std::optional<TBatchInfo> batch =
        ReadBatchInfo(StoreCode(), r.MaterialCode, r.PositionCode, Cell(colBatch, row));
    return batch && IsBatchExpired(*batch, GetServerNow()) ? kExpired : QString();
}

void TOutStoreEntry::FillMaterial(int index, const TCailiaoInfo &material)
{
    TBillEntryOf::FillMaterial(index, material);
    Record(index).LatestPrice = material.zhjj;
}

bool TOutStoreEntry::CheckOwnField(int field) const
{
    if (field != fldType)
        return true;
    return CheckOutType(FieldCode(fldType).toInt(), FieldText(fldType));
}

QString TOutStoreEntry::CheckLine(int row, int &col) const
{
    const ToutStoreRecord &r = Record(row - 1);
    col = colName;
    if (r.MaterialName.isEmpty())
        return QStringLiteral("货物名称不能为空");
    col = colUnit;
    if (r.Unit.isEmpty())
        return QStringLiteral("计量单位不能为空");
    col = colPosition;
    if (g_bPositionManagement && r.PositionCode.isEmpty())
        return QStringLiteral("仓位不能为空");
    col = colQty;
    if (Cell(colQty, row).isEmpty() || r.Qty == 0)
        return QStringLiteral("数量不能为零或空");
    col = colPrice;
    if (Cell(colPrice, row).isEmpty())
        return QStringLiteral("单价不能为空");
    col = colAmount;
    if (Cell(colAmount, row).isEmpty())
        return QStringLiteral("金额不能为空");
    return QString();
}

TEntrySaveResult TOutStoreEntry::CheckBill()
{
    TEntrySaveResult r;
    const int line = m_stock.FirstLineOverStock(StoreCode(), Bill.Records);
    if (line < 0)
        return r;
    r.status = TEntrySaveResult::Refused;
    r.message = kNegativeStock;
    r.title = QStringLiteral("提示");
    r.information = true;
    r.row = line + 1;
    r.col = colQty;
    return r;
}

void TOutStoreEntry::CopyHeaderIntoLine(TBillLine &line)
{
    auto &r = static_cast<ToutStoreRecord &>(line);
    r.StoreName = FieldText(fldStoreRoom);
    r.DepartmentCode = FieldCode(fldDepartment);
    r.DepartmentName = FieldText(fldDepartment);
    r.KeeperCode = FieldCode(fldKeeper);
    r.KeeperName = FieldText(fldKeeper);
    r.OutTypeCode = FieldCode(fldType).toInt();
    r.OutTypeName = FieldText(fldType);
}

int TOutStoreEntry::SaveLines(QString &message)
{
    const int step = SaveOutStoreBill(Bill, m_editing, m_editBillNo);
    if (step != -1)
        message = OutStoreSaveMessage(step);
    return step;
}

bool TOutStoreEntry::LoadLines(const QString &billNo)
{
    // One statement: the lines with every name the window shows and prints.
    QSqlQuery q = ExecSql(
        QStringLiteral(
            "SELECT a.*, m.f_clmc AS j_clmc, m.f_clhh AS j_clhh, m.f_cltm AS j_cltm, "
            "m.f_clcd AS j_clcd, m.f_ggxh AS j_ggxh, m.f_jldw1 AS j_jldw1, m.f_jldw2 AS j_jldw2, "
            "m.f_dwbl2 AS j_dwbl2, m.f_jldw3 AS j_jldw3, m.f_dwbl3 AS j_dwbl3, m.f_jhcb AS j_jhcb, "
            "m.f_clsl AS j_clsl, m.f_zhjj AS j_zhjj, "
            "ck.f_ckmc AS j_ckmc, bm.f_bmmc AS j_bmmc, y.f_clymc AS j_clymc, "
            "lx.f_cklxmc AS j_cklxmc, z.f_czymc AS j_czymc "
            "FROM %1 a LEFT JOIN %2 m ON m.f_clbm = a.f_clbm "
            "LEFT JOIN %3 ck ON ck.f_ckbm = a.f_ckbm LEFT JOIN %4 bm ON bm.f_bmbm = a.f_bmbm "
            "LEFT JOIN %5 y ON y.f_clybm = a.f_clybm LEFT JOIN %6 lx ON lx.f_cklxbm = a.f_cklxbm "
            "LEFT JOIN %7 z ON z.f_czybm = a.f_zdrbm "
            "WHERE a.f_djh = ? AND a.f_scbz = '0' ORDER BY a.f_dnxh")
            .arg(CurTable(QStringLiteral("clck")), CurTable(QStringLiteral("clda")),
                 CurTable(QStringLiteral("ckda")), CurTable(QStringLiteral("bmda")),
                 CurTable(QStringLiteral("clyda")), CurTable(QStringLiteral("cklxda")),
                 CurTable(QStringLiteral("czyda"))),
        {billNo});
    bool first = true;
    while (q.next()) {
        const QSqlRecord rec = q.record();
        TBillRow row;
        for (int i = 0; i < rec.count(); ++i)
            row.insert(rec.fieldName(i).toLower(), rec.value(i));
        auto text = [&](const char *name) { return row.value(QLatin1String(name)).toString(); };
        auto number = [&](const char *name) { return row.value(QLatin1String(name)).toDouble(); };
        if (first) {
            ClearForm();
            first = false;
        }
        ToutStoreRecord &r = Bill.Records.Add();
        SetFromBillRow(OutStoreColumns(), row, r);
        r.MaterialName = text("j_clmc");
        r.ArticleNo = text("j_clhh");
        r.Barcode = text("j_cltm");
        r.Origin = text("j_clcd");
        r.ModelAndSize = text("j_ggxh");
        r.BaseUnit = text("j_jldw1");
        r.SecondUnit = text("j_jldw2");
        r.SecondRatio = number("j_dwbl2");
        r.ThirdUnit = text("j_jldw3");
        r.ThirdRatio = number("j_dwbl3");
        r.PlannedCost = number("j_jhcb");
        r.TaxRate = number("j_clsl");
        r.LatestPrice = number("j_zhjj");
        r.UnitChoice = r.Unit == r.BaseUnit ? 1 : r.Unit == r.SecondUnit ? 2
                                               : r.Unit == r.ThirdUnit  ? 3
                                                                        : 1;
        r.QtyBeforeEdit = r.StandardQty;
        r.StoreName = text("j_ckmc");
        r.DepartmentName = text("j_bmmc");
        r.KeeperName = text("j_clymc");
        r.OutTypeName = text("j_cklxmc");
        r.MakerName = text("j_czymc");
    }
    if (first)
        return false;
    // What the saved bill issued is available to it again while it is edited.
    m_stock.SetEditedBill(Bill.Records);
    const ToutStoreRecord &h = Record(0);
    SetField(fldDepartment, h.DepartmentCode, h.DepartmentName);
    if (!StoreRoomFixed())
        SetField(fldStoreRoom, h.StoreCode, h.StoreName);
    SetField(fldKeeper, h.KeeperCode, h.KeeperName);
    SetField(fldType, QString::number(h.OutTypeCode), h.OutTypeName);
    SetRemark(h.Remark);
    SetBillDateText(h.BillDate);
    SetMakerName(h.MakerName);
    return true;
}

void TOutStoreEntry::ClearOwnHeader()
{
    m_stock.ForgetEditedBill();
    m_balances.clear();
}

TTextGrid TOutStoreEntry::HeadGrid() const
{
    TTextGrid grid = TTextGrid::Sized(1, 23);
    FillCommonHead(grid);
    grid.SetCell(0, 4, FieldText(fldKeeper));
    grid.SetCell(0, 6, FieldText(fldDepartment));
    grid.SetCell(0, 7, FieldCode(fldDepartment));
    grid.SetCell(0, 8, FieldText(fldType));
    grid.SetCell(0, 9, StoreCode());
    grid.SetCell(0, 10, StoreText());
    grid.SetCell(0, 20, StoredRemark(Remark()));
    return grid;
}

TTextGrid TOutStoreEntry::LineGrid() const
{
    TTextGrid grid = TTextGrid::Sized(20, LineCount());
    for (int i = 0; i < LineCount(); ++i) {
        const ToutStoreRecord &r = Record(i);
        const std::optional<TBatchInfo> batch =
            ReadBatchInfo(StoreCode(), r.MaterialCode, r.PositionCode, r.BatchNo);
        const QStringList cells{
            r.MaterialCode,
            r.ArticleNo,
            r.Barcode,
            r.ModelAndSize,
            r.Origin,
            r.MaterialName,
            r.Unit,
            FormatByPrecision(pkQuantity, r.Qty),
            FormatByPrecision(pkQuantity, r.StandardQty),
            FormatByPrecision(pkTaxPrice, r.TaxUnitPrice),
            FormatByPrecision(pkAmount, r.TaxAmount),
            FormatByPrecision(pkPrice, r.UnitPrice),
            FormatByPrecision(pkAmount, r.Amount),
            QString::number(r.TaxRate),
            FormatByPrecision(pkAmount, r.Tax),
            FormatByPrecision(pkAmount, r.PlannedCost),
            batch ? ShownDate(batch->productionDate) : QString(),
            batch ? QString::number(batch->shelfLife) : QString(),
            g_bBatchAccounting ? r.BatchNo : QString(),
            r.PositionCode,
        };
        for (int c = 0; c < cells.size(); ++c)
            grid.SetCell(c, i, cells.at(c));
    }
    return grid;
}

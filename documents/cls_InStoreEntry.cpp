/*
 * Drives the entry of a stock-in bill: its header with supplier and type, its lines with batch,
 * production date and shelf life, and their saving, loading and printing. The header fields hold
 * only the supplier's code and name, so the full supplier record is kept in m_supplier and copied
 * into the lines by CopyHeaderIntoLine. Automatic batch numbers are given out as materials are
 * chosen and compared with the table again just before a new bill is saved, since they may have
 * been used meanwhile. Dates are dotted in the cells and plain digits in the records, and
 * StoreLine and LineCellText convert between the two.
 */
#include "cls_InStoreEntry.h"

#include "PrintData.h"
#include "fun_BillLoad.h"
#include "fun_Public.h"
#include "fun_SQLPublic.h"
#include "fun_instore.h"
#include "fun_inputpublic.h"
#include "var_GlobeUnit.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace {

std::vector<TEntryColumn> InStoreColumnsOfGrid()
{
    return {
        {ecMaterial, QStringLiteral("货物名称"), eaLeft, 165, ekAny},
        {ecModelAndSize, QStringLiteral("规格型号"), eaLeft, 56, ekAny},
        {ecUnit, QStringLiteral("计量单位"), eaCentre, 50, ekNone},
        {ecQty, QStringLiteral("数量"), eaRight, 66, ekSignedNumber},
        {ecPrice, QStringLiteral("单价"), eaRight, 70, ekNumber},
        {ecAmount, QStringLiteral("金额"), eaRight, 75, ekSignedNumber},
        // Hidden, the position's width goes to the production date, the
        // batch's to the production date and the shelf life.
        {ecPosition, QStringLiteral("仓位"), eaLeft, 52, ekAny, 8, 8},
        {ecBatch, QStringLiteral("批次"), eaLeft, 56, ekAny, 8, 9},
        {ecProductionDate, QStringLiteral("生产日期"), eaLeft, 67, ekDate},
        {ecShelfLife, QStringLiteral("保质期"), eaLeft, 65, ekDigits},
    };
}

std::vector<TEntryField> InStoreFields()
{
    return {
        {QStringLiteral("edtdjh"), QStringLiteral("№："), elBillNo, 0, 2, 12,
         QStringLiteral("单据号不能为空")},
        {QStringLiteral("edtbm"), QStringLiteral("部门："), elDepartment, 0, 0, 0,
         QStringLiteral("部门编码和名称为空或不一致")},
        {QStringLiteral("edtckmc"), QStringLiteral("仓库名称"), elStoreRoom, 1, 0, 0,
         QStringLiteral("仓库编码和名称为空或不一致")},
        {QStringLiteral("edtywy"), QStringLiteral("业务员"), elKeeper, 1, 1, 0,
         QStringLiteral("业务员编码和名称为空或不一致")},
        {QStringLiteral("edtgys"), QStringLiteral("供应商"), elSupplier, 2, 0, 0,
         QStringLiteral("供应商编码和名称为空或不一致")},
        {QStringLiteral("edtrklx"), QStringLiteral("入库类型"), elType, 2, 1, 0,
         QStringLiteral("入库类型编码和名称为空或不一致")},
        {QStringLiteral("btnDjrq"), QStringLiteral("日期："), elDate, 0, 1, 0, QString()},
    };
}

// "yyyy.mm.dd" as stored, YYYYMMDD; empty stays empty.
QString StoredDate(const QString &cell)
{
    // For 2002.01.01 the pieces at 0, 5 and 8 join to 20020101, skipping the dots at 4 and 7. The
    // format is not checked here but in CheckLine.
    return cell.isEmpty() ? QString() : cell.mid(0, 4) + cell.mid(5, 2) + cell.mid(8, 2);
}

} // namespace

TInStoreEntry::TInStoreEntry() : TBillEntryOf(InStoreColumnsOfGrid(), InStoreFields()) {}

QList<QPair<QString, int>> TInStoreEntry::ReadTypes() const
{
    QList<QPair<QString, int>> types;
    QSqlQuery q = ExecSql(QStringLiteral("SELECT f_rklxmc, f_rklxbm FROM %1 ORDER BY f_rklxbm")
                              .arg(CurTable(QStringLiteral("rklxda"))));
    while (q.next())
        types.append({q.value(0).toString(), q.value(1).toInt()});
    return types;
}

QString TInStoreEntry::Hint(int col, int row) const
{
    if (col == colProductionDate)
        return QStringLiteral("提示：日期格式为：2002.01.01");
    if (col == colUnit)
        return TBillEntry::Hint(col, row);
    if (!HasLine(row))
        return QString();
    return QStringLiteral("提示：计划成本：")
           + FormatByPrecision(pkPrice, Record(row - 1).PlannedCost);
}

void TInStoreEntry::SetSupplier(const TGYSInfo &supplier)
{
    m_supplier = supplier;
    SetField(fldSupplier, supplier.gysbm, supplier.gysmc);
}

void TInStoreEntry::ClearOwnHeader()
{
    // Without this the next bill's lines could carry the previous supplier's bank, account and
    // address, which no header field shows.
    m_supplier = {};
}

void TInStoreEntry::FillMaterial(int index, const TCailiaoInfo &material)
{
    TBillEntryOf::FillMaterial(index, material);
    Record(index).ShelfLife = material.bzq;
}

void TInStoreEntry::AfterMaterial(int row)
{
    // A batch already in the cell is kept, whether typed or numbered earlier, so choosing another
    // material on the same row does not use up a number.
    if (!g_bBatchAccounting || !g_bAutoBatch || !Cell(colBatch, row).isEmpty())
        return;
    // Consecutive lines of one bill number on from the last one without
    // reading the database again.
    if (m_lastBatch.isEmpty())
        m_lastBatch = GetMaxBatchNo(BillDate().mid(2, 6));
    m_lastBatch = NextBatchNo(m_lastBatch);
    SetCell(colBatch, row, m_lastBatch);
}

void TInStoreEntry::StoreLine(int row)
{
    TBillEntryOf::StoreLine(row);
    TInStoreRecord &r = Record(row - 1);
    // The base class has to store the line first, because this price is worked out from the
    // quantity, standard quantity and unit price of the record.
    r.StandardUnitPrice = r.PricePerStandardUnit();
    r.ProductionDate = StoredDate(Cell(colProductionDate, row));
    // An empty cell gives 0, and LineCellText shows 0 as an empty cell again.
    r.ShelfLife = Cell(colShelfLife, row).toInt();
}

QString TInStoreEntry::LineCellText(int row, TEntryCell cell) const
{
    const TInStoreRecord &r = Record(row - 1);
    switch (cell) {
    case ecProductionDate:
        // Only a full eight-character date gets its dots; an empty or partial one is shown as it
        // is stored.
        return r.ProductionDate.size() == 8 ? r.ProductionDate.left(4) + u'.'
                                                  + r.ProductionDate.mid(4, 2) + u'.'
                                                  + r.ProductionDate.mid(6, 2)
                                            : r.ProductionDate;
    case ecShelfLife: return r.ShelfLife == 0 ? QString() : QString::number(r.ShelfLife);
    default: return TBillEntryOf::LineCellText(row, cell);
    }
}

bool TInStoreEntry::CheckOwnField(int field) const
{
    if (field != fldType)
        return true;
    // The type's code and name are checked together, so a name typed over without its code does
    // not pass on the code alone.
    return CheckInType(FieldCode(fldType).toInt(), FieldText(fldType));
}

QString TInStoreEntry::CheckLine(int row, int &col) const
{
    const TInStoreRecord &r = Record(row - 1);
    // col is set ahead of each test, so on a failure it names the cell at fault, and the first
    // failure in this order is the one reported. An empty result means the line passed.
    col = colName;
    if (r.MaterialName.isEmpty())
        return QStringLiteral("货物名称不能为空");
    col = colUnit;
    if (r.Unit.isEmpty())
        return QStringLiteral("计量单位不能为空");
    col = colQty;
    // The cell and the record are both tested; a negative quantity passes, as the column accepts
    // signed numbers.
    if (Cell(colQty, row).isEmpty() || r.Qty == 0)
        return QStringLiteral("数量不能为零或空");
    col = colPrice;
    if (Cell(colPrice, row).isEmpty())
        return QStringLiteral("计量单价不能为空");
    col = colAmount;
    if (Cell(colAmount, row).isEmpty())
        return QStringLiteral("金额不能为空");
    col = colPosition;
    if (g_bPositionManagement && r.PositionCode.isEmpty())
        return QStringLiteral("仓位不能为空");
    col = colProductionDate;
    const QString date = Cell(colProductionDate, row);
    // The date may be left empty. The length is tested first because at() needs the positions 4
    // and 7 to exist.
    if (!date.isEmpty() && (date.size() != 10 || date.at(4) != u'.' || date.at(7) != u'.'))
        return QStringLiteral("日期格式应为：2000.01.01");
    return QString();
}

void TInStoreEntry::BeforeSave()
{
    // Only a new bill is renumbered; one being edited would find its own batches in the table and
    // lose them.
    if (!m_editing && g_bBatchAccounting && g_bAutoBatch)
        RenumberUsedBatches();
}

void TInStoreEntry::RenumberUsedBatches()
{
    QStringList batches;
    for (int i = 0; i < LineCount(); ++i)
        if (!Record(i).BatchNo.isEmpty() && !batches.contains(Record(i).BatchNo))
            batches.append(Record(i).BatchNo);
    // An empty list would leave IN () in the statement below, which is not valid SQL.
    if (batches.isEmpty())
        return;
    // Which of them live rows use, in one statement.
    QStringList marks;
    QVariantList params;
    for (const QString &b : batches) {
        // One placeholder for each distinct batch, so the marks and the bound values stay equal in
        // number.
        marks.append(QStringLiteral("?"));
        params.append(b);
    }
    QSet<QString> used;
    QSqlQuery q = ExecSql(QStringLiteral("SELECT DISTINCT f_pc FROM %1 WHERE f_scbz = '0' AND f_pc IN (%2)")
                              .arg(CurTable(QStringLiteral("clrk")), marks.join(u',')),
                          params);
    while (q.next())
        used.insert(q.value(0).toString());
    if (used.isEmpty())
        return;
    // Each line gets a number of its own, one that neither the table nor
    // another line of the bill holds, and its cell shows the number saved.
    QSet<QString> taken(batches.begin(), batches.end());
    // The search starts from the table's highest number again, not from m_lastBatch, which may be
    // out of date by now. From a date held as 20020315, mid(2, 6) takes 020315.
    QString last = GetMaxBatchNo(BillDate().mid(2, 6));
    for (int i = 0; i < LineCount(); ++i) {
        TInStoreRecord &r = Record(i);
        // Lines without a batch are skipped here too, since empty batches were never looked up.
        if (!used.contains(r.BatchNo))
            continue;
        // If the table's last number is 1 and another line of the bill holds 2, the first try
        // gives 2, which is taken, and the second gives 3. Adding each result to taken keeps two
        // lines that shared a batch from getting the same new one.
        do
            last = NextBatchNo(last);
        while (taken.contains(last));
        taken.insert(last);
        r.BatchNo = last;
        SetCell(colBatch, i + 1, last);
    }
    // Lines added later, for instance after a failed save, number on from here.
    m_lastBatch = last;
}

void TInStoreEntry::CopyHeaderIntoLine(TBillLine &line) const
{
    auto &r = static_cast<TInStoreRecord &>(line);
    r.StoreName = FieldText(fldStoreRoom);
    r.DepartmentCode = FieldCode(fldDepartment);
    r.DepartmentName = FieldText(fldDepartment);
    r.KeeperCode = FieldCode(fldKeeper);
    r.KeeperName = FieldText(fldKeeper);
    r.SupplierCode = FieldCode(fldSupplier);
    r.SupplierName = FieldText(fldSupplier);
    // From here to the phone the values come from m_supplier, so it must belong to the supplier
    // shown in the field.
    r.SupplierType = m_supplier.gyslx;
    r.SupplierBank = m_supplier.khh;
    r.SupplierAccount = m_supplier.zh;
    r.SupplierTaxNo = m_supplier.sh;
    r.SupplierAddress = m_supplier.dz;
    r.SupplierPhone = m_supplier.dh;
    r.InTypeCode = FieldCode(fldType).toInt();
    r.InTypeName = FieldText(fldType);
}

int TInStoreEntry::SaveLines(QString &message)
{
    const int step = SaveInStoreBill(Bill, m_editing, m_editBillNo, LoadedLines());
    // Any step other than -1 is a failure to explain; -1 leaves message as it was.
    if (step != -1)
        message = InStoreSaveMessage(step);
    return step;
}

bool TInStoreEntry::LoadLines(const QString &billNo)
{
    TInStoreRecords lines;
    TBillRows stored;
    if (!LoadBillRecords(InStoreLoad(), g_sCurPeriod, billNo, lines, &stored))
        return false;
    ClearForm();
    Bill.Records = std::move(lines);
    m_loadedLines = std::move(stored);
    // The header is repeated on each line, so the first one supplies it; this needs at least one
    // loaded line, and the records must already be in Bill.
    const TInStoreRecord &h = Record(0);
    SetField(fldDepartment, h.DepartmentCode, h.DepartmentName);
    if (!StoreRoomFixed())
        SetField(fldStoreRoom, h.StoreCode, h.StoreName);
    SetField(fldKeeper, h.KeeperCode, h.KeeperName);
    SetField(fldType, QString::number(h.InTypeCode), h.InTypeName);
    // The supplier is rebuilt from what the bill stored and not looked up, so saving an edited
    // bill keeps the bank, account and address it was entered with.
    m_supplier = {};
    m_supplier.gysbm = h.SupplierCode;
    m_supplier.gysmc = h.SupplierName;
    m_supplier.gyslx = h.SupplierType;
    m_supplier.khh = h.SupplierBank;
    m_supplier.zh = h.SupplierAccount;
    m_supplier.sh = h.SupplierTaxNo;
    m_supplier.dz = h.SupplierAddress;
    m_supplier.dh = h.SupplierPhone;
    SetField(fldSupplier, h.SupplierCode, h.SupplierName);
    SetRemark(h.Remark);
    SetBillDateText(h.BillDate);
    SetMakerName(h.MakerName);
    return true;
}

TBillPrintGrids TInStoreEntry::PrintGrids() const
{
    return InStorePrintGrids(LinesWithHeader());
}

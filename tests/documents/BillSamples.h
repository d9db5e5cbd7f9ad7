#pragma once
// Sample bills of the save tests: a stock-in and a stock-out bill of a few
// lines, as the entry windows hand them over.
#include "TestDatabase.h"
#include "fun_instore.h"
#include "fun_output.h"

#include <QtTest>

namespace BillSamples {

// What every sample line has: the header of store room 01 made by operator
// 000, one material line in the unit "个".
struct TLineSpec
{
    const char *material, *position, *batch;
    double stdQty, qty, price, amount, taxRate, stdPrice;
    const char *productionDate;
    int shelfLife;
};

inline void FillLine(TBillLine &r, const QString &billNo, const QString &date,
                     const QString &remark, const TLineSpec &s)
{
    r.BillNo = billNo;
    r.BillDate = date;
    r.StoreCode = QStringLiteral("01");
    r.MakerCode = QStringLiteral("000");
    r.Remark = remark;
    r.MaterialCode = QString::fromLatin1(s.material);
    r.PositionCode = QString::fromLatin1(s.position);
    r.BatchNo = QString::fromLatin1(s.batch);
    r.Unit = QStringLiteral("个");
    r.StandardQty = s.stdQty;
    r.Qty = s.qty;
    r.UnitPrice = s.price;
    r.Amount = s.amount;
    r.TaxRate = s.taxRate;
}

inline TInStoreRecords InBill(const QString &billNo, const QString &date, const QString &department,
                              std::initializer_list<TLineSpec> specs)
{
    TInStoreRecords lines;
    for (const TLineSpec &s : specs) {
        TInStoreRecord &r = lines.Add();
        FillLine(r, billNo, date, QStringLiteral("备注"), s);
        r.DepartmentCode = department;
        r.SupplierCode = QStringLiteral("G01");
        r.InTypeCode = 1;
        r.KeeperCode = QStringLiteral("K1");
        r.StandardUnitPrice = s.stdPrice;
        r.ProductionDate = QString::fromLatin1(s.productionDate);
        r.ShelfLife = s.shelfLife;
    }
    return lines;
}

// Three lines on two keys (the first and third share one) and a return line.
inline TInStoreRecords FirstInBill()
{
    return InBill("00000001", "20030115", "D01",
                  {{"001001", "", "", 10, 10, 2.5, 25, 17, 2.5, "20030101", 30},
                   {"001002", "A1", "P1", 24, 2, 30, 60, 17, 2.5, "20021201", 365},
                   {"001001", "", "", 4, 4, 3, 12, 13, 3, "20030110", 60},
                   {"001003", "", "", -2, -2, 2.5, -5, 17, 2.5, "", 0}});
}

// A stock-out line: material, position, batch, standard quantity, quantity,
// unit price and cost.
struct TOutSpec
{
    const char *material, *position, *batch;
    double stdQty, qty, price, cost;
};

inline ToutStoreRecords OutBill(const QString &billNo, const QString &date,
                                std::initializer_list<TOutSpec> specs)
{
    ToutStoreRecords lines;
    for (const TOutSpec &s : specs) {
        ToutStoreRecord &r = lines.Add();
        FillLine(r, billNo, date, QStringLiteral("领用"),
                 {s.material, s.position, s.batch, s.stdQty, s.qty, s.price, s.cost, 0, 0, "", 0});
        r.DepartmentCode = QStringLiteral("D01");
        r.OutTypeCode = 2;
        r.KeeperCode = QStringLiteral("K1");
    }
    return lines;
}

// Stock of 001001 in batch P1 at position A1, received with its batch info.
inline void ReceiveStock()
{
    TInStoreRecords in;
    TInStoreRecord &r = in.Add();
    r.BillNo = QStringLiteral("R1");
    r.BillDate = QStringLiteral("20030110");
    r.StoreCode = QStringLiteral("01");
    r.SupplierCode = QStringLiteral("G01");
    r.DepartmentCode = QStringLiteral("D01");
    r.MaterialCode = QStringLiteral("001001");
    r.PositionCode = QStringLiteral("A1");
    r.BatchNo = QStringLiteral("P1");
    r.StandardQty = 20;
    r.Qty = 20;
    r.Amount = 200;
    r.ProductionDate = QStringLiteral("20030101");
    r.ShelfLife = 30;
    QCOMPARE(SaveInStoreBill(in, false, QString()), -1);
}

// Issue of 5 at cost 50 from the received batch, and 2 from a batch that no
// stock-in of the period created.
inline ToutStoreRecords FirstOutBill()
{
    return OutBill("C0001", "20030115",
                   {{"001001", "A1", "P1", 5, 5, 10, 50}, {"001002", "", "B9", 24, 2, 30, 60}});
}

} // namespace BillSamples

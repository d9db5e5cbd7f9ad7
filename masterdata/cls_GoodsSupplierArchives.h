#pragma once
// Suppliers of a period (_gysda), coded by the GYSJB levels.
#include "cls_CodeTreeDocuments.h"
#include "RecordInfoUnit.h"

#include <QStringList>

class TGoodsSupplier : public TCodeTreeDocuments
{
public:
    using TCodeTreeDocuments::TCodeTreeDocuments;

    TGoodsSupplierInfo Info;

    const TCodeTreeKind &Kind() const override;

protected:
    QString TableSuffix() const override { return QStringLiteral("gysda"); }
    TRecordFields Fields() override;
};

// The list items that f_snw and f_gyslx store the index of ("-1": none).
QStringList SupplierProvinceItems(); // "省内", "省外"
QStringList SupplierTypeItems();     // "厂商", "中间商", "进口", "其他"
// The text of a stored supplier type: "" for none ("-1", empty); a value
// that is no index (typed in by an older import) is shown as stored.
QString SupplierTypeText(const QString &stored);

// A supplier is known to business through its payables totals (_yfyhj of the
// period): in use when the absolute opening, settled, received and paid sums,
// each rounded to the amount decimals, add up to at least 0.000001. Throws
// EDatabaseError.
bool IsSupplierInUse(const QString &period, const QString &code);

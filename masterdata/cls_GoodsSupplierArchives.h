#pragma once
// Suppliers of a period (_gysda), coded by the GYSJB levels.
#include "cls_CodeTreeDocuments.h"
#include "RecordInfoUnit.h"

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

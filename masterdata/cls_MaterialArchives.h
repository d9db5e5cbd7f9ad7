#pragma once
// Materials of a period (_clda), coded by the CLJB levels.
#include "cls_CodeTreeDocuments.h"
#include "RecordInfoUnit.h"

class TMaterial : public TCodeTreeDocuments
{
public:
    using TCodeTreeDocuments::TCodeTreeDocuments;

    TMaterialInfo Info;

    const TCodeTreeKind &Kind() const override;

protected:
    QString TableSuffix() const override { return QStringLiteral("clda"); }
    TRecordFields Fields() override;
};

// Whether the material has stock data in the period's totals (_clyhj): the
// rounded sums of its opening and movement pairs are not all zero. Throws
// EDatabaseError.
bool MaterialInUse(const QString &period, const QString &code);

#pragma once
// Departments of a period (_bmda), coded by the BMJB levels.
#include "cls_CodeTreeDocuments.h"
#include "RecordInfoUnit.h"

class TDepartment : public TCodeTreeDocuments
{
public:
    using TCodeTreeDocuments::TCodeTreeDocuments;

    TDepartmentInfo Info;

    const TCodeTreeKind &Kind() const override;

protected:
    QString TableSuffix() const override { return QStringLiteral("bmda"); }
    TRecordFields Fields() override;
};

#pragma once
// Stock-out types of a period (_cklxda); the code is stored as a number.
#include "cls_Documents.h"
#include "RecordInfoUnit.h"

class TOutStoreRoomStyle : public TDocuments
{
public:
    using TDocuments::TDocuments;

    TOutStoreRoomStyleInfo Info;

protected:
    QString TableSuffix() const override { return QStringLiteral("cklxda"); }
    TRecordFields Fields() override;
};

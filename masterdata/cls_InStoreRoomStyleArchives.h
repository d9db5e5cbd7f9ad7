#pragma once
// Stock-in types of a period (_rklxda); the code is stored as a number.
#include "cls_Documents.h"
#include "RecordInfoUnit.h"

class TInStoreRoomStyle : public TDocuments
{
public:
    using TDocuments::TDocuments;

    TInStoreRoomStyleInfo Info;

protected:
    QString TableSuffix() const override { return QStringLiteral("rklxda"); }
    TRecordFields Fields() override;
};

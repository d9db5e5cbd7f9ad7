#pragma once
// Store rooms of a period (_ckda).
#include "cls_Documents.h"
#include "RecordInfoUnit.h"

class TStoreRoom : public TDocuments
{
public:
    using TDocuments::TDocuments;

    TStoreRoomInfo Info;

protected:
    QString TableSuffix() const override { return QStringLiteral("ckda"); }
    TRecordFields Fields() override;
};

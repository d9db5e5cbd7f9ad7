#pragma once
// Store-room positions of a period (_cwda), keyed by store room and position.
#include "cls_Documents.h"
#include "RecordInfoUnit.h"

class TStoreRoomPosition : public TDocuments
{
public:
    using TDocuments::TDocuments;

    TStoreRoomPositionInfo Info;

protected:
    QString TableSuffix() const override { return QStringLiteral("cwda"); }
    TRecordFields Fields() override;
};

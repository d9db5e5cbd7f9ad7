/*
 * Lets the shared record operations work on keepers by supplying the table suffix and the fields.
 */
#pragma once
// Keepers of a period (_clyda).
#include "cls_Documents.h"
#include "RecordInfoUnit.h"

class TMaterialMan : public TDocuments
{
public:
    using TDocuments::TDocuments;

    TMaterialManInfo Info;

protected:
    QString TableSuffix() const override { return QStringLiteral("clyda"); }
    TRecordFields Fields() override;
};

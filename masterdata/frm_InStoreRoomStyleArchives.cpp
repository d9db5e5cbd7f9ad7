/*
 * Sets up the shared grid archive window for stock-in types: three column captions with their
 * widths and the object names, while InStoreRoomStyleArchiveDef() supplies the definition and the
 * base class the behaviour.
 */
#include "frm_InStoreRoomStyleArchives.h"

#include "fun_GridArchives.h"

TfrmInStoreRoomStyleArchives::TfrmInStoreRoomStyleArchives(QWidget *parent)
    : TGridArchiveWindow({QStringLiteral("TfrmInStoreRoomStyleArchives"), QStringLiteral("入库类型维护"),
                          {QStringLiteral("入库类型编码"), QStringLiteral("入库类型名称"),
                           QStringLiteral("备    注")},
                          {110, 323, 346},
                          QStringLiteral("sgdInStoreRoomStyle"),
                          QStringLiteral("edtInStoreRoomStyle"),
                          false},
                         InStoreRoomStyleArchiveDef(), parent)
{
}

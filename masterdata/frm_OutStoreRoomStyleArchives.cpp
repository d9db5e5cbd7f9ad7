/*
 * Sets up the shared grid archive window for stock-out types: three column captions with their
 * widths and the object names, while OutStoreRoomStyleArchiveDef() supplies the definition and the
 * base class the behaviour.
 */
#include "frm_OutStoreRoomStyleArchives.h"

#include "fun_GridArchives.h"

TfrmOutStoreRoomStyleArchives::TfrmOutStoreRoomStyleArchives(QWidget *parent)
    : TGridArchiveWindow({QStringLiteral("TfrmOutStoreRoomStyleArchives"), QStringLiteral("出库类型维护"),
                          {QStringLiteral("出库类型编码"), QStringLiteral("出库类型名称"),
                           QStringLiteral("备    注")},
                          {129, 192, 455},
                          QStringLiteral("sgdOutStoreRoomStyle"),
                          QStringLiteral("edtOutStoreRoomStyle"),
                          false},
                         OutStoreRoomStyleArchiveDef(), parent)
{
}

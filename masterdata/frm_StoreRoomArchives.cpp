/*
 * Describes a five-column grid to the shared grid archive window and hands it the store-room
 * record definition and the import layout.
 */
#include "frm_StoreRoomArchives.h"

#include "fun_GridArchives.h"
#include "fun_ImportLayouts.h"

// The five titles and the five widths go together by position, so a new column needs an entry in
// both lists.
TfrmStoreRoomArchives::TfrmStoreRoomArchives(QWidget *parent)
    : TGridArchiveWindow({QStringLiteral("TfrmStoreRoomArchives"), QStringLiteral("仓库档案管理"),
                          {QStringLiteral("仓库编码"), QStringLiteral("仓库名称"),
                           QStringLiteral("负 责 人"), QStringLiteral("电    话"),
                           QStringLiteral("IP  地  址")},
                          {144, 156, 129, 154, 193},
                          QStringLiteral("sgdStoreRoom"),
                          QStringLiteral("edtStoreRoom")},
                         StoreRoomArchiveDef(), parent)
{
}

TImportLayout TfrmStoreRoomArchives::ImportLayout() const
{
    return StoreRoomImportLayout();
}

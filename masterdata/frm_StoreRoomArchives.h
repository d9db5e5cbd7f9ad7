/*
 * Specialises the grid archive window by switching its import on and supplying the layout for it.
 */
#pragma once
// The store-room archive "仓库档案管理".
#include "gui_GridArchiveWindow.h"

class TfrmStoreRoomArchives : public TGridArchiveWindow
{
    Q_OBJECT
public:
    explicit TfrmStoreRoomArchives(QWidget *parent = nullptr);

protected:
    bool HasImport() const override { return true; }
    TImportLayout ImportLayout() const override;
};

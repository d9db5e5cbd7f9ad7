#pragma once
// The store-room position archive "仓位档案管理": the positions of the store
// room chosen in the list above the grid.
#include "gui_GridArchiveWindow.h"

class QComboBox;

class TfrmStoreRoomPositionArchives : public TGridArchiveWindow
{
    Q_OBJECT
public:
    explicit TfrmStoreRoomPositionArchives(QWidget *parent = nullptr);

    QComboBox *CmbStoreRoomPosition;

protected:
    bool HasImport() const override { return true; }
    TImportLayout ImportLayout() const override;
    bool CanAdd() override;
    bool CanPrint() override;
    void FirstShow() override;
    bool FillsClient() const override { return false; }

private:
    void CmbStoreRoomPositionChange();
    // The code of the chosen store room: the first one of the list's name.
    QString StoreRoomCode() const;
};

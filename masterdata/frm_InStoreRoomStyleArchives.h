#pragma once
// The stock-in type archive "入库类型维护".
#include "gui_GridArchiveWindow.h"

class TfrmInStoreRoomStyleArchives : public TGridArchiveWindow
{
    Q_OBJECT
public:
    explicit TfrmInStoreRoomStyleArchives(QWidget *parent = nullptr);
};

#pragma once
// The stock-out type archive "出库类型维护".
#include "gui_GridArchiveWindow.h"

class TfrmOutStoreRoomStyleArchives : public TGridArchiveWindow
{
    Q_OBJECT
public:
    explicit TfrmOutStoreRoomStyleArchives(QWidget *parent = nullptr);
};

#pragma once
// The stock-out bill's kit dialog: a code that finds no kit stays as typed.
#include "gui_SetPieceDialog.h"

class TfrmSelectSetPiece : public TSetPieceDialog
{
    Q_OBJECT
public:
    explicit TfrmSelectSetPiece(TDataSet &kit, QWidget *parent = nullptr);
};

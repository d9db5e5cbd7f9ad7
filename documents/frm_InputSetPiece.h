#pragma once
// The stock-in bill's kit dialog: a code that finds no kit empties code and name.
#include "gui_SetPieceDialog.h"

class TfrmInputSetPiece : public TSetPieceDialog
{
    Q_OBJECT
public:
    explicit TfrmInputSetPiece(TDataSet &kit, QWidget *parent = nullptr);
};

/*
 * Builds the stock-in variant of the kit dialog with ClearEdits.
 */
#include "frm_InputSetPiece.h"

TfrmInputSetPiece::TfrmInputSetPiece(TDataSet &kit, QWidget *parent)
    : TSetPieceDialog(kit, TEmptyResult::ClearEdits, QStringLiteral("frmInputSetPiece"), parent)
{
}

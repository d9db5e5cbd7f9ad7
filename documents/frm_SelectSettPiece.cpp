/*
 * Builds the stock-out variant of the kit dialog with KeepEdits.
 */
#include "frm_SelectSettPiece.h"

TfrmSelectSetPiece::TfrmSelectSetPiece(TDataSet &kit, QWidget *parent)
    : TSetPieceDialog(kit, TEmptyResult::KeepEdits, QStringLiteral("frmSelectSetPiece"), parent)
{
}

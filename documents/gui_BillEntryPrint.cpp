/*
 * Passes the bill straight on and returns what PrintBill answers.
 */
#include "gui_BillEntryPrint.h"

#include "gui_PrintBill.h"

bool PrintEntryBill(int flag, const TTextGrid &head, const TTextGrid &lines, const QString &kindName)
{
    return PrintBill(flag, head, lines, kindName);
}

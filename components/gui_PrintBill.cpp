#include "gui_PrintBill.h"

#include "dmd_DataModule.h"
#include "fun_PrintSchemes.h"
#include "fun_Prompt.h"

#include <QApplication>

bool PrintBill(int flag, const TTextGrid &head, const TTextGrid &lines, const QString &kindName)
{
    return PrintBill(PrintLayer::TPrintTarget::FromFlag(flag, QApplication::activeWindow()), head,
                     lines, kindName);
}

bool PrintBill(const PrintLayer::TPrintTarget &target, const TTextGrid &head,
               const TTextGrid &lines, const QString &kindName)
{
    // The texts are escaped where a cell holds a "," or "\", so a remark or a
    // goods name with a comma cannot push the items after it out of place.
    TBillData bill;
    QString error = BillFromSerialised(SerialiseGrid(head), SerialiseGrid(lines), kindName, &bill);
    if (error.isEmpty()) {
        bill.title = kindName;
        error = PrintLayer::OutputBill(bill, DM.g_conn, target, CurrentBillPrintFeatures());
    }
    if (!error.isEmpty()) {
        Prompt::Message(QStringLiteral("单据打印出错：") + error, QStringLiteral("错误"),
                        Prompt::Icon::Error);
        return false;
    }
    return true;
}

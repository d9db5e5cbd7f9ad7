/*
 * Rebuilds the stocktaking differences of one count date and store room and turns the outcome into
 * a message and a gauge position. Run is handed the count date and prefix, reads the store room
 * from the window's own field, and passes the gauge on as the progress of the rebuild.
 */
#include "frm_CheckInventory.h"

#include "fun_Prompt.h"

#include <QProgressBar>

TfrmCheckInventory::TfrmCheckInventory(QWidget *parent)
    : TStocktakingRunWindow(QStringLiteral("盘点核对处理"), QStringLiteral("核对"), parent)
{
    setObjectName(QStringLiteral("frmCheckInventory"));
    resize(273, 216);
}

void TfrmCheckInventory::Run(const QString &countDate, const QString &prefix)
{
    const TStockCheckResult r =
        BuildStocktakingDifferences(countDate, edtlsd->text().trimmed(), prefix, Progress());
    switch (r.status) {
    case TStockCheckResult::Done:
        Gauge1->setValue(100);
        Prompt::Message(QStringLiteral("核对完毕"), QStringLiteral("提示"),
                        Prompt::Icon::Information);
        break;
    case TStockCheckResult::AlreadyOpening:
        Prompt::Message(kStockCheckOpeningMessage, QStringLiteral("提示"), Prompt::Icon::Warning);
        break;
    // The gauge goes back to 0 before the error is shown, so a partly filled bar does not look
    // like finished work.
    case TStockCheckResult::Failed:
        Gauge1->setValue(0);
        Prompt::Message(kStockCheckFailedMessage.arg(r.error), QStringLiteral("错误"),
                        Prompt::Icon::Error);
        break;
    }
}

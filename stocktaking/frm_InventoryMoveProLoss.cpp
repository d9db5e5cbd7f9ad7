/*
 * Converts the stocktaking differences of a count date and store room by one of two methods: into
 * profit/loss bills of a chosen number of rows, or into the opening stock. CheckOwnFields parses
 * the row count into m_rowsPerBill, which Run then uses, so the check has to come before the run.
 * Both methods return the same result type and share the reporting at the end of Run.
 */
#include "frm_InventoryMoveProLoss.h"

#include "fun_Prompt.h"
#include "fun_StockAdjust.h"
#include "gui_WholeTextEdit.h"

#include <QComboBox>
#include <QLineEdit>
#include <QProgressBar>

TfrmInventoryMoveProLoss::TfrmInventoryMoveProLoss(QWidget *parent)
    : TStocktakingRunWindow(QStringLiteral("自动调整库存损溢"), QStringLiteral("结转"), parent)
{
    setObjectName(QStringLiteral("frmInventoryMoveProLoss"));
    cbboxjzfa = new QComboBox(this);
    cbboxjzfa->setObjectName(QStringLiteral("cbboxjzfa"));
    // The order matters: index 0 is tested as the profit/loss method both in the handler below and
    // in Run.
    cbboxjzfa->addItems({QStringLiteral("转本期损溢"), QStringLiteral("转期初库存")});
    edtnumber = new QLineEdit(QStringLiteral("20"), this);
    edtnumber->setObjectName(QStringLiteral("edtnumber"));
    AddFieldRow(QStringLiteral("结转方法："), cbboxjzfa);
    AddFieldRow(QStringLiteral("单据行数："), edtnumber);
    // The row count is used by the profit/loss method alone, so the field is disabled for the
    // other one.
    connect(cbboxjzfa, &QComboBox::currentIndexChanged, this,
            [this](int index) { edtnumber->setEnabled(index == 0); });
    resize(271, 248);
}

bool TfrmInventoryMoveProLoss::CheckOwnFields()
{
    const QString message = CheckRowsPerBill(edtnumber->text(), &m_rowsPerBill);
    if (message.isEmpty())
        return true;
    Prompt::Message(message, QStringLiteral("警告"), Prompt::Icon::Warning);
    FocusWhole(edtnumber);
    return false;
}

void TfrmInventoryMoveProLoss::Run(const QString &countDate, const QString &prefix)
{
    const QString store = edtlsd->text().trimmed();
    TStockAdjustResult r;
    if (cbboxjzfa->currentIndex() == 0) {
        r = ConvertDifferencesToProfitLoss(m_rowsPerBill, countDate, store, prefix, Progress());
    } else {
        // No is the preset answer, and an answer other than Yes leaves before anything is
        // converted or reported.
        if (Prompt::Ask(QStringLiteral("此操作将结转到期初，确信？"), QStringLiteral("询问"),
                        Prompt::Buttons::YesNo, Prompt::Answer::No) != Prompt::Answer::Yes)
            return;
        r = ConvertDifferencesToOpeningStock(countDate, store, prefix, Progress());
    }
    switch (r.status) {
    case TStockAdjustResult::Done:
        Gauge1->setValue(100);
        // A finished run can still have refused items; the message then carries the warning icon
        // instead of the information one.
        Prompt::Message(StockAdjustDoneMessage(r), QStringLiteral("提示"),
                        r.refused.isEmpty() ? Prompt::Icon::Information : Prompt::Icon::Warning);
        break;
    case TStockAdjustResult::NoRows:
        Prompt::Message(kStockAdjustNoRowsMessage, QStringLiteral("提示"),
                        Prompt::Icon::Information);
        break;
    case TStockAdjustResult::Failed:
        Gauge1->setValue(0);
        Prompt::Message(kStockAdjustFailedMessage.arg(r.error), QStringLiteral("错误"),
                        Prompt::Icon::Error);
        break;
    }
}

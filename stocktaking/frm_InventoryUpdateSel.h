#pragma once
// "选择盘点单据号": the sheet entry window asks in it for the number of the
// sheet to load for editing, the number it proposes selected so that one
// typed replaces it. "确定" (or Enter) hands the trimmed number back, "取消"
// an empty one.
#include <QDialog>

class QLineEdit;
class QPushButton;

class TfrmInventoryUpdateSel : public QDialog
{
    Q_OBJECT
public:
    // Shows the entry window's current number.
    explicit TfrmInventoryUpdateSel(const QString &billNo, QWidget *owner = nullptr);

    // The number chosen, trimmed; empty after "取消".
    QString BillNo() const;

    QLineEdit *edtdjh = nullptr;
    QPushButton *btnOk = nullptr;
    QPushButton *btnCancel = nullptr;
};

#pragma once
// The find-bill dialog: a bill entry window asks in it for the number of the
// bill to open, the number it proposes selected so that one typed replaces
// it. Enter anywhere gives OK, Esc cancel; the caller reads edtdjh.
#include <QDialog>

class QLineEdit;

class TfrmEditBill : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmEditBill(QWidget *owner = nullptr);

    QLineEdit *edtdjh = nullptr;

protected:
    void keyPressEvent(QKeyEvent *event) override;
};

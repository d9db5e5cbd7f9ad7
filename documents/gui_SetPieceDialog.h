#pragma once
// "选择套件": the small dialog in which a bill entry window's "套件" command
// asks for a kit and how many of it to take. The entry window lends the kit
// data set; a lookup loads the chosen kit's contents into it (per material
// f_tcmc, f_tcbm, f_bzsl and the material's archive columns), and after
// exec() returned Accepted the window adds those rows KitQuantity() times.
// The stock-in and stock-out dialogs differ only in what an empty lookup
// result does to the two edits.
#include "cls_LinkUnit.h"

#include <QDialog>

class QLineEdit;
class QPushButton;
class QToolButton;

class TSetPieceDialog : public QDialog
{
    Q_OBJECT
public:
    QLineEdit *edtBm = nullptr;     // kit code
    QToolButton *spnbm = nullptr;   // starts the lookup
    QLineEdit *edtMc = nullptr;     // kit name
    QLineEdit *EdtNumber = nullptr; // kit quantity
    QPushButton *btnOk = nullptr;
    QPushButton *btnCancel = nullptr;

    // 1 until a quantity is typed; a text that is no number keeps the last one.
    double KitQuantity() const { return m_quantity; }

    // Looks the code in edtBm up and shows the kit found.
    void spnbmClick();

protected:
    // What an empty result does to code and name.
    enum class TEmptyResult { ClearEdits, KeepEdits };
    TSetPieceDialog(TDataSet &kit, TEmptyResult onEmpty, const QString &objectName,
                    QWidget *parent);

    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void EdtNumberChange(const QString &text);
    void ShowKit();

    TDataSet &m_kit;
    TEmptyResult m_onEmpty;
    TLink m_link;
    double m_quantity = 1;
};

#pragma once
// The edit panel of one material, shared by the material archive and the
// goods browser: a label and an edit per column of the record.
#include <QWidget>

class QComboBox;
class QLineEdit;
struct TMaterialInfo;

class TMaterialPanel : public QWidget
{
    Q_OBJECT
public:
    // browser: the label of the standard unit reads "小包装单位： ".
    TMaterialPanel(bool browser, QWidget *parent);

    // Empties every edit (the store-room list keeps its entries).
    void Clear();
    // Shows a record; with zerosEmpty the ratios, prices, stock limits and
    // shelf life "0" show empty. The store-room list selects the last entry
    // equal to f_ssck (the empty one for an empty f_ssck).
    void Show(const TMaterialInfo &info, bool zerosEmpty);
    // Every field in panel order, for the window's key handling.
    QList<QWidget *> Fields() const;
    // Fills the store-room list: an empty entry and the store rooms' names.
    void FillStoreRooms(const QStringList &names);
    void SetReadOnly(bool readOnly);

    QLineEdit *edtClbm, *edtClhh, *edtclmc, *edtcltm, *edtclcd, *edtGgxh, *edtClsl, *edtJldw1,
        *edtJldw2, *edtdwbl2, *edtJldw3, *edtdwbl3, *edtZhjj, *edtJhcb, *edtZgkc, *edtZdkc, *edtBzq;
    QComboBox *cbo_ssck;
};

// Edit filters of the archive panels: digits, backspace and "." only; or
// everything but the apostrophe.
void AcceptNumberOnly(QLineEdit *edit);
void DropApostrophe(QLineEdit *edit);

#pragma once
// The condition dialog of every query over the periods, laid out from the
// query's description: the date range (or the count date), one check box and
// edit per condition with its picker, the type and status drop-downs, and
// 全选/全清/确定/取消. A date field selects its date when it takes the focus,
// so a date typed whole replaces it. "确定" checks the store-room scope, the
// dates and the same-level ranges, a refused field taking the keyboard; the
// result window reads the values after it closed.
#include "cls_QueryDescription.h"

#include <QDialog>
#include <QHash>

class QCheckBox;
class QComboBox;
class QGridLayout;
class QLineEdit;
class QPushButton;

class TQueryConditionDialog : public QDialog
{
    Q_OBJECT
public:
    TQueryConditionDialog(const TQueryDescription &query, QWidget *parent = nullptr);

    const TQueryDescription &Query() const { return m_query; }

    QLineEdit *edtbegindate = nullptr;
    QLineEdit *edtenddate = nullptr; // none with a single count date
    QComboBox *cmbscbz = nullptr;    // the status; none where the query has none
    QPushButton *btnOk = nullptr;
    QPushButton *btnCancel = nullptr;
    QPushButton *btnallselect = nullptr;
    QPushButton *btnallclear = nullptr;
    // By condition key: "chk" + key, "edt" + key (or "cmb" + key for a type).
    QHash<QString, QCheckBox *> checks;
    QHash<QString, QLineEdit *> edits;
    QHash<QString, QComboBox *> types;

    // Both date edits show this date ("yyyy.mm.dd").
    void SetDates(const QString &begin, const QString &end);
    // What the dialog holds; dates as YYYYMMDD.
    TQueryValues Values() const;
    // Fills texts, ticks and dates ("yyyy.mm.dd" of the YYYYMMDD values).
    void SetValues(const TQueryValues &values);

    void btnallselectClick();
    void btnallclearClick();
    // Refuses with a message, or closes with OK.
    void btnOkClick();

private:
    QString TextOf(const QString &key) const;
    void Pick(const TQueryCondition &c);
    void PickDate(QLineEdit *edit, QWidget *button);

    TQueryDescription m_query;
};

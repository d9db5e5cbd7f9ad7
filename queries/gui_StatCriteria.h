#pragma once
// The criteria dialogs of the statistics and warning reports, one base for
// all: an optional date range ("日期范围"), the group "条件" with a check box,
// an edit and an optional picker per criterion, "全选"/"全清", and "确定",
// which closes the dialog only when the checks pass (dates, first period,
// order, the operator's store-room scope) and else hands the keyboard to the
// refused field. A date field selects its date when it takes the focus, so a
// date typed whole replaces it. Each report's dialog is a description
// (TStatDialogDesc) of its criteria.
#include "fun_StatCommon.h"

#include <QDialog>
#include <QMap>
#include <vector>

class QCheckBox;
class QLineEdit;
class QSpinBox;
class QToolButton;

// What a picker button fetches into its edit.
enum class TStatPick
{
    None,
    GoodsCode,
    GoodsName,
    StoreCode,
    StoreName,
    DepartCode,
    DepartName,
    Position, // of the store room in the "ckbm" criterion
};

struct TStatField
{
    const char *key;     // "clbm", "ckbm", ... : how the report asks for it
    const char *check;   // object names
    const char *caption;
    const char *edit;
    const char *button;  // empty: no picker
    TStatPick pick;
};

struct TStatDialogDesc
{
    const char *objectName;
    const char *caption;
    bool dateRange;
    bool warningDays; // the shelf-life dialog's "预警天数"
    bool trimTexts;   // the texts reach the report trimmed of blanks
    bool positionNeedsManagement; // the position criterion is off without it
    std::vector<TStatField> fields;
};

// The criteria of one run, as the result window keeps them.
struct TStatCriteriaValues
{
    QString beginDate, endDate; // YYYYMMDD
    int warningDays = 0;
    QMap<QString, TStatCriterion> fields;
    TStatCriterion Get(const char *key) const { return fields.value(QLatin1String(key)); }
};

class TStatCriteriaDialog : public QDialog
{
    Q_OBJECT
public:
    TStatCriteriaDialog(const TStatDialogDesc &desc, QWidget *parent = nullptr);

    QLineEdit *edtBeginDate = nullptr;
    QLineEdit *edtEndDate = nullptr;
    QSpinBox *sedtWarningDays = nullptr;

    QCheckBox *Check(const QString &key) const;
    QLineEdit *Edit(const QString &key) const;

    TStatCriteriaValues Values() const;
    // Dates as "yyyy.mm.dd", every text and box, the warning days.
    void SetValues(const TStatCriteriaValues &values);

    void btnallselectClick();
    void btnallclearClick();
    void btnOkClick();

private:
    struct TRow
    {
        TStatField field;
        QCheckBox *check;
        QLineEdit *edit;
    };
    void Pick(const TRow &row);
    bool Validate();

    TStatDialogDesc m_desc;
    std::vector<TRow> m_rows;
};

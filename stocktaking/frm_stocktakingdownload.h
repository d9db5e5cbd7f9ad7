#pragma once
// The book-stock snapshot dialog "帐面库存提取": the count date and the
// store-room and material filters of an extraction (fun_BookStock).
#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QToolButton;

class Tfrmstoretakingdownload : public QDialog
{
    Q_OBJECT
public:
    // date: the count date to start with, "yyyy.mm.dd".
    explicit Tfrmstoretakingdownload(const QString &date = QString(), QWidget *owner = nullptr);

    QLineEdit *edtDate = nullptr;
    QToolButton *btnrq = nullptr;
    QCheckBox *chkCkbm = nullptr;
    QLineEdit *edtCkbm = nullptr;
    QToolButton *spbckbm = nullptr;
    QCheckBox *chkClbm = nullptr;
    QLineEdit *edtClbm = nullptr;
    QToolButton *spbclbm = nullptr;
    QPushButton *btnallselect = nullptr;
    QPushButton *btnallclear = nullptr;
    QPushButton *btnOk = nullptr;
    QPushButton *btnCancel = nullptr;

    void done(int result) override;

private:
    enum class TOutcome
    {
        None,
        Done,
        Failed
    };
    void btnOkClick();
    void Extract();
    QString m_rightCode;
    TOutcome m_outcome = TOutcome::None;
};

#pragma once
// The frame of the two stocktaking run windows (the comparison and the
// conversion): the count date with its picker, the store room and the
// material prefix with their lookups, a gauge that follows the run's rows,
// and the run and cancel buttons. A window adds its own fields and its run.
#include "fun_StockCheck.h"

#include <QWidget>

class QGridLayout;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QToolButton;

class TStocktakingRunWindow : public QWidget
{
    Q_OBJECT
public:
    QLineEdit *edtpdrq = nullptr;
    QToolButton *btnpdrq = nullptr;
    QLineEdit *edtlsd = nullptr;
    QToolButton *btnlsd = nullptr;
    QLineEdit *edtsp = nullptr;
    QToolButton *btnsp = nullptr;
    QProgressBar *Gauge1 = nullptr;
    QPushButton *BitBtn1 = nullptr;
    QPushButton *BitBtn2 = nullptr;

protected:
    TStocktakingRunWindow(const QString &caption, const QString &runCaption, QWidget *parent);
    // The grid of the fields: a window adds its rows before the gauge's row.
    QGridLayout *Fields() const { return m_fields; }
    // A row of the grid; Enter in its edit (the field itself unless given)
    // moves on to the next row's, and from the last to the run button.
    void AddFieldRow(const QString &label, QWidget *field, QWidget *edit = nullptr);
    // The run after the common checks; countDate is YYYYMMDD.
    virtual void Run(const QString &countDate, const QString &prefix) = 0;
    // The checks of the window's own fields, before the common ones pass.
    virtual bool CheckOwnFields() { return true; }
    // Shows a run's progress and lets the window repaint meanwhile.
    TStocktakingProgress Progress();
    void showEvent(QShowEvent *event) override;

private:
    void RunClicked();
    QGridLayout *m_fields = nullptr;
    QList<QWidget *> m_enterChain;
    bool m_shown = false;
};

#pragma once
// The stock ledger's windows: the criteria dialog with its periods, store
// room, position and the lazily loaded goods tree ("货物库存明细帐查询条件"),
// the goods search ("货物搜索"), and the result window ("货物库存明细帐")
// that shows the ledger in a title grid and opens a bill row's bill in its
// browser on a double click.
#include "fun_StatLedger.h"

#include <QDialog>
#include <QWidget>

class QCheckBox;
class QPushButton;
class TRunPanel;
class QLabel;
class QLineEdit;
class QSpinBox;
class QTreeWidget;
class QTreeWidgetItem;
class TTitleStringGrid;

class TfrmGoodsLookup : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmGoodsLookup(QWidget *parent = nullptr);
    QCheckBox *chbGoodsNo, *chbGoodsName, *chbGoodsHh, *chbGoodsTipNo;
    QLineEdit *edtGoodsNo, *edtGoodsName, *edtGoodshh, *edtGoodsTipNo;
    // The codes of the current archive that match every ticked, filled box
    // (texts anywhere in the field), in code order; empty without such a box.
    QStringList FindCodes() const;
};

// What the criteria dialog hands the result window.
struct TLedgerChoice
{
    TLedgerCriteria criteria;
    QString goodsName;
    QString storeName;
};

class TfrmGoodsDetailAccountCondition : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmGoodsDetailAccountCondition(QWidget *parent = nullptr);

    QSpinBox *sedtBeginYear, *sedtBeginMonth, *sedtEndYear, *sedtEndMonth;
    QLineEdit *edtCkbm, *edtCkmc, *edtCwbm;
    QTreeWidget *tnt;

    // The choice after OK (the periods of the range from tbxtjzq).
    TLedgerChoice Choice() const;
    // "查询": the periods and the store room of the last run.
    void SetChoice(const TLedgerChoice &choice);

    void LoadGoodsChildren(QTreeWidgetItem *node);
    void btnLookupClick();
    void btnPreviousClick();
    void btnNextClick();
    void btnOkClick();

private:
    QString BeginPeriod() const;
    QString EndPeriod() const;
    void AddGoodsNode(QTreeWidgetItem *parent, const QString &code, const QString &name, int level);

    QString m_firstPeriod, m_lastPeriod;
    QStringList m_found;
    int m_foundIndex = -1;
};

class TfrmGoodsDetailAccount : public QWidget
{
    Q_OBJECT
public:
    explicit TfrmGoodsDetailAccount(QDialog *criteria, QWidget *parent = nullptr);

    QLabel *lblGoodsName;
    TTitleStringGrid *asg;
    const TLedger &Ledger() const { return m_ledger; }

    void btnSearchClick();
    void btnPreviewClick() { PrintLedger(0); }
    void btnPrintClick() { PrintLedger(1); }
    void btnExitClick();
    // Opens the bill of a grid row (1 = first data row) in its browser.
    void OpenLedgerBill(int row);
    // Starts the ledger of the choice; statisticsDone tells its end.
    void RunStatistics(const TLedgerChoice &choice);
    bool IsRunning() const;
    // "取消": ends the run; the ledger shown and its choice stay, and "查询"
    // offers the cancelled run's choice again.
    void btncancelClick();
    QPushButton *btncancel = nullptr;

Q_SIGNALS:
    void statisticsDone();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void FillLedgerGrid();
    void FitLedgerColumns();
    void PrintLedger(int flag);
    void Finished(const QString &error);

    TLedgerChoice m_choice;
    TLedgerChoice m_previousChoice;
    // What "查询" offers: the choice of the last run asked for, a cancelled one's too.
    TLedgerChoice m_asked;
    TLedgerQuery m_query;
    TLedger m_ledger;
    TRunPanel *m_run = nullptr;
    QString m_rightCode;
};

void RegisterLedgerWindows();

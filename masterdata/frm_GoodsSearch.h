#pragma once
// The goods search: a modal condition dialog ("商品查询") and the list of its
// matches ("商品查询结果"), whose "定位" walks the window that asked for the
// search to the chosen material.
#include <QDialog>
#include <QList>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QTableWidget;

class TfrmGoodsSearch : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmGoodsSearch(QWidget *parent = nullptr);

    // In the dialog's order: name, code, article number, barcode, origin, model and size.
    QList<QCheckBox *> checks;
    QLineEdit *EdtSpmc, *edtSpbm, *edtSphh, *edtsptm, *edtGysbm, *edtGysmc;
    QPushButton *BitBtn1, *BitBtn2;

private:
    void Search();
};

class TfrmGoodsSearchResult : public QDialog
{
    Q_OBJECT
public:
    // Lists the materials of g_sGoodsSearchSQL.
    explicit TfrmGoodsSearchResult(QWidget *parent = nullptr);

    QTableWidget *grid;
    QPushButton *BitBtn1, *BitBtn2;

    // "定位": the current row's material to the window that asked; nothing
    // when there is no row or that window has closed.
    void Locate();

protected:
    // Enter or Space on a row locates it, as "定位" does.
    bool eventFilter(QObject *watched, QEvent *event) override;
};

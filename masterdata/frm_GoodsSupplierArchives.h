#pragma once
// The supplier archive: the supplier tree of the current period with the
// contact and bank details of one supplier.
#include "gui_CodeTreeArchive.h"

#include <QHash>

class QComboBox;

class TfrmGoodsSupplierArchives : public TCodeTreeArchive
{
    Q_OBJECT
public:
    explicit TfrmGoodsSupplierArchives(QWidget *parent = nullptr);

    QLineEdit *EdtGysbm, *EdtGysmc, *EdtZjf, *EdtGyslb, *EdtZczj, *EdtZxcl, *EdtYzbm, *EdtDz, *EdtDh,
        *EdtCz, *EdtHttp, *EdtEMail, *EdtKhh, *EdtZh, *EdtSh, *EdtFr, *EdtLxr;
    QComboBox *CmbGyslx, *CmbSnw;

protected:
    std::unique_ptr<TCodeTreeDocuments> NewRecord() const override;
    QLineEdit *CodeEdit() const override { return EdtGysbm; }
    QLineEdit *NameEdit() const override { return EdtGysmc; }
    QWidget *SaveField() const override { return EdtLxr; }
    void ClearPanel() override;
    void ShowRecord(TCodeTreeDocuments &record) override;
    void FillRecord(TCodeTreeDocuments &record, const QString &code, int level) override;
    bool InUseForDelete(const QString &code) override;
    bool InUseForChild(const QString &code) override;
    void OpenPrintList(TDataSet &data, const QString &prefix) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Where a key moves the focus from a field; nullptr: the key is the field's own.
    struct TMoves
    {
        QWidget *enter = nullptr, *left = nullptr, *right = nullptr, *up = nullptr, *down = nullptr;
    };
    QHash<QObject *, TMoves> m_moves;
};

#pragma once
// The department archive: the department tree of the current period with
// the code, name and manager of one department.
#include "gui_CodeTreeArchive.h"

class TfrmDepartmentArchives : public TCodeTreeArchive
{
    Q_OBJECT
public:
    explicit TfrmDepartmentArchives(QWidget *parent = nullptr);

    QLineEdit *edtBmbm, *edtBmmc, *edtFzr;

protected:
    std::unique_ptr<TCodeTreeDocuments> NewRecord() const override;
    QLineEdit *CodeEdit() const override { return edtBmbm; }
    QLineEdit *NameEdit() const override { return edtBmmc; }
    QWidget *SaveField() const override;
    void ClearPanel() override;
    void ShowRecord(TCodeTreeDocuments &record) override;
    void FillRecord(TCodeTreeDocuments &record, const QString &code, int level) override;
    bool InUseForDelete(const QString &code) override;
    bool SelectionLoadsChildren() const override { return true; }
};

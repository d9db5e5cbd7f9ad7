#pragma once
// The goods browser: the material tree and panel without editing commands,
// under a right of its own.
#include "gui_CodeTreeArchive.h"

class TMaterialPanel;

class TfrmScanMaterial : public TCodeTreeArchive
{
    Q_OBJECT
public:
    explicit TfrmScanMaterial(QWidget *parent = nullptr);

    TMaterialPanel *Panel() const { return m_panel; }

protected:
    std::unique_ptr<TCodeTreeDocuments> NewRecord() const override;
    QLineEdit *CodeEdit() const override;
    QLineEdit *NameEdit() const override;
    QWidget *SaveField() const override { return nullptr; }
    void ClearPanel() override;
    void ShowRecord(TCodeTreeDocuments &record) override;
    void FillRecord(TCodeTreeDocuments &, const QString &, int) override {}
    bool InUseForDelete(const QString &) override { return true; }
    // The walk follows only the levels already loaded.
    bool WalkLoadsChildren() const override { return false; }
    void Query() override;

private:
    TMaterialPanel *m_panel;
};

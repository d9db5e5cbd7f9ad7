#pragma once
// The material archive: the material tree of the current period with the
// edit panel of one material.
#include "gui_CodeTreeArchive.h"

class TMaterialPanel;

class TfrmMaterialArchives : public TCodeTreeArchive
{
    Q_OBJECT
public:
    explicit TfrmMaterialArchives(QWidget *parent = nullptr);

    TMaterialPanel *Panel() const { return m_panel; }

protected:
    std::unique_ptr<TCodeTreeDocuments> NewRecord() const override;
    QLineEdit *CodeEdit() const override;
    QLineEdit *NameEdit() const override;
    QWidget *SaveField() const override;
    void ClearPanel() override;
    void ShowRecord(TCodeTreeDocuments &record) override;
    void FillRecord(TCodeTreeDocuments &record, const QString &code, int level) override;
    void CodeProposed() override;
    bool CheckBeforeSave() override;
    bool ConfirmBeforeSave(TCodeTreeDocuments &record) override;
    bool InUseForDelete(const QString &code) override;
    bool InUseForChild(const QString &code) override;
    void Query() override;

private:
    TMaterialPanel *m_panel;
};

// What the material archive and the goods browser share.
TCodeTreeTexts MaterialTreeTexts();
// The default tax rate in percent: g_dTaxRate × 100 as text.
QString DefaultTaxRate();
// Opens the goods search for a locate target (1 the archive, 2 the browser).
void OpenGoodsSearch(int target);

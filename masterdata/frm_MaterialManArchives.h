#pragma once
// The keeper archive "业务员档案管理": the department is picked from a list.
#include "gui_GridArchiveWindow.h"

class QListWidget;

class TfrmMaterialManArchives : public TGridArchiveWindow
{
    Q_OBJECT
public:
    explicit TfrmMaterialManArchives(QWidget *parent = nullptr);

    QListWidget *lsbMaterialMan;

protected:
    bool HasImport() const override { return true; }
    TImportLayout ImportLayout() const override;
    void FirstShow() override;
    void CellReached() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void Pick();
    bool m_picked = false; // the list was just used: the editor keeps the focus
};

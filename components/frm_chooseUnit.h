#pragma once
// "选择": the operator picks which columns of a result grid are shown and in
// which order, applies the choice to the grid, and may keep it for this
// workstation in the settings, where LoadGridLayout reads it back.
#include <QDialog>

#include <memory>

class IGridColumns;
class QPushButton;
class QToolButton;
class QTreeWidget;

class TfrmChoose : public QDialog
{
    Q_OBJECT
public:
    // The keys are full key paths: the grid's Columns key with the subkeys
    // ColIndex (order) and ColVisible (visibility). The caller shows the
    // dialog modally and then frees it.
    static std::unique_ptr<TfrmChoose> CreateForGrid(IGridColumns &grid, const QString &orderKey,
                                                     const QString &visibilityKey);
    TfrmChoose(IGridColumns &grid, const QString &orderKey, const QString &visibilityKey,
               QWidget *parent = nullptr);

    QTreeWidget *Lv;
    QToolButton *btnUp;
    QToolButton *btnDown;
    QPushButton *BtnSave;
    QPushButton *BtnApply;
    QPushButton *BtnClose;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void FormShow();
    void btnUpClick() { MoveSelected(-1); }
    void btnDownClick() { MoveSelected(+1); }
    void BtnApplyClick();
    void BtnSaveClick();

    void MoveSelected(int step);
    void ApplyToGrid();

    IGridColumns &m_grid;
    QString m_orderKey;
    QString m_visibilityKey;
};

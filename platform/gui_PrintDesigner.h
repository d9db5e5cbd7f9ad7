#pragma once
// The bill-print designer: edits the print scheme of a bill kind as the bill
// print tables keep it (tbPrnProject, tbPrnCell, tbPrnFormCol, tbPrnLine,
// tbPrnLabel) on a page drawn to scale in millimetres. Cells show a head item
// of the print dictionary, labels a fixed text, lines rule the page, and the
// line table holds one column per line item with its rows per page. Items
// are moved and resized with the mouse (dragging the lower right corner
// resizes, the end of a line moves that end) or by typed values; the preview
// goes through the print layer, and saving writes the scheme in one
// transaction.
#include "PrintSchemes.h"
#include "gui_Print.h"

#include <QDialog>
#include <QFont>
#include <QRectF>
#include <QSqlDatabase>
#include <functional>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QFontComboBox;
class QGraphicsItem;
class QGraphicsRectItem;
class QGraphicsScene;
class QGraphicsView;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTableWidget;
class TDesignBox;
class TDesignLine;

// The print layer shows no message boxes: the program hands the designer its own.
struct TPrintDesignerPrompts
{
    enum TSaveAnswer
    {
        Save,
        Discard,
        Stay
    };
    std::function<void(const QString &)> error;
    std::function<void(const QString &)> information;
    // "方案已修改，是否保存？": save, discard the changes, or stay.
    std::function<TSaveAnswer(const QString &)> askSave;
};

// What a box of the page (in millimetres) shows of a text: its font
// description's type, smaller (down to half) in a box narrower than the text,
// and a text that still does not fit cut in its middle, so that its start and
// its distinguishing end stay ("[入…月]" and "[入…日]", never two "[入…").
// The font and rectangle are in tenths of a millimetre, as the page draws.
struct TDesignText
{
    QFont font;
    QRectF rect;
    QString shown;
};
TDesignText DesignBoxText(const QRectF &rect, const QString &text, const QString &fontSpec);

class TfrmPrintDesigner : public QDialog
{
    Q_OBJECT
public:
    // A kind without a saved scheme opens with the default scheme for the
    // features, the one its bills print by.
    TfrmPrintDesigner(const QSqlDatabase &db, TPrintDesignerPrompts prompts,
                      const TBillPrintFeatures &features = {}, QWidget *parent = nullptr);
    ~TfrmPrintDesigner() override;

    // Bill kind and page.
    QComboBox *cbKind = nullptr;
    QComboBox *cbPaper = nullptr;
    QDoubleSpinBox *edtPaperWidth = nullptr;
    QDoubleSpinBox *edtPaperHeight = nullptr;
    QComboBox *cbOrientation = nullptr;
    QDoubleSpinBox *edtShiftTop = nullptr;
    QDoubleSpinBox *edtShiftLeft = nullptr;
    // The page.
    QGraphicsView *pageView = nullptr;
    QGraphicsScene *scene = nullptr;
    // The selected item: position and size (a line: its two ends).
    QGroupBox *grpItem = nullptr;
    QLabel *lblItem = nullptr;
    QDoubleSpinBox *edtX = nullptr;
    QDoubleSpinBox *edtY = nullptr;
    QDoubleSpinBox *edtW = nullptr;
    QDoubleSpinBox *edtH = nullptr;
    QComboBox *cbData = nullptr;
    QLineEdit *edtText = nullptr;
    QComboBox *cbAlign = nullptr;
    QFontComboBox *cbFont = nullptr;
    QDoubleSpinBox *edtFontSize = nullptr;
    QCheckBox *chkBold = nullptr;
    QSpinBox *edtLineWidth = nullptr;
    // The line table.
    QSpinBox *edtRows = nullptr;
    QTableWidget *tblColumns = nullptr;
    QPushButton *btnAddColumn = nullptr;
    QPushButton *btnDeleteColumn = nullptr;
    // Commands.
    QPushButton *btnAddCell = nullptr;
    QPushButton *btnAddLabel = nullptr;
    QPushButton *btnAddLine = nullptr;
    QPushButton *btnAddTable = nullptr;
    QPushButton *btnDelete = nullptr;
    QPushButton *btnPreview = nullptr;
    QPushButton *btnSave = nullptr;
    QPushButton *btnExit = nullptr;

    // Shows the scheme of a kind (its default layout when it has none).
    // Returns false after an error.
    bool LoadKind(const QString &invKind);
    QString CurrentKind() const { return m_kind; }
    const TPrintDictionary &Dictionary() const { return m_dict; }

    // The scheme as the page shows it.
    TBillScheme Scheme() const;
    bool IsModified() const { return m_modified; }
    // Writes the scheme; false (after the error box) when it failed.
    bool Save();
    // Lays a sample bill (every item showing its own name) out by the scheme
    // shown and sends it to the target.
    QString PreviewTo(const PrintLayer::TPrintTarget &target);

    // The item of a head cell, a label, the line table, the n-th line.
    QGraphicsItem *CellItem(int dataNo) const;
    QGraphicsItem *LabelItem(const QString &text) const;
    QGraphicsItem *TableItem() const;
    QGraphicsItem *LineItem(int n) const;
    void SelectItem(QGraphicsItem *item);
    QGraphicsItem *SelectedItem() const;

    // Called by the page's items.
    void ItemGeometryChanged(QGraphicsItem *item);

protected:
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void BuildPage();
    void ShowScheme(const TBillScheme &scheme);
    void ClearPage();
    QSizeF PaperMm() const;
    void SelectionChanged();
    void FillProperties();
    void ApplyProperties();
    void FillColumns();
    void ApplyColumns();
    void KindChosen(int index);
    void PaperChosen();
    void AddCell();
    void AddLabel();
    void AddLine();
    void AddTable();
    void DeleteSelected();
    void AddColumn();
    void DeleteColumn();
    void Preview();
    // Asks about unsaved changes; false when the operator stays.
    bool ConfirmLeave();
    void SetModified(bool modified = true);
    QPointF FreeSpot() const;
    TDesignBox *AddBox(int kind, const QRectF &rect);
    TDesignLine *NewLine(const QLineF &line, int width, int color);

    QSqlDatabase m_db;
    TPrintDesignerPrompts m_prompts;
    TBillPrintFeatures m_features;
    TPrintDictionary m_dict;
    QString m_kind;
    TBillProject m_project;
    QGraphicsRectItem *m_page = nullptr;
    TDesignBox *m_table = nullptr;
    bool m_modified = false;
    bool m_filling = false;
};

#include "gui_GridCellEditor.h"

#include <QApplication>

TGridCellEditor::TGridCellEditor(QWidget *parent) : QLineEdit(parent)
{
    setFrame(false);
    // The selected value shows in the highlight colour, as in every field: a
    // grid that draws its current cell plain would hand its children a
    // highlight that cannot be seen.
    QPalette selection = palette();
    const QPalette fields = QApplication::palette(this);
    for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        for (const auto role : {QPalette::Highlight, QPalette::HighlightedText})
            selection.setColor(group, role, fields.color(group, role));
    setPalette(selection);
}

void TGridCellEditor::Reached()
{
    selectAll();
}

void TGridCellEditor::EditInPlace()
{
    deselect();
    end(false);
}

bool TGridCellEditor::ArrowLeavesCell(int key) const
{
    if (hasSelectedText() && selectedText() == text())
        return true;
    return cursorPosition() == (key == Qt::Key_Left ? 0 : text().size());
}

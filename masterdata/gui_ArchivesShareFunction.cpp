/*
 * Asks the operator short questions and prepares edits for typing on behalf of the archive
 * windows. The checks and dialogs return a bool that tells the caller whether to go on.
 * InputQueryDlg builds its own dialog and runs it through ExecDialog, while PlaceCellEditor moves
 * an existing edit over a grid cell. ShowProposedCode leaves a TProposedCode filter on the edit,
 * which keeps the last proposal between calls.
 */
#include "gui_ArchivesShareFunction.h"

#include "fun_Prompt.h"
#include "gui_DialogRunner.h"

#include <QAbstractItemView>
#include <QDialog>
#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

bool CheckInputFilled(QLineEdit *edit)
{
    if (!edit->text().trimmed().isEmpty())
        return true;
    Prompt::Message(QStringLiteral("输入信息不完整，请检查"), QStringLiteral("提示"),
                    Prompt::Icon::Information);
    edit->setFocus();
    return false;
}

bool ConfirmSave()
{
    return Prompt::Ask(QStringLiteral("是否保存输入的信息？"), QStringLiteral("提示"),
                       Prompt::Buttons::YesNo, Prompt::Answer::Yes)
           != Prompt::Answer::No;
}

bool SelectFolder(const QString &title, const QString &root, QString &path)
{
    path.clear();
    const QString start = root.isEmpty() ? QDir::currentPath() : root;
    const QString chosen = QFileDialog::getExistingDirectory(nullptr, title, start);
    if (chosen.isEmpty())
        return false;
    path = QDir::toNativeSeparators(chosen);
    return true;
}

bool InputQueryDlg(const QString &caption, const QString &prompt, QString &value)
{
    QDialog dialog;
    dialog.setObjectName(QStringLiteral("InputQueryDlg"));
    dialog.setWindowTitle(caption);
    // Laid out in dialog units of the font, as a system input box is.
    const QFontMetrics fm(dialog.font());
    // The mean width of the 52 letters stands for one character; widths count in quarters of it
    // and heights in eighths of the font height. With hx 6 and hy 12 the dialog is 180 * 6 / 4 =
    // 270 wide and 63 * 12 / 8 = 94 high, the division dropping the half.
    const int hx = fm.horizontalAdvance(
                       QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"))
                   / 52;
    const int hy = fm.height();
    dialog.setFixedSize(180 * hx / 4, 63 * hy / 8);
    auto *label = new QLabel(prompt, &dialog);
    label->move(8 * hx / 4, 8 * hy / 8);
    auto *edit = new QLineEdit(&dialog);
    edit->setObjectName(QStringLiteral("edtValue"));
    edit->setMaxLength(255);
    edit->setGeometry(8 * hx / 4, 19 * hy / 8, 164 * hx / 4, edit->sizeHint().height());
    edit->setText(value);
    edit->selectAll();
    auto *ok = new QPushButton(QStringLiteral("确定"), &dialog);
    ok->setObjectName(QStringLiteral("btnOk"));
    ok->setDefault(true);
    ok->setGeometry(38 * hx / 4, 41 * hy / 8, 50 * hx / 4, 14 * hy / 8);
    auto *cancel = new QPushButton(QStringLiteral("退出"), &dialog);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    cancel->setGeometry(92 * hx / 4, 41 * hy / 8, 50 * hx / 4, 14 * hy / 8);
    QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
    QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
    edit->setFocus();
    if (ExecDialog(&dialog) != QDialog::Accepted)
        return false;
    // Written only after OK, so a cancelled dialog leaves the caller's value as it was.
    value = edit->text();
    return true;
}

void PlaceCellEditor(QAbstractItemView *grid, QLineEdit *edit, int column, int row)
{
    const QModelIndex index = grid->model()->index(row, column);
    const QRect cell = grid->visualRect(index);
    // Through global coordinates: the edit may lie beside the grid, not in it.
    const QPoint topLeft =
        edit->parentWidget()->mapFromGlobal(grid->viewport()->mapToGlobal(cell.topLeft()));
    // Row 0 starts one pixel lower and is one pixel shorter, so the lower edge lies at the same
    // offset from its cell as in the other rows: 2 + height - 1 equals 1 + height.
    if (row == 0)
        edit->setGeometry(topLeft.x() + 2, topLeft.y() + 2, cell.width() - 1, cell.height() - 1);
    else
        edit->setGeometry(topLeft.x() + 2, topLeft.y() + 1, cell.width() - 1, cell.height());
    edit->show();
    edit->raise();
    edit->setFocus();
    edit->setText(index.data().toString());
    edit->setCursorPosition(int(edit->text().size()));
}

namespace {

// Remembers the code last proposed in one edit and selects it again each
// time the edit takes the focus showing it still.
class TProposedCode : public QObject
{
public:
    explicit TProposedCode(QLineEdit *edit) : QObject(edit), m_edit(edit)
    {
        // The name is how ShowProposedCode finds the filter again; the edit is its parent and
        // deletes it.
        setObjectName(QLatin1String(kName));
        edit->installEventFilter(this);
    }
    static constexpr const char *kName = "ProposedCode";
    QString code;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Before the edit's own handling: a click then places the caret.
        if (watched == m_edit && event->type() == QEvent::FocusIn && !code.isEmpty()
            && m_edit->text() == code)
            m_edit->selectAll();
        // False lets the edit handle the event too; the filter only adds the selection.
        return false;
    }

private:
    QLineEdit *m_edit;
};

} // namespace

void ShowProposedCode(QLineEdit *edit, const QString &code)
{
    // One filter per edit is reused, so repeated proposals do not pile up filters that hold old
    // codes.
    auto *proposed = dynamic_cast<TProposedCode *>(
        edit->findChild<QObject *>(QLatin1String(TProposedCode::kName), Qt::FindDirectChildrenOnly));
    if (!proposed)
        proposed = new TProposedCode(edit);
    // The filter compares this with the edit's text, so a code the operator has changed is no
    // longer selected on focus.
    proposed->code = code;
    edit->setText(code);
    edit->selectAll();
}

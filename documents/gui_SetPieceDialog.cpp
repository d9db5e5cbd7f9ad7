/*
 * Looks up a kit by its code and leaves the rows found in a data set the caller owns. Enter in the
 * code edit and the small button take the same path: the lookup fills the set, its list is waited
 * for, a set without one kit's contents is closed again, and the edits are written from what is
 * left. Typing another code closes the set, so its rows cannot stay behind under a new code. The
 * quantity is read separately at each change of its edit, and the key filter steers Enter and the
 * arrow keys between the edits.
 */
#include "gui_SetPieceDialog.h"

#include "fun_Prompt.h"
#include "gui_LinkList.h"

#include <QFrame>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

namespace {
// The list of kits in light blue.
constexpr quint32 kPieceListColour = 0x99CCFF;

// The contents of one kit carry its standard quantities; the list of kits
// found by a prefix does not.
bool HoldsKitContents(const TDataSet &kit)
{
    return kit.Active() && kit.Fields().indexOf(QStringLiteral("f_bzsl")) >= 0;
}
} // namespace

// The set is held by reference and must outlive the dialog; a derived class passes it on and picks
// how an empty result is treated.
TSetPieceDialog::TSetPieceDialog(TDataSet &kit, TEmptyResult onEmpty, const QString &objectName,
                                 QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      m_kit(kit), m_onEmpty(onEmpty)
{
    setObjectName(objectName);
    setWindowTitle(QStringLiteral("选择套件"));
    QFont f;
    f.setFamilies({QStringLiteral("宋体"), QStringLiteral("Noto Sans CJK SC")});
    f.setPixelSize(12);
    setFont(f);

    auto *panel = new QFrame(this);
    panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    edtBm = new QLineEdit(panel);
    edtBm->setObjectName(QStringLiteral("edtBm"));
    spnbm = new QToolButton(panel);
    spnbm->setObjectName(QStringLiteral("spnbm"));
    spnbm->setText(QStringLiteral("..."));
    spnbm->setAutoRaise(true);
    spnbm->setFocusPolicy(Qt::NoFocus);
    edtMc = new QLineEdit(panel);
    edtMc->setObjectName(QStringLiteral("edtMc"));
    EdtNumber = new QLineEdit(QStringLiteral("1"), panel);
    EdtNumber->setObjectName(QStringLiteral("EdtNumber"));
    auto *grid = new QGridLayout(panel);
    grid->setContentsMargins(8, 6, 8, 6);
    grid->setVerticalSpacing(4);
    grid->addWidget(new QLabel(QStringLiteral("套件编码："), panel), 0, 0);
    grid->addWidget(edtBm, 0, 1);
    grid->addWidget(spnbm, 0, 2);
    grid->addWidget(new QLabel(QStringLiteral("套件名称："), panel), 1, 0);
    grid->addWidget(edtMc, 1, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("套件数量："), panel), 2, 0);
    grid->addWidget(EdtNumber, 2, 1, 1, 2);

    btnOk = new QPushButton(QStringLiteral("确定"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnCancel = new QPushButton(QStringLiteral("取消"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton *b : {btnOk, btnCancel}) {
        // The edits keep Enter to their own routes (the filter below), so no
        // default button takes it from them.
        b->setAutoDefault(false);
        b->setFixedSize(64, 22);
        buttons->addWidget(b);
    }
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->setSpacing(6);
    layout->addWidget(panel);
    layout->addLayout(buttons);
    // The size comes before the move, which needs it: for 264 by 139, rect().center() is (131,
    // 69), and that is taken off the screen's centre.
    setFixedSize(264, 139);
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(spnbm, &QToolButton::clicked, this, [this] { GuardSlot([this] { spnbmClick(); }); });
    connect(EdtNumber, &QLineEdit::textChanged, this, &TSetPieceDialog::EdtNumberChange);
    // Contents looked up for another code must not be added under this one.
    connect(edtBm, &QLineEdit::textEdited, this, [this] {
        // textEdited reports typing only, so the setText calls in ShowKit do not close the set
        // they are reading.
        if (m_kit.Active()) {
            m_kit.Close();
            edtMc->clear();
        }
    });
    for (QLineEdit *e : {edtBm, edtMc, EdtNumber})
        e->installEventFilter(this);
}

void TSetPieceDialog::spnbmClick()
{
    const QPoint below = edtBm->mapTo(this, QPoint(0, edtBm->height()));
    try {
        m_link.LookupSetMeal(m_kit, TLink::lmCode, edtBm->text(), this, below.x(), below.y(), 100,
                             100, edtBm, EdtNumber, kPieceListColour);
        // The checks below read what the choice loaded, so they must not run while the list is
        // still open.
        WaitForLinkList(m_link);
    } catch (...) {
        // Nothing half-loaded may reach the bill.
        m_kit.Close();
        throw;
    }
    // A list left without a choice holds the kits it listed, not one kit's
    // contents: nothing is then taken, as for a code that finds no kit.
    if (!HoldsKitContents(m_kit))
        m_kit.Close();
    ShowKit();
}

void TSetPieceDialog::ShowKit()
{
    // With KeepEdits an empty result leaves the typed code in place; with ClearEdits the method
    // goes on and writes the empty set's texts into both edits.
    if (m_kit.IsEmpty() && m_onEmpty == TEmptyResult::KeepEdits)
        return;
    edtBm->setText(m_kit.Text(QStringLiteral("f_tcbm")));
    edtMc->setText(m_kit.Text(QStringLiteral("f_tcmc")));
}

void TSetPieceDialog::EdtNumberChange(const QString &text)
{
    bool ok = false;
    const double quantity = text.trimmed().toDouble(&ok);
    if (ok && std::isfinite(quantity))
        m_quantity = quantity;
}

bool TSetPieceDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusIn) {
        // Entering an edit puts the caret behind its text.
        auto *edit = static_cast<QLineEdit *>(watched);
        // Queued, because the edit still handles this focus event after the filter returns, and on
        // Tab it then selects its whole text, which would undo a change made now.
        QMetaObject::invokeMethod(
            edit, [edit] { edit->deselect(); edit->end(false); }, Qt::QueuedConnection);
        return false;
    }
    if (event->type() != QEvent::KeyPress)
        return false;
    const int key = static_cast<QKeyEvent *>(event)->key();
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    if (watched == edtBm) {
        if (enter) {
            GuardSlot([this] { spnbmClick(); });
            return true;
        }
        // Down passes over the name, as Up from the quantity does; the name is reached with Tab or
        // the mouse.
        if (key == Qt::Key_Down) {
            EdtNumber->setFocus();
            return true;
        }
    } else if (watched == edtMc) {
        if (enter || key == Qt::Key_Down) {
            EdtNumber->setFocus();
            return true;
        }
        if (key == Qt::Key_Up) {
            edtBm->setFocus();
            return true;
        }
    } else if (watched == EdtNumber) {
        if (enter) {
            accept();
            return true;
        }
        if (key == Qt::Key_Up) {
            edtBm->setFocus();
            return true;
        }
    }
    return false;
}

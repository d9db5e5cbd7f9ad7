/*
 * Lets the user pick store rooms by moving them from a list of candidates to a list of chosen
 * ones. The lists hold only text, a code, two spaces and a name, so Accept cuts the code out again
 * and reads each room afresh from the database. The result goes through a reference into the
 * caller's own records, which must outlive the dialog and stay unchanged until Accept.
 */
#include "frm_CsSetup.h"

#include "fun_Prompt.h"

#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

TfrmCsSetup::TfrmCsSetup(const QString &ownCode, TLsdRecords &partners, QWidget *owner)
    : QDialog(owner), partners_(partners)
{
    setObjectName(QStringLiteral("frmCsSetup"));
    setWindowTitle(QStringLiteral("连锁店选择"));
    auto *grid = new QGridLayout(this);
    lstLeft = new QListWidget(this);
    lstRight = new QListWidget(this);
    for (QListWidget *l : {lstLeft, lstRight})
        l->setSelectionMode(QAbstractItemView::ExtendedSelection);
    GuardSlot([&] {
        for (const TLsdRecord &p : LoadPartners(ownCode))
            lstLeft->addItem(p.code + QStringLiteral("  ") + p.name);
    });
    auto *buttons = new QVBoxLayout;
    const std::pair<const char *, std::function<void()>> moves[] = {
        {">", [this] { MoveSelected(true); }},
        {"<", [this] { MoveSelected(false); }},
        {">>", [this] { MoveAll(true); }},
        {"<<", [this] { MoveAll(false); }}};
    for (const auto &[text, run] : moves) {
        auto *b = new QPushButton(QString::fromLatin1(text), this);
        connect(b, &QPushButton::clicked, this, run);
        buttons->addWidget(b);
    }
    grid->addWidget(lstLeft, 0, 0);
    grid->addLayout(buttons, 0, 1);
    grid->addWidget(lstRight, 0, 2);
    grid->addWidget(new QLabel(QStringLiteral("注：左为待选,右为已选"), this), 1, 0, 1, 3);
    auto *ok = new QPushButton(QStringLiteral("确 定"), this);
    auto *cancel = new QPushButton(QStringLiteral("取 消"), this);
    auto *row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(ok);
    row->addWidget(cancel);
    grid->addLayout(row, 2, 0, 1, 3);
    connect(ok, &QPushButton::clicked, this, &TfrmCsSetup::Accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmCsSetup::MoveSelected(bool toRight)
{
    QListWidget *from = toRight ? lstLeft : lstRight;
    QListWidget *to = toRight ? lstRight : lstLeft;
    // selectedItems returns a list of its own, so deleting items inside the loop does not disturb
    // it.
    for (QListWidgetItem *item : from->selectedItems()) {
        // Entries stay on the left when they are moved right, so a second move must not add them
        // twice. Moving back therefore only deletes on the right.
        if (to->findItems(item->text(), Qt::MatchExactly).isEmpty())
            to->addItem(item->text());
        if (!toRight)
            delete item;
    }
}

void TfrmCsSetup::MoveAll(bool toRight)
{
    QListWidget *from = toRight ? lstLeft : lstRight;
    from->selectAll();
    MoveSelected(toRight);
}

void TfrmCsSetup::Accept()
{
    if (lstRight->count() > 0) {
        GuardSlot([&] {
            TLsdRecords chosen;
            for (int i = 0; i < lstRight->count(); ++i) {
                TLsdRecord p;
                // "017  North" gives 017. A room that has since left the table is dropped without
                // a message.
                if (FindPartner(lstRight->item(i)->text().section(QStringLiteral("  "), 0, 0), p))
                    chosen.push_back(p);
            }
            // Assigned only after every lookup, so an error on the way leaves the caller's list
            // whole.
            partners_ = chosen;
        });
    }
    accept();
}

/*
 * Shows the rows of one help kind as a flat list and keeps the one the operator confirms. The
 * constructor builds the widgets and runs the query, so a database error leaves it before any
 * dialog can be shown. A double click on a row takes the same path as the confirm button, which
 * stores the result and accepts. The cancel button rejects and leaves the result empty.
 */
#include "frm_ListHelpUnit.h"

#include "fun_HelpData.h"
#include "fun_Prompt.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

TfrmListHelp::TfrmListHelp(QWidget *owner, const QString &filter, int kind)
    : QDialog(owner), m_kind(kind), m_filter(filter)
{
    setWindowTitle(QStringLiteral("帮助"));
    resize(225, 307);
    lv = new QTreeWidget(this);
    lv->setObjectName(QStringLiteral("lv"));
    lv->setRootIsDecorated(false);
    lv->setAllColumnsShowFocus(true);
    lv->setSelectionBehavior(QAbstractItemView::SelectRows);
    lv->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lv->header()->setStretchLastSection(false);
    lv->setHeaderLabels(HelpListTitles(kind));
    btnOK = new QPushButton(QStringLiteral("选取"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnCancel = new QPushButton(QStringLiteral("放弃"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(lv);
    layout->addLayout(buttons);

    connect(btnOK, &QPushButton::clicked, this, &TfrmListHelp::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(lv, &QTreeWidget::itemDoubleClicked, this, &TfrmListHelp::btnOKClick);

    const QList<THelpEntry> rows = HelpListRows(kind, filter);
    lv->setColumnWidth(0, 80);
    // Room for the scroll bar once the rows do not fit.
    lv->setColumnWidth(1, rows.size() > 18 ? 113 : 129);
    // A position has no name to show, so its row fills the first column alone.
    for (const THelpEntry &e : rows)
        new QTreeWidgetItem(lv, kind == hkPosition ? QStringList{e.code}
                                                   : QStringList{e.code, e.name});
}

void TfrmListHelp::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (lv->topLevelItemCount() > 0) {
        lv->setFocus();
        // Making the first row current also selects it, so btnOKClick finds a selection even if
        // the operator never clicks a row.
        lv->setCurrentItem(lv->topLevelItem(0));
    }
}

void TfrmListHelp::btnOKClick()
{
    const QList<QTreeWidgetItem *> selected = lv->selectedItems();
    if (selected.isEmpty()) {
        Prompt::Message(HelpListEmptyMessage(m_kind), QStringLiteral("提示"), Prompt::Icon::Warning);
        // The dialog stays open here, so the operator can pick a row and confirm again.
        return;
    }
    const QTreeWidgetItem *item = selected.first();
    // Code "01" with name "Main" gives "01 Main"; a position gives its bare code.
    m_result = m_kind == hkPosition ? item->text(0) : item->text(0) + u' ' + item->text(1);
    accept();
}

/*
 * Turns the search conditions into a statement, lists the rows it returns and takes the chosen
 * material back to a code-tree window. Search leaves the statement and its parameters in two
 * globals, which the constructor of the result list reads, so they must be set before the list is
 * created. Locate then reads g_iLocateTarget to pick the window and leaves the chosen code and
 * level in globals as well. Database errors in either dialog end in a message box.
 */
#include "frm_GoodsSearch.h"

#include "fun_ArchivesShareFunction.h"
#include "fun_GoodsSearch.h"
#include "fun_Prompt.h"
#include "fun_SQLPublic.h"
#include "gui_CodeTreeArchive.h"
#include "var_GlobeUnit.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

TfrmGoodsSearch::TfrmGoodsSearch(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TfrmGoodsSearch"));
    setWindowTitle(QStringLiteral("商品查询"));
    auto *box = new QGroupBox(QStringLiteral("查询条件"), this);
    auto *grid = new QGridLayout(box);
    auto add = [&](const QString &caption, const char *name) {
        auto *check = new QCheckBox(caption, box);
        auto *edit = new QLineEdit(box);
        edit->setObjectName(QLatin1String(name));
        // checks has not grown yet, so its size is the row of the new pair: 0 for the name, 5 for
        // the model and size.
        grid->addWidget(check, int(checks.size()), 0);
        grid->addWidget(edit, int(checks.size()), 1);
        checks << check;
        return edit;
    };
    EdtSpmc = add(QStringLiteral("货物名称 "), "EdtSpmc");
    edtSpbm = add(QStringLiteral("货物编码  "), "edtSpbm");
    edtSphh = add(QStringLiteral("货物货号"), "edtSphh");
    edtsptm = add(QStringLiteral("货物条码"), "edtsptm");
    edtGysbm = add(QStringLiteral("货物产地"), "edtGysbm");
    edtGysmc = add(QStringLiteral("规格型号"), "edtGysmc");
    BitBtn1 = new QPushButton(QStringLiteral("确定"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn2 = new QPushButton(QStringLiteral("退出"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(box);
    layout->addLayout(buttons);
    connect(BitBtn1, &QPushButton::clicked, this, &TfrmGoodsSearch::Search);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmGoodsSearch::Search()
{
    const QStringList columns{QStringLiteral("f_clmc"), QStringLiteral("f_clbm"),
                              QStringLiteral("f_clhh"), QStringLiteral("f_cltm"),
                              QStringLiteral("f_clcd"), QStringLiteral("f_ggxh")};
    // columns, checks and edits are matched by index, so all three must keep the order in which
    // the constructor adds the fields.
    const QList<QLineEdit *> edits{EdtSpmc, edtSpbm, edtSphh, edtsptm, edtGysbm, edtGysmc};
    QList<TGoodsCondition> conditions;
    for (int i = 0; i < columns.size(); ++i)
        conditions.append({columns.at(i), checks.at(i)->isChecked(), edits.at(i)->text()});
    QString sql;
    QVariantList params;
    try {
        // A false result opens no list, yet the dialog still closes through accept() below.
        if (BuildGoodsSearch(g_sCurPeriod, conditions, sql, params)) {
            g_sGoodsSearchSQL = sql;
            g_vGoodsSearchParams = params;
            // Made without a parent, the list outlives this dialog, and the close attribute then
            // frees it.
            auto *result = new TfrmGoodsSearchResult;
            result->setAttribute(Qt::WA_DeleteOnClose);
            result->show();
        }
    } catch (const EDatabaseError &e) {
        Prompt::Message(e.Text(), QStringLiteral("错误"), Prompt::Icon::Error);
    }
    accept();
}

TfrmGoodsSearchResult::TfrmGoodsSearchResult(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TfrmGoodsSearchResult"));
    setWindowTitle(QStringLiteral("商品查询结果"));
    auto *box = new QGroupBox(QStringLiteral("商品查询结果"), this);
    grid = new QTableWidget(0, 5, box);
    grid->setObjectName(QStringLiteral("grid"));
    grid->setHorizontalHeaderLabels({QStringLiteral("材料编码"), QStringLiteral("材料名称"),
                                     QStringLiteral("商品型号"), QStringLiteral("材料货号"),
                                     QStringLiteral("材料条码")});
    const int widths[] = {85, 133, 105, 92, 80};
    for (int i = 0; i < 5; ++i)
        grid->setColumnWidth(i, widths[i]);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->verticalHeader()->hide();
    // Tab leaves the list for its buttons: the keys finish a search as the
    // mouse does.
    grid->setTabKeyNavigation(false);
    grid->installEventFilter(this);
    auto *boxLayout = new QVBoxLayout(box);
    boxLayout->addWidget(grid);
    BitBtn1 = new QPushButton(QStringLiteral("定位"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn2 = new QPushButton(QStringLiteral("退出"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(box);
    layout->addLayout(buttons);
    resize(560, 360);
    connect(BitBtn1, &QPushButton::clicked, this, &TfrmGoodsSearchResult::Locate);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::close);

    try {
        // Runs once, here; the grid holds a copy, so a later search that changes the globals
        // leaves an open list as it is.
        QSqlQuery q = ExecSql(g_sGoodsSearchSQL, g_vGoodsSearchParams);
        // Columns of the statement: f_clbm, f_clhh, f_clmc, f_ggxh, f_cltm, f_clcd, f_jb.
        while (q.next()) {
            const int row = grid->rowCount();
            grid->insertRow(row);
            // Grid column c shows statement column from[c]: for c = 1 that is column 2, f_clmc.
            // The origin, column 5, is not shown.
            const int from[] = {0, 2, 3, 1, 4};
            for (int c = 0; c < 5; ++c)
                grid->setItem(row, c, new QTableWidgetItem(q.value(from[c]).toString()));
            // The level travels hidden on the code cell, because Locate needs it and no column
            // shows it.
            grid->item(row, 0)->setData(Qt::UserRole, q.value(6).toInt());
        }
    } catch (const EDatabaseError &e) {
        Prompt::Message(e.Text(), QStringLiteral("错误"), Prompt::Icon::Error);
    }
    // Locate works from the current row, so the first match is made current at once.
    if (grid->rowCount() > 0)
        grid->selectRow(0);
}

bool TfrmGoodsSearchResult::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == grid && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // Enter on the number pad carries KeypadModifier, so that one is masked out; with Ctrl,
        // Shift or Alt held the key is passed on.
        const int k = key->key();
        if ((k == Qt::Key_Return || k == Qt::Key_Enter || k == Qt::Key_Space)
            && !(key->modifiers() & ~Qt::KeypadModifier)) {
            Locate();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmGoodsSearchResult::Locate()
{
    const int row = grid->currentRow();
    if (row < 0 || row >= grid->rowCount()) // no row: nothing to walk to
        return;
    g_sLocateCode = grid->item(row, 0)->text();
    g_iLocateLevel = grid->item(row, 0)->data(Qt::UserRole).toInt();
    // Another target number, or a window that is gone, gives null; qobject_cast passes null
    // through, and only the code and level globals are then updated.
    QObject *target = g_iLocateTarget == 1   ? g_frmLocateArchive.data()
                      : g_iLocateTarget == 2 ? g_frmLocateBrowser.data()
                                             : nullptr;
    if (auto *window = qobject_cast<TCodeTreeArchive *>(target))
        window->LocateCode(g_sLocateCode, g_iLocateLevel);
    // Closes even when no window was reached; a list opened by Search is deleted with it.
    close();
}

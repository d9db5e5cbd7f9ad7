/*
 * Shows the stock ledger of one goods item, or of the whole goods tree, over a range of periods.
 * The condition dialog turns its tree selection, periods, store room and position into a
 * TLedgerChoice; the lookup dialog only helps it find nodes in the tree. The window builds a
 * statement from that choice, runs it through TRunPanel, and in Finished turns the rows into
 * m_ledger, from which the grid, its column widths and the bill drill-down work. m_choice belongs
 * to the run in progress or the ledger shown, m_previousChoice brings it back on cancel, and
 * m_asked is what the next search offers.
 */
#include "gui_StatLedger.h"

#include "cls_DataSet.h"
#include "cls_QueryRunner.h"
#include "fun_Prompt.h"
#include "fun_Public.h"
#include "fun_Rights.h"
#include "fun_SQLPublic.h"
#include "fun_SearchPublic.h"
#include "fun_SqlMatch.h"
#include "fun_StatCommon.h"
#include "gui_CallBillQueryForm.h"
#include "gui_DialogRunner.h"
#include "gui_Laydex.h"
#include "gui_Launcher.h"
#include "gui_RunPanel.h"
#include "gui_SearchPublic.h"
#include "gui_TitleGrids.h"
#include "var_GlobeUnit.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Text of the tree's root node. Choice compares the selected text with it to tell the whole tree
// from a single item, so the node and the comparison must use the same constant.
const QString kRootText = QStringLiteral("所有货物");

void LedgerInfo(const QString &text)
{
    Prompt::Message(text, QStringLiteral("提示"), Prompt::Icon::Information);
}

QPushButton *Button(QWidget *parent, const char *name, const char *text)
{
    auto *b = new QPushButton(QString::fromUtf8(text), parent);
    b->setObjectName(QLatin1String(name));
    return b;
}

// "确定" (running onOk) and "取消" at the right of a row.
QHBoxLayout *OkCancelRow(QDialog *dialog, std::function<void()> onOk)
{
    QPushButton *ok = Button(dialog, "btnOk", "确定");
    QPushButton *cancel = Button(dialog, "btnCancel", "取消");
    // onOk is copied into the connection because the parameter is gone once this function returns,
    // long before the click.
    QObject::connect(ok, &QPushButton::clicked, dialog, [onOk] { GuardSlot(onOk); });
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    return buttons;
}

// Tells whether goods exist at exactly the given level with a code starting with code. For "01"
// and level 2 it counts the rows with f_jb 2 whose f_clbm begins with "01".
bool HasChildLevel(const QString &code, int level)
{
    return SelectValue(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE f_jb = ? AND %2")
                           .arg(CurTable(QStringLiteral("clda")), LikeCI(QStringLiteral("f_clbm"))),
                       {level, LikePrefix(code)})
               .toInt() > 0;
}

} // namespace

// ---------------------------------------------------------------------------

TfrmGoodsLookup::TfrmGoodsLookup(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("TfrmGoodsLookup"));
    setWindowTitle(QStringLiteral("货物搜索"));
    auto *group = new QGroupBox(QStringLiteral("条件"), this);
    auto *g = new QGridLayout(group);
    // c and e are references to the dialog's members, so each call creates the widgets and also
    // stores them where FindCodes reads them.
    auto row = [&](int r, const char *check, const char *caption, const char *edit, QCheckBox *&c,
                   QLineEdit *&e) {
        c = new QCheckBox(QString::fromUtf8(caption), group);
        c->setObjectName(QLatin1String(check));
        e = new QLineEdit(group);
        e->setObjectName(QLatin1String(edit));
        g->addWidget(c, r, 0);
        g->addWidget(e, r, 1);
    };
    row(0, "chbGoodsNo", "货物编码", "edtGoodsNo", chbGoodsNo, edtGoodsNo);
    row(1, "chbGoodsName", "货物名称", "edtGoodsName", chbGoodsName, edtGoodsName);
    row(2, "chbGoodsHh", "货物货号", "edtGoodshh", chbGoodsHh, edtGoodshh);
    row(3, "chbGoodsTipNo", "货物条码", "edtGoodsTipNo", chbGoodsTipNo, edtGoodsTipNo);
    // OK accepts without a check; a lookup with nothing filled in is dealt with in FindCodes.
    QHBoxLayout *buttons = OkCancelRow(this, [this] { accept(); });
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

// Returns the codes, in code order, of the goods that match the conditions entered. A condition
// counts only when its box is checked and its text is not empty.
QStringList TfrmGoodsLookup::FindCodes() const
{
    TStatFilter f;
    const std::pair<QCheckBox *, QLineEdit *> boxes[] = {
        {chbGoodsNo, edtGoodsNo}, {chbGoodsName, edtGoodsName}, {chbGoodsHh, edtGoodshh},
        {chbGoodsTipNo, edtGoodsTipNo}};
    // Runs parallel to boxes: entry i is the column searched with the text of pair i, so both
    // arrays must keep the same order and length.
    const char *columns[] = {"f_clbm", "f_clmc", "f_clhh", "f_cltm"};
    for (int i = 0; i < 4; ++i)
        if (boxes[i].first->isChecked() && !boxes[i].second->text().isEmpty())
            f.Add(LikeCI(QLatin1String(columns[i])), {LikeContains(boxes[i].second->text())});
    // With no condition the statement would return the entire goods table, so an empty list goes
    // back instead and the caller treats it as nothing found.
    if (f.IsEmpty())
        return {};
    TDataSet ds;
    // The condition text is appended to 1 = 1, while the searched texts travel as bound
    // parameters. Both placeholders are filled in one arg call, so a percent sign in the inserted
    // condition is not taken for another placeholder.
    ds.Open(QStringLiteral("SELECT f_clbm FROM %1 WHERE 1 = 1%2 ORDER BY f_clbm")
                .arg(CurTable(QStringLiteral("clda")), f.Sql()),
            f.Params());
    QStringList codes;
    for (ds.First(); !ds.Eof(); ds.Next())
        codes << ds.Text(QStringLiteral("f_clbm"));
    return codes;
}

// ---------------------------------------------------------------------------

TfrmGoodsDetailAccountCondition::TfrmGoodsDetailAccountCondition(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("TfrmGoodsDetailAccountCondition"));
    setWindowTitle(QStringLiteral("货物库存明细帐查询条件"));
    auto spin = [this](const char *name, int max) {
        auto *s = new QSpinBox(this);
        s->setObjectName(QLatin1String(name));
        s->setRange(0, max);
        return s;
    };
    // Period numbers run to 99: a period is no month.
    sedtBeginYear = spin("sedtBeginYear", 2099);
    sedtBeginMonth = spin("sedtBeginMonth", 99);
    sedtEndYear = spin("sedtEndYear", 2099);
    sedtEndMonth = spin("sedtEndMonth", 99);
    auto edit = [this](const char *name) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QLatin1String(name));
        return e;
    };
    edtCkbm = edit("edtCkbm");
    edtCkmc = edit("edtCkmc");
    edtCwbm = edit("edtCwbm");
    auto *btnAssnDepart = new QToolButton(this);
    btnAssnDepart->setObjectName(QStringLiteral("btnAssnDepart"));
    btnAssnDepart->setText(QStringLiteral("..."));
    auto *speedButton1 = new QToolButton(this);
    speedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    speedButton1->setText(QStringLiteral("..."));
    connect(btnAssnDepart, &QToolButton::clicked, this, [this] {
        GuardSlot([this] {
            // The picker returns code and name in one text separated by a blank: "01 Main" puts
            // "01" in the code edit and "Main" in the name edit.
            const QString r = PickStoreRoom(edtCkbm->text());
            edtCkbm->setText(GetStrField(r, u' ', 1));
            edtCkmc->setText(GetStrField(r, u' ', 2));
        });
    });
    connect(speedButton1, &QToolButton::clicked, this, [this] {
        GuardSlot([this] {
            // The position is picked within the store room typed above, so the store room should
            // be chosen first.
            edtCwbm->setText(PickPosition(edtCwbm->text(), edtCkbm->text()));
            edtCwbm->setFocus();
        });
    });

    auto *g = new QGridLayout;
    auto periodRow = [&](int r, const char *label, QSpinBox *year, QSpinBox *number) {
        auto *h = new QHBoxLayout;
        h->addWidget(year);
        h->addWidget(new QLabel(QStringLiteral("年"), this));
        h->addWidget(number);
        h->addWidget(new QLabel(QStringLiteral("期"), this));
        g->addWidget(new QLabel(QString::fromUtf8(label), this), r, 0);
        g->addLayout(h, r, 1, 1, 2);
    };
    periodRow(0, "开 始 期：", sedtBeginYear, sedtBeginMonth);
    periodRow(1, "结 束 期：", sedtEndYear, sedtEndMonth);
    g->addWidget(new QLabel(QStringLiteral("仓库编码："), this), 2, 0);
    g->addWidget(edtCkbm, 2, 1);
    g->addWidget(btnAssnDepart, 2, 2);
    g->addWidget(new QLabel(QStringLiteral("仓库名称："), this), 3, 0);
    g->addWidget(edtCkmc, 3, 1);
    g->addWidget(new QLabel(QStringLiteral("仓位编码："), this), 4, 0);
    g->addWidget(edtCwbm, 4, 1);
    g->addWidget(speedButton1, 4, 2);

    auto *goods = new QGroupBox(QStringLiteral("货物列表"), this);
    goods->setObjectName(QStringLiteral("gpbGoods"));
    tnt = new QTreeWidget(goods);
    tnt->setObjectName(QStringLiteral("tnt"));
    tnt->setHeaderHidden(true);
    tnt->setMinimumHeight(220);
    auto *gl = new QVBoxLayout(goods);
    gl->addWidget(tnt);
    auto *searchRow = new QHBoxLayout;
    QPushButton *lookup = Button(this, "btnLookup", "定位");
    QPushButton *previous = Button(this, "btnPrevious", "向前");
    QPushButton *next = Button(this, "btnNext", "向后");
    searchRow->addWidget(lookup);
    searchRow->addWidget(previous);
    searchRow->addWidget(next);
    gl->addLayout(searchRow);
    connect(lookup, &QPushButton::clicked, this, [this] { GuardSlot([this] { btnLookupClick(); }); });
    connect(previous, &QPushButton::clicked, this, [this] { GuardSlot([this] { btnPreviousClick(); }); });
    connect(next, &QPushButton::clicked, this, [this] { GuardSlot([this] { btnNextClick(); }); });
    // Opening a node and clicking it both load its children. The second of the two finds the
    // placeholder gone and does nothing.
    connect(tnt, &QTreeWidget::itemExpanded, this,
            [this](QTreeWidgetItem *n) { GuardSlot([&] { LoadGoodsChildren(n); }); });
    connect(tnt, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem *n) { GuardSlot([&] { LoadGoodsChildren(n); }); });

    QHBoxLayout *buttons = OkCancelRow(this, [this] { btnOkClick(); });
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(g);
    layout->addWidget(goods, 1);
    layout->addLayout(buttons);

    // The queries run after the widgets and connections are in place, under GuardSlot. With no
    // period on file the block returns before the tree is filled, so there is no current item and
    // btnOkClick refuses.
    GuardSlot([this] {
        TDataSet periods;
        periods.Open(QStringLiteral("SELECT f_jzq FROM tbxtjzq ORDER BY f_jzq"));
        if (periods.IsEmpty())
            return;
        // The rows are sorted ascending, so the first and last ones are the bounds btnOkClick
        // tests the entered range against.
        m_firstPeriod = periods.Row(0).value(0).toString();
        m_lastPeriod = periods.Row(periods.RecordCount() - 1).value(0).toString();
        // A period is a year of four digits and a number of two: 202403 gives 2024 and 3. Both
        // ends start at the current period.
        const int year = g_sCurPeriod.left(4).toInt(), number = g_sCurPeriod.mid(4, 2).toInt();
        sedtBeginYear->setValue(year);
        sedtEndYear->setValue(year);
        sedtBeginMonth->setValue(number);
        sedtEndMonth->setValue(number);

        auto *root = new QTreeWidgetItem(tnt, {kRootText});
        TDataSet top;
        top.Open(QStringLiteral("SELECT f_clbm, f_clmc FROM %1 WHERE f_jb = 1 ORDER BY f_clbm")
                     .arg(CurTable(QStringLiteral("clda"))));
        // Only level 1 is read here; deeper levels come from LoadGoodsChildren when a node is
        // opened, which keeps a large goods table from being read at once.
        for (top.First(); !top.Eof(); top.Next())
            AddGoodsNode(root, top.Text(QStringLiteral("f_clbm")), top.Text(QStringLiteral("f_clmc")), 1);
        // This also triggers the load on expansion, which returns at once for the root because it
        // has no parent.
        root->setExpanded(true);
        tnt->setCurrentItem(root);
        // Presets the code of the store room the operator is bound to; the name edit stays empty
        // until the picker fills it.
        edtCkbm->setText(g_sOperatorStore);
    });
}

void TfrmGoodsDetailAccountCondition::AddGoodsNode(QTreeWidgetItem *parent, const QString &code,
                                                   const QString &name, int level)
{
    // Code and name share the node's text. LoadGoodsChildren and Choice cut the code back out at
    // the first blank, so the order and the separator must stay as they are.
    auto *node = new QTreeWidgetItem(parent, {code + u' ' + name});
    // An empty child stands for the level below until the node is opened.
    if (HasChildLevel(code, level + 1))
        new QTreeWidgetItem(node, {QString()});
}

// Replaces a node's empty placeholder with the goods one level below it.
void TfrmGoodsDetailAccountCondition::LoadGoodsChildren(QTreeWidgetItem *node)
{
    // Leaves out the root, nodes without children, and nodes whose first child has a text, which
    // means that they are already loaded. Without the last test each click would add the children
    // again.
    if (!node || !node->parent() || node->childCount() == 0 || !node->child(0)->text(0).isEmpty())
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    delete node->takeChild(0);
    const QString code = node->text(0).section(u' ', 0, 0);
    // The level is read from the goods table since the node does not hold it. A code no longer
    // there gives an invalid value, and the node is left without children.
    const QVariant level = SelectValue(
        QStringLiteral("SELECT f_jb FROM %1 WHERE f_clbm = ?").arg(CurTable(QStringLiteral("clda"))), {code});
    if (level.isValid()) {
        TDataSet ds;
        // The prefix alone would also bring the deeper levels: for "01" at level 1, "0102" at
        // level 2 is taken and "010203" at level 3 waits until "0102" is opened.
        ds.Open(QStringLiteral("SELECT f_clbm, f_clmc FROM %1 WHERE f_jb = ? AND %2 ORDER BY f_clbm")
                    .arg(CurTable(QStringLiteral("clda")), LikeCI(QStringLiteral("f_clbm"))),
                {level.toInt() + 1, LikePrefix(code)});
        for (ds.First(); !ds.Eof(); ds.Next())
            AddGoodsNode(node, ds.Text(QStringLiteral("f_clbm")), ds.Text(QStringLiteral("f_clmc")),
                         level.toInt() + 1);
    }
    QApplication::restoreOverrideCursor();
}

// Looks goods up and selects the first one found. A cancelled or fruitless lookup leaves the hits
// of the one before, so stepping through those still works.
void TfrmGoodsDetailAccountCondition::btnLookupClick()
{
    TfrmGoodsLookup lookup(this);
    if (ExecDialog(&lookup) != QDialog::Accepted)
        return;
    const QStringList found = lookup.FindCodes();
    if (found.isEmpty())
        return;
    m_found = found;
    m_foundIndex = 0;
    SelectTreeNode(tnt, m_found.first());
}

// Steps back through the hits and stops at the first one; there is no wrapping round.
void TfrmGoodsDetailAccountCondition::btnPreviousClick()
{
    if (m_foundIndex > 0)
        SelectTreeNode(tnt, m_found.at(--m_foundIndex));
}

// Steps forward and stops at the last hit: with three hits the index goes 0, 1, 2 and stays there.
// The test for a negative index covers the time before any lookup.
void TfrmGoodsDetailAccountCondition::btnNextClick()
{
    if (m_foundIndex >= 0 && m_foundIndex + 1 < m_found.size())
        SelectTreeNode(tnt, m_found.at(++m_foundIndex));
}

// Year 2024 and number 3 give "202403". The padding to six characters matters, because periods are
// compared as text here and in SQL: unpadded, "20243" would sort after "202412".
QString TfrmGoodsDetailAccountCondition::BeginPeriod() const
{
    return PadZero(4, QString::number(sedtBeginYear->value())) +
           PadZero(2, QString::number(sedtBeginMonth->value()));
}

QString TfrmGoodsDetailAccountCondition::EndPeriod() const
{
    return PadZero(4, QString::number(sedtEndYear->value())) +
           PadZero(2, QString::number(sedtEndMonth->value()));
}

// Accepts only a selected node, a range within the periods on file, a start not after the end, and
// a store room within the operator's scope, in this order. The first failure is shown and leaves
// the dialog open.
void TfrmGoodsDetailAccountCondition::btnOkClick()
{
    if (!tnt->currentItem()) {
        LedgerInfo(QStringLiteral("必须选定一种商品"));
        return;
    }
    const QString begin = BeginPeriod(), end = EndPeriod();
    // Only the outer bounds are tested. A number with no period of its own, such as 202313 between
    // 202301 and 202412, passes, and Choice then lists just the periods on file within the range.
    if (m_firstPeriod.isEmpty() || begin < m_firstPeriod || end > m_lastPeriod) {
        LedgerInfo(QStringLiteral("超出期的范围"));
        return;
    }
    if (begin > end) {
        LedgerInfo(QStringLiteral("开始期不能大于结束期"));
        return;
    }
    // An empty store room code is passed as not chosen, so the scope check decides whether the
    // operator may ask without one.
    if (!CheckStoreScope(!edtCkbm->text().isEmpty(), edtCkbm->text())) {
        LedgerInfo(kStoreScopeMessage);
        edtCkbm->setFocus();
        return;
    }
    accept();
}

// Collects the criteria of a run from the widgets and reads the list of periods from the database,
// so a call can fail; the callers here make it inside GuardSlot.
TLedgerChoice TfrmGoodsDetailAccountCondition::Choice() const
{
    TLedgerChoice c;
    const QString text = tnt->currentItem() ? tnt->currentItem()->text(0) : kRootText;
    // "0101 Bolt M8" gives code "0101" and name "Bolt M8", since the name is everything after the
    // first blank. With the root selected the code stays empty and the root's text serves as the
    // name.
    if (text != kRootText) {
        c.criteria.goodsCode = text.section(u' ', 0, 0);
        c.goodsName = text.section(u' ', 1);
    } else {
        c.goodsName = text;
    }
    c.criteria.storeCode = edtCkbm->text();
    c.storeName = edtCkmc->text();
    c.criteria.position = edtCwbm->text();
    TDataSet ds;
    ds.Open(QStringLiteral("SELECT f_jzq FROM tbxtjzq WHERE f_jzq >= ? AND f_jzq <= ? ORDER BY f_jzq"),
            {BeginPeriod(), EndPeriod()});
    // The periods come from the table and are not counted up, as a year may have more or fewer
    // than twelve. For 202311 to 202402 only the ones on file between those two are listed.
    for (ds.First(); !ds.Eof(); ds.Next())
        c.criteria.periods << ds.Text(QStringLiteral("f_jzq"));
    return c;
}

void TfrmGoodsDetailAccountCondition::SetChoice(const TLedgerChoice &choice)
{
    const QStringList &p = choice.criteria.periods;
    // A choice without periods, as before the first run, leaves the spin boxes at the current
    // period set by the constructor. Otherwise the first and last listed periods give the two
    // ends, which relies on their ascending order.
    if (!p.isEmpty()) {
        sedtBeginYear->setValue(p.first().left(4).toInt());
        sedtBeginMonth->setValue(p.first().mid(4, 2).toInt());
        sedtEndYear->setValue(p.last().left(4).toInt());
        sedtEndMonth->setValue(p.last().mid(4, 2).toInt());
    }
    edtCkbm->setText(choice.criteria.storeCode);
    edtCkmc->setText(choice.storeName);
    edtCwbm->setText(choice.criteria.position);
}

// ---------------------------------------------------------------------------

TfrmGoodsDetailAccount::TfrmGoodsDetailAccount(QDialog *criteria, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("TfrmGoodsDetailAccount"));
    setWindowTitle(QStringLiteral("货物库存明细帐"));
    auto *bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("tlbKcspmxz"));
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // Makes one action, shows it on the tool bar and runs its function under GuardSlot. An empty
    // keys text means no shortcut.
    auto command = [this, bar](const char *name, const char *text, const char *keys,
                               std::function<void()> run) {
        auto *a = new QAction(QString::fromUtf8(text), this);
        a->setObjectName(QLatin1String(name));
        if (*keys)
            a->setShortcut(QKeySequence(QLatin1String(keys)));
        // The shortcut works only while the keyboard is within this window, so several open
        // windows can use the same keys without a clash.
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        connect(a, &QAction::triggered, this, [run] { GuardSlot(run); });
        bar->addAction(a);
        // The action must belong to the window as well as the bar: with this shortcut context, one
        // added to the bar alone would not react while the grid has the keyboard.
        addAction(a);
    };
    command("btnSearch", "查询", "Ctrl+Q", [this] { btnSearchClick(); });
    bar->addSeparator();
    command("btnPreview", "预览", "Ctrl+W", [this] { btnPreviewClick(); });
    command("btnPrint", "打印", "Ctrl+P", [this] { btnPrintClick(); });
    bar->addSeparator();
    command("btnExit", "退出", "", [this] { btnExitClick(); });

    auto *header = new QFrame(this);
    header->setFrameShape(QFrame::Panel);
    header->setFrameShadow(QFrame::Raised);
    auto *hl = new QHBoxLayout(header);
    hl->addWidget(new QLabel(QStringLiteral("货物库存明细帐 "), header));
    hl->addWidget(new QLabel(QStringLiteral("货物名称："), header));
    lblGoodsName = new QLabel(header);
    lblGoodsName->setObjectName(QStringLiteral("lblGoodsName"));
    hl->addWidget(lblGoodsName, 1);

    asg = new TTitleStringGrid(this);
    asg->setObjectName(QStringLiteral("asg"));
    // The part before the bar is the group heading and the part after it the column's own title.
    // The order fixes the column numbers FillLedgerGrid writes to: 4 to 6 increase, 7 to 9
    // decrease, 10 to 12 balance.
    const char *titles[] = {"年|月", "年|日", "单据号", "摘要", "增加|数量", "增加|单价", "增加|金额",
                            "减少|数量", "减少|单价", "减少|金额　", "结余|数量", "结余|单价", "结余|金额"};
    for (int i = 0; i < 13; ++i) {
        TColumn *c = asg->Columns().Add();
        c->Title()->SetCaption(QString::fromUtf8(titles[i]));
        if (i >= 4)
            c->SetAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
    asg->SetOptions(asg->Options() & ~TGridOptions(goEditing));
    // Row 0 holds the titles, so an empty ledger shows the titles and one blank row.
    asg->SetRowCount(2);
    connect(asg, &TTitleStringGrid::CellDblClick, this,
            [this](int, int row) { GuardSlot([&] { OpenLedgerBill(row); }); });

    // The grid is the panel's home widget: it takes no focus during a run and can get the keyboard
    // when the run ends. That is why it is created before the panel.
    m_run = new TRunPanel(QBoxLayout::LeftToRight, asg, this);
    btncancel = m_run->btncancel;
    connect(btncancel, &QPushButton::clicked, this, &TfrmGoodsDetailAccount::btncancelClick);
    connect(m_run, &TRunPanel::finished, this, &TfrmGoodsDetailAccount::Finished);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(bar);
    layout->addWidget(header);
    layout->addWidget(m_run);
    layout->addWidget(asg, 1);
    if (g_iMdiWidth > 0 && g_iMdiHeight > 0)
        resize(g_iMdiWidth, g_iMdiHeight);

    // The right code is kept in m_rightCode so that closeEvent can log the exit matching this
    // entry; when it is empty, neither is logged.
    GuardSlot([this] {
        m_rightCode = GetRightCode(windowTitle());
        if (!m_rightCode.isEmpty())
            LogModuleEnter(m_rightCode);
    });
    // Without a condition dialog the window opens empty and waits for a search. A statement that
    // is empty or cannot be built ends inside this constructor, so its statisticsDone comes before
    // a caller can connect to it.
    if (auto *dialog = qobject_cast<TfrmGoodsDetailAccountCondition *>(criteria)) {
        TLedgerChoice choice;
        if (GuardSlot([&] { choice = dialog->Choice(); }))
            RunStatistics(choice);
    }
}

// The statement runs off the GUI thread, as the other reports' do: the window
// stays responsive, and "取消" keeps the ledger shown and its criteria.
void TfrmGoodsDetailAccount::RunStatistics(const TLedgerChoice &choice)
{
    // Cancelling first puts m_choice back to the ledger shown. With ledger A shown, B running and
    // C asked for, m_previousChoice below becomes A; without this step it would become B, whose
    // rows never reached the grid.
    if (IsRunning())
        btncancelClick();
    // Stored before anything can fail, so the next search offers these criteria even after a
    // cancelled or failed run.
    m_asked = choice;
    m_previousChoice = m_choice;
    m_choice = choice;
    try {
        m_query = BuildLedgerSql(choice.criteria);
    } catch (const std::exception &e) {
        // A failure to build the statement takes the same way out as a failed run: grid cleared,
        // message shown, statisticsDone emitted.
        Finished(RunFailureText(e, QStringLiteral("statement")));
        return;
    }
    // An empty statement means there is nothing to run; Finished is called directly, without an
    // error, so the window still ends in a defined state and reports.
    if (m_query.query.sql.isEmpty()) {
        Finished(QString());
        return;
    }
    m_run->Start(m_query.query.sql, m_query.query.params);
}

bool TfrmGoodsDetailAccount::IsRunning() const
{
    return m_run->IsRunning();
}

// The grid and m_ledger change only in Finished, so a cancel has just m_choice to put back. The
// panel emits nothing on a cancel, hence the signal here. With no run going, nothing happens.
void TfrmGoodsDetailAccount::btncancelClick()
{
    if (!m_run->Cancel())
        return;
    m_choice = m_previousChoice;
    Q_EMIT statisticsDone();
}

// Ends a run, whether it came from the panel or directly from RunStatistics. The grid is filled
// before the message box opens, so what stands behind the box is already the new state, and
// statisticsDone follows once the box is closed.
void TfrmGoodsDetailAccount::Finished(const QString &error)
{
    // Taken on failure too, so the rows of a failed run do not stay in the runner.
    TResultTable rows = m_run->TakeResult();
    const bool ok = error.isEmpty();
    // A failed run shows nothing of a ledger: never a part of one.
    m_ledger = ok ? LedgerFromRows(m_query, rows) : TLedger();
    lblGoodsName->setText(m_choice.goodsName);
    FillLedgerGrid();
    if (!ok)
        LedgerInfo(RunFailureText(error, QStringLiteral("初始化数据失败")));
    else if (m_ledger.rows.isEmpty())
        LedgerInfo(QStringLiteral("没有符合条件的数据"));
    Q_EMIT statisticsDone();
}

// Writes m_ledger to the grid: titles with the year, one row per entry, then the total. An empty
// ledger leaves the cleared grid with its column widths untouched.
void TfrmGoodsDetailAccount::FillLedgerGrid()
{
    ClearTitleGrid(*asg);
    const QString year = m_ledger.year;
    // A year of 2024 gives a group heading of 2024年 over the month and day columns; an empty year
    // gives the plain heading back.
    asg->Columns().Items(0)->Title()->SetCaption(year + QStringLiteral("年|月"));
    asg->Columns().Items(1)->Title()->SetCaption(year + QStringLiteral("年|日"));
    if (m_ledger.rows.isEmpty())
        return;
    // Writes the figures of one row. An entry fills the increase or the decrease columns according
    // to its kind and leaves the others blank, the total fills both, and the balance is written in
    // each case. A kind in neither list shows a balance only.
    auto numbers = [this](int row, const TLedgerRow &r, bool total) {
        auto put = [&](int col, int kind, double v) { asg->SetCells(col, row, FormatByPrecision(kind, v)); };
        if (total || r.kind == lkIn || r.kind == lkGain || r.kind == lkMoveIn) {
            put(4, pkQuantity, r.incQty);
            // The unit price is worked out from the row's amount and quantity, so the three
            // columns of a group belong together.
            put(5, pkPrice, StatUnitCost(r.incAmount, r.incQty));
            put(6, pkAmount, r.incAmount);
        }
        if (total || r.kind == lkOut || r.kind == lkLoss || r.kind == lkMoveOut) {
            put(7, pkQuantity, r.decQty);
            // One format down the column, the total's as every row's.
            put(8, pkPrice, StatUnitCost(r.decAmount, r.decQty));
            put(9, pkAmount, r.decAmount);
        }
        put(10, pkQuantity, r.balanceQty);
        put(11, pkPrice, StatUnitCost(r.balanceAmount, r.balanceQty));
        put(12, pkAmount, r.balanceAmount);
    };
    // Two more than the entries, for the title row and the total: five entries make seven rows,
    // with the entries in 1 to 5 and the total in 6.
    asg->SetRowCount(int(m_ledger.rows.size()) + 2);
    int row = 1;
    for (const TLedgerRow &r : m_ledger.rows) {
        // The date is read by position as YYYYMMDD: 20240305 shows 03 and 05.
        asg->SetCells(0, row, r.date.mid(4, 2));
        asg->SetCells(1, row, r.date.mid(6, 2));
        asg->SetCells(2, row, r.billNo);
        asg->SetCells(3, row, r.summary);
        numbers(row, r, false);
        ++row;
    }
    // After the loop row is the one past the last entry, kept for the total. Its label stands in
    // the bill number column.
    asg->SetCells(2, row, m_ledger.total.summary);
    numbers(row, m_ledger.total, true);
    // The widths are measured from the cells, so this has to come after the last one is written.
    FitLedgerColumns();
}

// Every column as wide as its widest cell or title line: a period label or a
// summary with its remark is never cut.
void TfrmGoodsDetailAccount::FitLedgerColumns()
{
    const QFontMetrics fm(asg->font());
    const int pad = fm.horizontalAdvance(u'0');
    for (int col = 0; col < asg->ColCount(); ++col) {
        int width = 0;
        // Only the part after the bar is measured, as the group heading spreads over several
        // columns.
        if (const TColumn *c = asg->ColumnAt(col))
            width = fm.horizontalAdvance(c->Title()->Caption().section(u'|', -1));
        for (int row = 1; row < asg->RowCount(); ++row)
            width = std::max(width, fm.horizontalAdvance(asg->Cells(col, row)));
        // One digit's width is added at each side, and a column is at least half the default
        // width. With a widest text of 50, a digit of 7 and a default of 64, the width is 64; an
        // empty column gets 32.
        asg->SetColWidths(col, std::max(width + 2 * pad, asg->DefaultColWidth() / 2));
    }
}

// Grid row n shows entry n - 1. The title row 0 and the total row, which is one past the entries,
// fail the range test, and an entry without a bill opens nothing.
void TfrmGoodsDetailAccount::OpenLedgerBill(int row)
{
    if (row < 1 || row > m_ledger.rows.size())
        return;
    const TLedgerRow &r = m_ledger.rows.at(row - 1);
    if (r.HasBill())
        OpenBillQueryByTitle(r.browserTitle, r.period, r.billNo);
}

// Asks for new criteria and runs them. The dialog is made by its registered name and owned here;
// if something else or nothing comes back, the search ends.
void TfrmGoodsDetailAccount::btnSearchClick()
{
    std::unique_ptr<QWidget> created(CreateWindow(QStringLiteral("TfrmGoodsDetailAccountCondition")));
    auto *dialog = qobject_cast<TfrmGoodsDetailAccountCondition *>(created.get());
    if (!dialog)
        return;
    // Offers the criteria last asked for, which differ from those of the ledger shown when that
    // run was cancelled.
    dialog->SetChoice(m_asked);
    QPointer<TfrmGoodsDetailAccountCondition> guard(dialog);
    if (ExecDialog(dialog) != QDialog::Accepted || !guard)
        return;
    // The choice is copied out of the widgets before the dialog is destroyed on the next line, and
    // the dialog is gone before the run starts.
    const TLedgerChoice choice = dialog->Choice();
    created.reset();
    show();
    RunStatistics(choice);
}

// Prints from the grid and the name label, not from the criteria, so paper and screen agree even
// while another run is going. The flag is handed on to the grid printing unchanged.
void TfrmGoodsDetailAccount::PrintLedger(int flag)
{
    TLaydex print;
    print.AddTitle(QStringLiteral("货物库存明细帐"), 1, 1);
    print.AddTitle(QStringLiteral("商品名称：") + lblGoodsName->text(), 2, 0);
    print.AddFooter(QStringLiteral("制表      "), 1, 2);
    print.PrintTitleGrid(*asg, flag, 0);
}

void TfrmGoodsDetailAccount::btnExitClick()
{
    CloseWholeWindow(this);
}

// The base class handles the event first; the window is then fitted to the MDI area on each show,
// not just the first.
void TfrmGoodsDetailAccount::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    FillMdiClient(this);
}

void TfrmGoodsDetailAccount::closeEvent(QCloseEvent *event)
{
    // The run is stopped before the window goes. The panel's cancel is silent, so no
    // statisticsDone is emitted here.
    m_run->Cancel();
    QWidget::closeEvent(event);
    // The exit is logged only when the close was accepted and an entry could have been logged,
    // which keeps the two in pairs.
    if (event->isAccepted() && !m_rightCode.isEmpty())
        GuardSlot([this] { LogModuleExit(m_rightCode); });
}

// Esc closes the window when the focused child has not used the key itself; other keys go on to
// the base class.
void TfrmGoodsDetailAccount::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        btnExitClick();
        return;
    }
    QWidget::keyPressEvent(event);
}

// Makes both windows known to the launcher by name. It has to run before the ledger is opened or
// btnSearchClick asks for the condition dialog, and the names must match the ones used there. The
// ledger window receives the launcher's condition dialog and runs it at once.
void RegisterLedgerWindows()
{
    RegisterWindow(QStringLiteral("TfrmGoodsDetailAccountCondition"),
                   [](const TWindowArgs &) { return new TfrmGoodsDetailAccountCondition; });
    RegisterWindow(QStringLiteral("TfrmGoodsDetailAccount"), [](const TWindowArgs &args) {
        return new TfrmGoodsDetailAccount(args.condition);
    });
}

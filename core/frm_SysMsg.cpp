/*
 * Shows the system parameters on three pages and writes them back together. The constructor builds
 * the pages, connects the signals and then calls LoadParams, which needs the widgets in place.
 * Values gathers the fields for SaveParams, which both "确认" and "应用" use. The enabled state of
 * btnApply doubles as the mark for unsaved changes: Changed sets it, a successful apply clears it
 * and btnOKClick consults it.
 */
#include "frm_SysMsg.h"

#include "frm_SetLevel.h"
#include "fun_Prompt.h"
#include "gui_DialogRunner.h"
#include "gui_FocusChain.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>

namespace {

// No value is set here, so a box starts at 0 or, where the range excludes that, at its low end: a
// year box shows 1980 until LoadParams fills it.
QSpinBox *NewSpin(QWidget *parent, const char *name, int low, int high)
{
    auto *s = new QSpinBox(parent);
    s->setObjectName(QLatin1String(name));
    s->setRange(low, high);
    return s;
}

// A negative value stands for "not stored" and leaves the box as it is: -1 for the tax rate keeps
// the preset 17. Zero is a real value, such as no decimals. The box clamps what lies outside its
// range.
void SetIfStored(QSpinBox *spin, int value)
{
    if (value >= 0)
        spin->setValue(value);
}

// A row of widgets with their captions, left aligned.
QHBoxLayout *Row(std::initializer_list<QWidget *> widgets)
{
    // The layout has no parent yet; the form takes ownership when the row is added to it.
    auto *row = new QHBoxLayout;
    for (QWidget *w : widgets)
        row->addWidget(w);
    row->addStretch();
    return row;
}

} // namespace

TFrmSysMsg::TFrmSysMsg(QWidget *owner)
    : QDialog(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                         Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("TFrmSysMsg"));
    setWindowTitle(QStringLiteral("系统参数设置"));
    // The window frees itself once closed, so it must be created with new, and no pointer to it
    // may be used after that.
    setAttribute(Qt::WA_DeleteOnClose);

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    // The page builders assign the member pointers that the connections below use, so they have to
    // run first.
    PageControl1->addTab(CompanyPage(), QStringLiteral("单位信息"));
    PageControl1->addTab(SystemPage(), QStringLiteral("系统参数"));
    PageControl1->addTab(OtherPage(), QStringLiteral("其他"));

    btnOK = new QPushButton(QStringLiteral("确认"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnCancel = new QPushButton(QStringLiteral("取消"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnApply = new QPushButton(QStringLiteral("应用(&A)"), this);
    btnApply->setObjectName(QStringLiteral("btnApply"));
    btnApply->setEnabled(false);
    // QDialog would otherwise pick one of them as its default button, and Enter in an edit would
    // press it.
    for (QPushButton *b : {btnOK, btnCancel, btnApply})
        b->setAutoDefault(false);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    buttons->addWidget(btnApply);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(PageControl1);
    layout->addLayout(buttons);
    resize(460, 400);

    connect(btnOK, &QPushButton::clicked, this, &TFrmSysMsg::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnApply, &QPushButton::clicked, this, &TFrmSysMsg::btnApplyClick);
    connect(SpeedButton1, &QToolButton::clicked, this,
            [this] { EditLevels(edtCLJB, 20, QStringLiteral("clda"), QStringLiteral("材料")); });
    connect(SpeedButton2, &QToolButton::clicked, this,
            [this] { EditLevels(edtBMJB, 12, QStringLiteral("bmda"), QStringLiteral("部门")); });
    connect(SpeedButton3, &QToolButton::clicked, this, [this] {
        EditLevels(edtGYSJB, 20, QStringLiteral("gysda"), QStringLiteral("供应商"));
    });

    // Every field that is written back enables "应用" when it changes.
    for (QLineEdit *e : edtCompany)
        connect(e, &QLineEdit::textChanged, this, &TFrmSysMsg::Changed);
    // textChanged fires for setText too, unlike textEdited. The three level edits are disabled for
    // typing, so this is how a new level text gets noticed.
    for (QLineEdit *e : {edtSJKBBH, edtCLJB, edtBMJB, edtGYSJB})
        connect(e, &QLineEdit::textChanged, this, &TFrmSysMsg::Changed);
    for (QSpinBox *s : {speQyn, speQyy, spesljd, speQssl, speDJJD, speYXJD})
        connect(s, &QSpinBox::valueChanged, this, &TFrmSysMsg::Changed);
    connect(cmbcbhsff, &QComboBox::currentIndexChanged, this, &TFrmSysMsg::Changed);
    // clicked comes only from the operator, not from setChecked, so LoadParams has to update the
    // panel itself. Clicking the answer already chosen also counts as a change.
    for (int i = 0; i < kSwitchCount; ++i)
        for (QRadioButton *r : {rbnYes[i], rbnNo[i]})
            connect(r, &QRadioButton::clicked, this, [this] {
                Changed();
                UpdateAutoBatchPanel();
            });

    // Enter walks the company edits in their order, the unit code the
    // exchange needs after the name, then to "确认".
    QList<QWidget *> chain(edtCompany.begin(), edtCompany.end());
    chain << btnOK;
    new TFocusChain(this, chain, false);

    LoadParams();
}

// Both tables, edtCompany and TSysMsgValues::company share one index: entry 1 is edtDWBM,
// captioned "单位编码：" and kept in company[1]. Reordering one of them alone would put values under
// the wrong caption or into the wrong field.
QWidget *TFrmSysMsg::CompanyPage()
{
    static const char *const names[kCompanyFieldCount] = {"edtDWMC", "edtDWBM", "edtZH", "edtKHH",
                                                          "edtSH",   "edtDZ",   "edtDH", "edtCZ",
                                                          "edtWZ",   "edtDZXX"};
    static const char *const labels[kCompanyFieldCount] = {
        "单位名称：", "单位编码：", "帐号：", "开户行：", "税号：",
        "地址：",     "电话：",     "传真：", "网址：",   "电子信箱："};
    auto *page = new QWidget(this);
    auto *form = new QFormLayout(page);
    for (int i = 0; i < kCompanyFieldCount; ++i) {
        edtCompany[i] = new QLineEdit(page);
        edtCompany[i]->setObjectName(QLatin1String(names[i]));
        // The limit holds for setText as well: a longer stored text is cut to 255 characters on
        // loading, and a save then writes the cut text.
        edtCompany[i]->setMaxLength(255);
        form->addRow(QString::fromUtf8(labels[i]), edtCompany[i]);
    }
    return page;
}

QWidget *TFrmSysMsg::SystemPage()
{
    auto *page = new QWidget(this);
    // The captions are UTF-8 bytes and need fromUtf8; the Latin-1 conversion used for the ASCII
    // object names would garble them.
    auto label = [page](const char *text) { return new QLabel(QString::fromUtf8(text), page); };
    speDQQN = NewSpin(page, "speDQQN", 1980, 2050);
    speDQQ = NewSpin(page, "speDQQ", 1, 99);
    speQyn = NewSpin(page, "speQyn", 1980, 2050);
    // A calendar month here, hence at most 12, while the current period above may run to 99.
    speQyy = NewSpin(page, "speQyy", 1, 12);
    speQYR = NewSpin(page, "speQYR", 1, 31);
    edtSJKBBH = new QLineEdit(page);
    edtSJKBBH->setObjectName(QStringLiteral("edtSJKBBH"));
    // Takes the member pointers by reference and fills them. The edit is disabled, so the operator
    // changes its text through the "..." button, not by typing.
    auto levelEdit = [page](QLineEdit *&edit, QToolButton *&button, const char *name,
                            const char *buttonName) {
        edit = new QLineEdit(page);
        edit->setObjectName(QLatin1String(name));
        edit->setEnabled(false);
        button = new QToolButton(page);
        button->setObjectName(QLatin1String(buttonName));
        button->setText(QStringLiteral("..."));
    };
    levelEdit(edtCLJB, SpeedButton1, "edtCLJB", "SpeedButton1");
    levelEdit(edtBMJB, SpeedButton2, "edtBMJB", "SpeedButton2");
    levelEdit(edtGYSJB, SpeedButton3, "edtGYSJB", "SpeedButton3");
    speQssl = NewSpin(page, "speQssl", 0, 99);
    spesljd = NewSpin(page, "spesljd", 0, 9);
    speDJJD = NewSpin(page, "speDJJD", 0, 9);
    speYXJD = NewSpin(page, "speYXJD", 0, 9);
    spehsdjjd = NewSpin(page, "spehsdjjd", 0, 9);
    // A parameter never stored keeps the value the program runs with
    // (LoadSysParams), so a save does not change it behind the operator's back.
    speQssl->setValue(17);
    for (QSpinBox *s : {spesljd, speDJJD, speYXJD, spehsdjjd})
        s->setValue(2);
    // Not part of the form, but still a child of the page, so it would appear in the page's corner
    // unless hidden. It carries the stored decimals from LoadParams to Values, and a save keeps
    // them.
    spehsdjjd->setVisible(false);
    cmbcbhsff = new QComboBox(page);
    cmbcbhsff->setObjectName(QStringLiteral("cmbcbhsff"));
    // The position in this list is the stored costMethod, so the order of CostMethods gives the
    // numbers their meaning. The box is hidden but, like spehsdjjd, takes part in load and save.
    cmbcbhsff->addItems(CostMethods());
    cmbcbhsff->setVisible(false);

    auto *form = new QFormLayout(page);
    form->addRow(label("当前期："), Row({speDQQN, label("年 第"), speDQQ, label("期")}));
    form->addRow(label("启用日期："),
                 Row({speQyn, label("年"), speQyy, label("月"), speQYR, label("日")}));
    form->addRow(label("数据库版本号："), edtSJKBBH);
    form->addRow(label("货物级别："), Row({edtCLJB, SpeedButton1}));
    form->addRow(label("部门级别："), Row({edtBMJB, SpeedButton2}));
    form->addRow(label("供应商级别："), Row({edtGYSJB, SpeedButton3}));
    form->addRow(label("缺省税率："), Row({speQssl, label("%")}));
    form->addRow(label("数量精度："), Row({spesljd, label("位")}));
    form->addRow(label("无税单价精度："), Row({speDJJD, label("位")}));
    form->addRow(label("金额精度："), Row({speYXJD, label("位")}));
    return page;
}

// The three tables follow the order of TSwitch, which also indexes rbnYes, rbnNo and
// TSysMsgValues::switches; a new switch needs its entry at the same place in each.
QWidget *TFrmSysMsg::OtherPage()
{
    static const char *const yesNames[kSwitchCount] = {
        "rbnYes", "rbnCWyes", "rbnSaveyes", "rbnLxYes", "rbnrkYes", "rbnFKCYes", "rbnZDPCYes"};
    static const char *const noNames[kSwitchCount] = {"rbnNo",   "rbnCWno",  "RbnSaveNo", "rbnLxNo",
                                                      "rbnrkNo", "rbnFKCNo", "rbnZDPCNo"};
    static const char *const labels[kSwitchCount] = {"是否批次核算：",
                                                     "是否启用仓位：",
                                                     "打印、预览前自动保存：",
                                                     "出库是否根据仓库联想产品：",
                                                     "入库是否根据仓库联想产品：",
                                                     "允许负库存出库：",
                                                     "自动分批次："};
    auto *page = new QWidget(this);
    auto *grid = new QGridLayout(page);
    for (int i = 0; i < kSwitchCount; ++i) {
        // Each pair on a panel of its own, so the pairs choose independently.
        auto *panel = new QWidget(page);
        auto *row = new QHBoxLayout(panel);
        row->setContentsMargins(0, 0, 0, 0);
        rbnYes[i] = new QRadioButton(QStringLiteral("是"), panel);
        rbnYes[i]->setObjectName(QLatin1String(yesNames[i]));
        rbnNo[i] = new QRadioButton(QStringLiteral("否"), panel);
        rbnNo[i]->setObjectName(QLatin1String(noNames[i]));
        row->addWidget(rbnYes[i]);
        row->addWidget(rbnNo[i]);
        row->addStretch();
        grid->addWidget(new QLabel(QString::fromUtf8(labels[i]), page), i, 0);
        grid->addWidget(panel, i, 1);
        // Kept so that UpdateAutoBatchPanel can disable both buttons of this pair at once.
        if (i == swAutoBatch) {
            panel->setObjectName(QStringLiteral("pnlZDPC"));
            pnlZDPC = panel;
        }
    }
    // The empty row after the last switch takes the spare height, which keeps the switches
    // together at the top.
    grid->setRowStretch(kSwitchCount, 1);
    return page;
}

void TFrmSysMsg::LoadParams()
{
    // A database error leaves the window uncreated; the launcher reports it.
    const TSysMsgLoad load = LoadSysMsg();
    const TSysMsgValues &v = load.values;
    for (int i = 0; i < kCompanyFieldCount; ++i)
        edtCompany[i]->setText(v.company[i]);
    SetIfStored(speDQQN, v.periodYear);
    SetIfStored(speDQQ, v.period);
    // A fixed period or start date is shown but cannot be edited.
    speDQQN->setEnabled(!v.periodFixed);
    speDQQ->setEnabled(!v.periodFixed);
    SetIfStored(speQyn, v.startYear);
    SetIfStored(speQyy, v.startMonth);
    SetIfStored(speQYR, v.startDay);
    for (QSpinBox *s : {speQyn, speQyy, speQYR})
        s->setEnabled(!v.startFixed);
    edtSJKBBH->setText(v.dataVersion);
    edtSJKBBH->setEnabled(!v.dataVersionFixed);
    edtCLJB->setText(v.materialLevels);
    edtBMJB->setText(v.departmentLevels);
    edtGYSJB->setText(v.supplierLevels);
    SetIfStored(speQssl, v.taxPercent);
    SetIfStored(spesljd, v.qtyDecimals);
    SetIfStored(speDJJD, v.priceDecimals);
    SetIfStored(speYXJD, v.amountDecimals);
    SetIfStored(spehsdjjd, v.taxPriceDecimals);
    // An index outside the list would clear the selection; it is skipped, and the current entry
    // stays. An index equal to count() is already outside.
    if (v.costMethod >= 0 && v.costMethod < cmbcbhsff->count())
        cmbcbhsff->setCurrentIndex(v.costMethod);
    // One button of each pair is checked and its partner released, so Values can take the answer
    // from rbnYes alone.
    for (int i = 0; i < kSwitchCount; ++i)
        (v.switches[i] ? rbnYes[i] : rbnNo[i])->setChecked(true);
    UpdateAutoBatchPanel();
    // Filling the fields counts as a change.
    btnApply->setEnabled(true);
    if (!load.errors.isEmpty())
        Prompt::Message(load.errors.join(u'\n'), QStringLiteral("错误"), Prompt::Icon::Error);
}

// The period and start date are not copied; those members keep the defaults of TSysMsgValues.
TSysMsgValues TFrmSysMsg::Values() const
{
    TSysMsgValues v;
    for (int i = 0; i < kCompanyFieldCount; ++i)
        v.company[i] = edtCompany[i]->text();
    v.dataVersion = edtSJKBBH->text();
    v.materialLevels = edtCLJB->text();
    v.departmentLevels = edtBMJB->text();
    v.supplierLevels = edtGYSJB->text();
    v.taxPercent = speQssl->value();
    v.qtyDecimals = spesljd->value();
    v.priceDecimals = speDJJD->value();
    v.amountDecimals = speYXJD->value();
    v.taxPriceDecimals = spehsdjjd->value();
    // currentIndex is -1 when nothing is selected; that is saved as 0, the first method.
    v.costMethod = std::max(cmbcbhsff->currentIndex(), 0);
    for (int i = 0; i < kSwitchCount; ++i)
        v.switches[i] = rbnYes[i]->isChecked();
    return v;
}

// The fields are copied before the guarded call, so a failed save leaves them as the operator
// typed them.
bool TFrmSysMsg::SaveParams()
{
    const TSysMsgValues values = Values();
    return GuardSlot([&] { SaveSysMsg(values); });
}

// Nothing is compared with the stored values: typing a character and deleting it again still
// leaves "应用" enabled.
void TFrmSysMsg::Changed()
{
    btnApply->setEnabled(true);
}

// Disabling the panel does not clear its answer. Values reads it from a greyed pair too, and it is
// there again when batches are switched back on.
void TFrmSysMsg::UpdateAutoBatchPanel()
{
    pnlZDPC->setEnabled(rbnYes[swBatch]->isChecked());
}

// Creating the dialog reads the database and may throw, so that step is guarded and a failure ends
// here without a window. No result is returned: a changed text in target reaches Changed through
// its signal.
void TFrmSysMsg::EditLevels(QLineEdit *target, int maximum, const QString &suffix,
                            const QString &kind)
{
    TFrmSetLevel *levels = nullptr;
    if (!GuardSlot(
            [&] { levels = TFrmSetLevel::CreateForEdit(this, target, maximum, suffix, kind); }))
        return;
    ExecDialog(levels);
}

// After a failed save the button stays enabled, so the changes still count as unsaved and can be
// applied again.
void TFrmSysMsg::btnApplyClick()
{
    if (SaveParams())
        btnApply->setEnabled(false);
}

// With "应用" disabled there is nothing to write and the window just closes. A failed save keeps it
// open with the input intact. Since LoadParams ends with the button enabled, "确认" straight after
// opening does save.
void TFrmSysMsg::btnOKClick()
{
    if (btnApply->isEnabled() && !SaveParams())
        return;
    accept();
}

// The first page has to be current before its edit gets the focus, because a widget on a hidden
// page cannot take it.
void TFrmSysMsg::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    PageControl1->setCurrentIndex(0);
    // The keys begin where Enter walks from, not on the page tabs.
    edtCompany[0]->setFocus();
}

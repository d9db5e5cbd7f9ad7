/*
 * Collects a count date and optional store-room and material filters, checks them and starts the
 * extraction of the book stock into the snapshot. The OK button leads through btnOkClick to
 * Extract, which either returns with the dialog still open, so the input can be corrected, or
 * records an outcome and closes. Closing by whichever way ends in done, which writes the module
 * exit and reports the recorded outcome. The right code found in the constructor is kept for that
 * exit entry.
 */
#include "frm_stocktakingdownload.h"

#include "frm_Calendar.h"
#include "fun_BookStock.h"
#include "fun_DatabaseFailure.h"
#include "fun_Prompt.h"
#include "fun_Public.h"
#include "fun_Rights.h"
#include "fun_SearchPublic.h"
#include "gui_DialogRunner.h"
#include "gui_SearchPublic.h"
#include "var_GlobeUnit.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
const QString kTitle = QStringLiteral("提示");
}

Tfrmstoretakingdownload::Tfrmstoretakingdownload(const QString &date, QWidget *owner)
    : QDialog(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                         Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                         Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmstoretakingdownload"));
    setWindowTitle(QStringLiteral("帐面库存提取"));

    // Sets the object name and returns the widget with its own type, so a widget can be created,
    // named and assigned in one expression.
    auto named = [](auto *w, const char *name) {
        w->setObjectName(QLatin1String(name));
        return w;
    };
    auto *dateBox = new QGroupBox(QStringLiteral("日期"), this);
    edtDate = named(new QLineEdit(date, dateBox), "edtDate");
    btnrq = named(new QToolButton(dateBox), "btnrq");
    btnrq->setText(QStringLiteral("..."));
    btnrq->setAutoRaise(true);
    auto *dateLayout = new QHBoxLayout(dateBox);
    dateLayout->addWidget(new QLabel(QStringLiteral("盘点日期："), dateBox));
    dateLayout->addWidget(edtDate, 1);
    dateLayout->addWidget(btnrq);

    auto *filterBox = new QGroupBox(QStringLiteral("条件"), this);
    chkCkbm = named(new QCheckBox(QStringLiteral("仓库编码："), filterBox), "chkCkbm");
    edtCkbm = named(new QLineEdit(filterBox), "edtCkbm");
    spbckbm = named(new QToolButton(filterBox), "spbckbm");
    chkClbm = named(new QCheckBox(QStringLiteral("货物编码："), filterBox), "chkClbm");
    edtClbm = named(new QLineEdit(filterBox), "edtClbm");
    spbclbm = named(new QToolButton(filterBox), "spbclbm");
    for (QToolButton *b : {spbckbm, spbclbm}) {
        b->setText(QStringLiteral("..."));
        b->setAutoRaise(true);
    }
    auto *filterLayout = new QGridLayout(filterBox);
    filterLayout->addWidget(chkCkbm, 0, 0);
    filterLayout->addWidget(edtCkbm, 0, 1);
    filterLayout->addWidget(spbckbm, 0, 2);
    filterLayout->addWidget(chkClbm, 1, 0);
    filterLayout->addWidget(edtClbm, 1, 1);
    filterLayout->addWidget(spbclbm, 1, 2);

    btnallselect = named(new QPushButton(QStringLiteral("全选"), this), "btnallselect");
    btnallclear = named(new QPushButton(QStringLiteral("全清"), this), "btnallclear");
    btnOk = named(new QPushButton(QStringLiteral("确定"), this), "btnOk");
    btnCancel = named(new QPushButton(QStringLiteral("取消"), this), "btnCancel");
    btnOk->setDefault(true);
    // Push buttons in a dialog are auto-default, so one of these would take over Enter when
    // focused. Switched off, Enter stays with the OK button.
    for (QPushButton *b : {btnallselect, btnallclear, btnCancel})
        b->setAutoDefault(false);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(btnallselect);
    buttons->addWidget(btnallclear);
    buttons->addStretch();
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);

    auto *layout = new QVBoxLayout(this);
    auto *boxes = new QHBoxLayout;
    boxes->addWidget(dateBox);
    boxes->addWidget(filterBox, 1);
    layout->addLayout(boxes);
    layout->addLayout(buttons);
    setFixedSize(527, 153);

    connect(btnrq, &QToolButton::clicked, this, [this] {
        // The calendar gets the date field to work on. It is created as a child of this dialog, so
        // without the delete below each click would leave another calendar alive until the dialog
        // itself goes.
        auto *picker = new TfrmCalendar(this, edtDate, true);
        picker->move(mapToGlobal(btnrq->geometry().topLeft()));
        ExecDialog(picker);
        delete picker;
    });
    connect(spbckbm, &QToolButton::clicked, this, [this] {
        GuardSlot(
            [this] { edtCkbm->setText(GetStrField(PickStoreRoom(edtCkbm->text()), u' ', 1)); });
    });
    connect(spbclbm, &QToolButton::clicked, this, [this] {
        GuardSlot([this] { edtClbm->setText(GetStrField(PickGoods(edtClbm->text()), u' ', 1)); });
    });
    // Ticks both filters but leaves their codes alone. Extract treats a ticked filter with a blank
    // code like an unticked one, so ticking by itself narrows nothing.
    connect(btnallselect, &QPushButton::clicked, this, [this] {
        chkCkbm->setChecked(true);
        chkClbm->setChecked(true);
    });
    // Clears the codes along with the ticks, so ticking a filter again starts from an empty field.
    connect(btnallclear, &QPushButton::clicked, this, [this] {
        chkCkbm->setChecked(false);
        chkClbm->setChecked(false);
        edtCkbm->clear();
        edtClbm->clear();
    });
    connect(btnOk, &QPushButton::clicked, this, &Tfrmstoretakingdownload::btnOkClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    // The right code is looked up by the window title, so the title has to be set before this
    // point, and changing its text changes what is looked up.
    GuardSlot([this] {
        m_rightCode = GetRightCode(windowTitle());
        LogModuleEnter(m_rightCode);
    });
    // An operator tied to a store room starts with it as the filter. The field stays editable; the
    // store scope is checked again when OK is pressed.
    if (!g_sOperatorStore.isEmpty()) {
        chkCkbm->setChecked(true);
        edtCkbm->setText(g_sOperatorStore);
    }
}

void Tfrmstoretakingdownload::btnOkClick()
{
    GuardSlot([this] { Extract(); });
}

void Tfrmstoretakingdownload::Extract()
{
    QString date;
    // The date is filled in on Ok alone, and each other answer returns here with the dialog still
    // open and nothing written to the database.
    switch (CheckBookStockInput(chkCkbm->isChecked(), edtCkbm->text(), edtDate->text(), &date)) {
    case TBookStockCheck::StoreScope:
        Prompt::Message(kStoreScopeMessage, kTitle, Prompt::Icon::Information);
        edtCkbm->setFocus();
        return;
    case TBookStockCheck::BadDate:
        Prompt::Message(QStringLiteral("盘点日期输入错误,请重新输入"), kTitle,
                        Prompt::Icon::Information);
        return;
    case TBookStockCheck::BeforePeriod:
        Prompt::Message(QStringLiteral("输入的日期不能小于当前期的第一天!"), kTitle,
                        Prompt::Icon::Question);
        return;
    case TBookStockCheck::AfterToday:
        Prompt::Message(QStringLiteral("输入的日期不能大于当前日期!"), kTitle,
                        Prompt::Icon::Question);
        return;
    case TBookStockCheck::Ok:
        break;
    }
    // A code counts only while its box is ticked: text left beside an unticked box is ignored. An
    // empty string tells ExtractBookStock to leave that filter out.
    const QString store = chkCkbm->isChecked() ? edtCkbm->text().trimmed() : QString();
    const QString material = chkClbm->isChecked() ? edtClbm->text().trimmed() : QString();
    // The count date is passed as both ends of the range, and the first entry of the list, up to
    // the semicolon, is taken as the period.
    const QString period = GetPeriodList(date, date).section(u';', 0, 0);
    QString error;
    switch (ExtractBookStock(period, date, store, material, &error)) {
    // The period moved on after it was determined above. The dialog stays open with no outcome
    // recorded, and pressing OK again determines the period afresh.
    case TBookStockResult::PeriodChanged:
        Prompt::Message(error, kTitle, Prompt::Icon::Information);
        return;
    case TBookStockResult::DeleteFailed:
        Prompt::TellFailure(QStringLiteral("数据删除异常!"), error, kTitle, Prompt::Icon::Question);
        return;
    case TBookStockResult::InsertFailed:
        Prompt::TellFailure(QStringLiteral("数据插入异常!"), error, kTitle, Prompt::Icon::Question);
        // Rolled back behind another workstation: the dialog stays to be run again.
        if (IsDatabaseBusyFailure(error))
            return;
        // The outcome has to be set before reject, because reject runs done, which reads it to
        // choose the closing message. The accept below depends on the same order.
        m_outcome = TOutcome::Failed;
        reject();
        return;
    case TBookStockResult::Done:
        m_outcome = TOutcome::Done;
        accept();
        return;
    }
}

// accept, reject and the title-bar close all come through here, which makes it the one place for
// the exit entry and the closing message. The message appears before QDialog::done hides the
// dialog. After a plain cancel the outcome is None and no message is shown.
void Tfrmstoretakingdownload::done(int result)
{
    GuardSlot([this] { LogModuleExit(m_rightCode); });
    if (m_outcome == TOutcome::Done)
        Prompt::Message(QStringLiteral("帐面数据已提取完毕"), kTitle, Prompt::Icon::Question);
    else if (m_outcome == TOutcome::Failed)
        Prompt::Message(QStringLiteral("帐面数据提取不成功"), kTitle, Prompt::Icon::Question);
    // Reset so that showing and closing the same dialog object again does not repeat the old
    // message.
    m_outcome = TOutcome::None;
    QDialog::done(result);
}

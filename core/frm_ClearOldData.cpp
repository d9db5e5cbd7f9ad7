/*
 * Lists the old periods with a check box each and clears the ticked ones through ClearOldPeriods,
 * showing its progress. Every change of a tick passes through KeepChecksContiguous before it is
 * written back to the list. m_busy is shared by the filling, the ticking and the clearing: while
 * it is set, item changes are ignored and the list is not reloaded.
 */
#include "frm_ClearOldData.h"

#include "fun_ClearOldData.h"
#include "fun_Prompt.h"
#include "fun_SQLPublic.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

TfrmClearOldData::TfrmClearOldData(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmClearOldData"));
    setWindowTitle(QStringLiteral("清除数据"));
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    Memo1->setFocusPolicy(Qt::NoFocus);
    Memo1->setPlainText(QStringLiteral("注意事项：\n\n    1. 本模块只能清除半年前的数据.\n\n"
                                       "    2. 本操作为不可逆操作,请务必先备份好数据库."));
    Memo1->setFixedHeight(110);
    lv = new QTreeWidget(this);
    lv->setObjectName(QStringLiteral("lv"));
    lv->setRootIsDecorated(false);
    lv->setHeaderLabels({QStringLiteral("期号"), QStringLiteral("起始日期"),
                         QStringLiteral("结束日期")});
    lv->setSelectionBehavior(QAbstractItemView::SelectRows);
    lv->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lv->header()->setSectionResizeMode(QHeaderView::Stretch);
    // itemChanged also comes from the program's own changes to an item, not just the operator's
    // clicks, so the slot relies on m_busy to tell them apart.
    connect(lv, &QTreeWidget::itemChanged, this, &TfrmClearOldData::lvItemChanged);
    pb = new QProgressBar(this);
    pb->setObjectName(QStringLiteral("pb"));
    pb->setValue(0);
    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Button1 = new QPushButton(QStringLiteral("开始"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button2 = new QPushButton(QStringLiteral("退出"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    connect(Button1, &QPushButton::clicked, this, [this] { GuardSlot([this] { Button1Click(); }); });
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(Label1, 1);
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Memo1);
    layout->addWidget(lv, 1);
    layout->addWidget(pb);
    layout->addLayout(buttons);
    setFixedSize(420, 420);
}

void TfrmClearOldData::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    LoadOldPeriods();
}

void TfrmClearOldData::changeEvent(QEvent *event)
{
    QDialog::changeEvent(event);
    // Activation can change before the window is shown or when it is left; only a visible window
    // that has become the active one reads the periods.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && isVisible())
        LoadOldPeriods();
}

void TfrmClearOldData::LoadOldPeriods(const QStringList &checked)
{
    // The clearing processes events while it runs, so an activation can arrive in the middle of
    // it. Without this test the list would be rebuilt during the run.
    if (m_busy)
        return;
    QList<TOldPeriod> periods;
    // The periods are read before the list is emptied, so a failed read leaves the earlier rows
    // standing. The leading :: picks the free function; without it the name would mean this
    // method.
    if (!GuardSlot([&] { periods = ::LoadOldPeriods(); }))
        return;
    // Creating items and setting their ticks emits itemChanged, which must not reach the tick rule
    // while the list is half filled.
    m_busy = true;
    lv->clear();
    for (const TOldPeriod &p : periods) {
        auto *item = new QTreeWidgetItem(
            lv, {p.code, ChineseDateText(p.start), ChineseDateText(p.end)});
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        // Ticks are matched by period code, not by row, so they stay with their period when
        // earlier rows have gone. A code that is no longer listed is dropped.
        item->setCheckState(0, checked.contains(p.code) ? Qt::Checked : Qt::Unchecked);
    }
    m_busy = false;
}

void TfrmClearOldData::lvItemChanged(QTreeWidgetItem *item)
{
    if (m_busy)
        return;
    // The states are gathered in row order with the new tick already in them, so an index in
    // checks is also the row number that clicked refers to.
    QList<bool> checks;
    for (int i = 0; i < lv->topLevelItemCount(); ++i)
        checks << (lv->topLevelItem(i)->checkState(0) == Qt::Checked);
    const int clicked = lv->indexOfTopLevelItem(item);
    KeepChecksContiguous(checks, clicked);
    // Without the flag, each box changed in this loop would start the slot again from a
    // half-written list.
    m_busy = true;
    for (int i = 0; i < checks.size(); ++i)
        lv->topLevelItem(i)->setCheckState(0, checks.at(i) ? Qt::Checked : Qt::Unchecked);
    m_busy = false;
    lv->setCurrentItem(item);
}

void TfrmClearOldData::Button1Click()
{
    QStringList periods;
    // Column 0 holds the period code, which is what ClearOldPeriods receives, in list order.
    for (int i = 0; i < lv->topLevelItemCount(); ++i)
        if (lv->topLevelItem(i)->checkState(0) == Qt::Checked)
            periods << lv->topLevelItem(i)->text(0);
    if (periods.isEmpty()) {
        Prompt::Message(QStringLiteral("没有需要清理的数据!"), QStringLiteral("信息"),
                        Prompt::Icon::Information);
        return;
    }
    m_busy = true;
    Button1->setEnabled(false);
    // The callback runs during the clearing, in this thread. The maximum is set before the value
    // because QProgressBar ignores a value above its maximum: step 150 of 200 would be lost
    // against the default 100.
    const QString error = ClearOldPeriods(periods, [this](int step, int total, const QString &t) {
        pb->setMaximum(total);
        pb->setValue(step);
        // A step without text moves the bar only; the label keeps the last name and no events are
        // processed.
        if (!t.isEmpty()) {
            Label1->setText(QStringLiteral("正在删除") + t + QStringLiteral("..."));
            // Lets the window repaint during the run. User input is held back, so no click or key
            // is handled between two deletions.
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        }
    });
    Button1->setEnabled(true);
    // Must be lifted before the reload below, which would otherwise return at once and leave the
    // cleared periods listed.
    m_busy = false;
    // A clearing that failed (another workstation's hold) keeps the marks of
    // the periods it left, for the same click to clear them.
    LoadOldPeriods(error.isEmpty() ? QStringList() : periods);
    if (!error.isEmpty()) {
        // The label may still name the deletion that was running when the error came.
        Label1->clear();
        Prompt::Message(error, QStringLiteral("错误"), Prompt::Icon::Error);
        return;
    }
    Label1->setText(QStringLiteral("数据清理完毕!"));
}

/*
 * Drives the two period moves, forward with CarryOver and back with ReturnToPreviousPeriod, and
 * shows their progress and outcome. FormShow loads the current period from g_sCurPeriod into
 * m_from and fills the fields; it runs on show and again after a finished run, so the captions
 * follow the global. Both moves take one path: check the other hosts, work out the target period,
 * ask, lock the buttons, run, and let Busy deal with a busy database before success or failure is
 * shown. After a carry-over m_done turns BitBtn1 into the button that closes the dialog.
 */
#include "frm_CarryOver.h"

#include "frm_Calendar.h"
#include "fun_CarryOver.h"
#include "fun_DatabaseFailure.h"
#include "fun_PeriodCode.h"
#include "fun_Prompt.h"
#include "fun_Public.h"
#include "fun_ReturnPeriod.h"
#include "gui_DialogRunner.h"
#include "var_GlobeUnit.h"

#include <QApplication>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
const QString kFailed = QStringLiteral("结转失败,请稍侯重试!");
} // namespace

TFrmCarry::TFrmCarry(QWidget *owner)
    : QDialog(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                         Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("FrmCarry"));
    setWindowTitle(QStringLiteral("系统结转"));
    // Closing deletes the object, so it must be created with new, and its pointer is dead once the
    // dialog is closed.
    setAttribute(Qt::WA_DeleteOnClose);

    auto edit = [this](const char *name, bool readOnly) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QLatin1String(name));
        e->setEnabled(!readOnly);
        return e;
    };
    edtCurPhase = edit("edtCurPhase", true);
    edtNextPhase = edit("edtNextPhase", true);
    edtCarryDate = edit("edtCarryDate", false);
    sptDate = new QToolButton(this);
    sptDate->setObjectName(QStringLiteral("sptDate"));
    sptDate->setText(QStringLiteral("..."));
    sptDate->setFocusPolicy(Qt::StrongFocus);

    BitBtn1 = new QPushButton(QStringLiteral("开始"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setDefault(true);
    BitBtn2 = new QPushButton(QStringLiteral("取消"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    BitBtn2->setAutoDefault(false);
    BitBtn3 = new QPushButton(QStringLiteral("回到上期"), this);
    BitBtn3->setObjectName(QStringLiteral("BitBtn3"));
    BitBtn3->setAutoDefault(false);
    pb = new QProgressBar(this);
    pb->setObjectName(QStringLiteral("pb"));
    pb->setRange(0, 100);
    pb->setValue(0);
    lblStatus = new QLabel(QStringLiteral("准备就绪"), this);
    lblStatus->setObjectName(QStringLiteral("lblStatus"));

    auto *grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("当 前 期："), this), 0, 0);
    grid->addWidget(edtCurPhase, 0, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("下 一 期："), this), 1, 0);
    grid->addWidget(edtNextPhase, 1, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("结转日期："), this), 2, 0);
    grid->addWidget(edtCarryDate, 2, 1);
    grid->addWidget(sptDate, 2, 2);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(BitBtn3);
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(pb);
    layout->addWidget(lblStatus);
    layout->addLayout(buttons);
    setFixedSize(380, 220);

    setTabOrder(edtCarryDate, sptDate);
    setTabOrder(sptDate, BitBtn1);
    setTabOrder(BitBtn1, BitBtn2);
    setTabOrder(BitBtn2, BitBtn3);

    connect(sptDate, &QToolButton::clicked, this, &TFrmCarry::sptDateClick);
    connect(BitBtn1, &QPushButton::clicked, this, &TFrmCarry::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    connect(BitBtn3, &QPushButton::clicked, this, &TFrmCarry::BitBtn3Click);
}

void TFrmCarry::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The centres are subtracted to get the top-left corner: an available area of 1920 by 1040 at
    // the origin has its centre at (959, 519), the 380 by 220 dialog at (189, 109), so it moves to
    // (770, 410).
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    GuardSlot([this] { FormShow(); });
}

void TFrmCarry::FormShow()
{
    m_from = g_sCurPeriod;
    // The date comes from GetServerNow and not from the local clock. The next period shown here is
    // a preview for that date; StartCarryOver works it out again from the date in the field.
    const QDateTime now = GetServerNow();
    const QString next = NextPeriod(m_from, now.toString(QStringLiteral("yyyyMMdd")));
    edtCurPhase->setText(PeriodCaption(m_from));
    edtNextPhase->setText(next.isEmpty() ? QString() : PeriodCaption(next));
    edtCarryDate->setText(now.toString(QStringLiteral("yyyy.MM.dd")));
}

void TFrmCarry::sptDateClick()
{
    auto *calendar = new TfrmCalendar(this, edtCarryDate, true);
    calendar->mc->setSelectedDate(GetServerNow().date());
    calendar->move(mapToGlobal(QPoint(sptDate->x(), sptDate->y())));
    ExecDialog(calendar);
}

void TFrmCarry::ShowStatus(const QString &text, const char *colour)
{
    lblStatus->setStyleSheet(QStringLiteral("color: %1;").arg(QLatin1String(colour)));
    lblStatus->setText(text);
    // The run holds the GUI thread, so without this the label might not be redrawn until the end.
    // User input stays out, so no click is handled in between.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

TPeriodProgress TFrmCarry::Progress()
{
    TPeriodProgress progress;
    // The callbacks capture this, so the dialog has to outlive the run they are given to.
    progress.status = [this](const QString &text) { ShowStatus(text, "black"); };
    progress.position = [this](int value) {
        pb->setValue(value);
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
    return progress;
}

void TFrmCarry::SetRunning(bool running)
{
    BitBtn1->setEnabled(!running);
    BitBtn2->setEnabled(!running);
    BitBtn3->setEnabled(!running);
}

// A busy database is recognised by its message text alone, so CarryOver and ReturnToPreviousPeriod
// must hand over DatabaseBusyText unchanged. True means the user has been told and the buttons are
// free again: the caller returns at once, skipping FormShow, which would overwrite the typed date.
bool TFrmCarry::Busy(const TPeriodResult &result)
{
    if (result.ok || result.message != DatabaseBusyText())
        return false;
    // Nothing was done: the dialog stays as it was, the date typed too, to be
    // started again.
    Prompt::Message(result.message, QStringLiteral("提示"), Prompt::Icon::Information);
    pb->setValue(0);
    ShowStatus(kFailed, "red");
    lblStatus->setToolTip(result.error);
    SetRunning(false);
    return true;
}

void TFrmCarry::BitBtn1Click()
{
    // After a carry-over has ended, well or not, this button reads as a confirmation and closes
    // the dialog instead of starting another.
    if (m_done) {
        accept();
        return;
    }
    GuardSlot([this] { StartCarryOver(); });
}

void TFrmCarry::StartCarryOver()
{
    // The checks and the question come before SetRunning, so an early return from them leaves the
    // buttons usable.
    if (!CheckOtherHosts(BoxPrompter()))
        return;
    // The field is filled as yyyy.MM.dd, while NextPeriod is given yyyyMMdd: 2024.03.31 becomes
    // 20240331.
    const QString carryDate = ExtractDigits(edtCarryDate->text());
    if (!CarryDateValid(carryDate)) {
        Prompt::Message(InvalidCarryDateMessage(), QStringLiteral("提示"),
                        Prompt::Icon::Information);
        return;
    }
    const QString next = NextPeriod(m_from, carryDate);
    if (next.isEmpty()) {
        Prompt::Message(QStringLiteral("第99期是一年的最后一期，不能在本年内结转到下期！"),
                        QStringLiteral("提示"), Prompt::Icon::Information);
        return;
    }
    // Updated before the question, as the typed date may give another period than the preview did.
    edtNextPhase->setText(PeriodCaption(next));
    if (Prompt::Ask(QStringLiteral("结转期从") + PeriodCaption(m_from) + QStringLiteral("结转到") +
                        PeriodCaption(next) + QStringLiteral("，确定要结转到下期吗?"),
                    QStringLiteral("信息"), Prompt::Buttons::YesNo, Prompt::Answer::No,
                    Prompt::Icon::Information) != Prompt::Answer::Yes)
        return;

    SetRunning(true);
    const TPeriodResult result = CarryOver(m_from, next, carryDate, Progress());
    if (Busy(result))
        return;
    if (result.ok) {
        ShowStatus(QStringLiteral("成功结转到") + next + QStringLiteral("期"), "blue");
        pb->setValue(pb->maximum());
    } else {
        if (!result.message.isEmpty())
            Prompt::Message(result.message, QStringLiteral("信息"), Prompt::Icon::Information);
        ShowStatus(kFailed, "red");
        lblStatus->setToolTip(result.error);
    }
    BitBtn1->setText(QStringLiteral("确认"));
    BitBtn2->setText(QStringLiteral("关闭"));
    m_done = true;
    SetRunning(false);
    FormShow();
}

void TFrmCarry::BitBtn3Click()
{
    GuardSlot([this] { ReturnToPrevious(); });
}

void TFrmCarry::ReturnToPrevious()
{
    if (!CheckOtherHosts(BoxPrompter()))
        return;
    const QString current = g_sCurPeriod;
    const QString previous = PreviousPeriod(current);
    if (previous.isEmpty()) {
        Prompt::Message(FirstPeriodMessage(), QStringLiteral("信息"), Prompt::Icon::Information);
        return;
    }
    // The period code is taken apart as a four-digit year and two digits for the period: 202403
    // gives 2024 and 03.
    if (Prompt::Ask(QStringLiteral("该操作将结转回") + previous.left(4) + QStringLiteral("年第") +
                        previous.mid(4, 2) + QStringLiteral("期,\n本期数据将插入上期,是否继续? "),
                    QStringLiteral("信息"), Prompt::Buttons::YesNo, Prompt::Answer::No,
                    Prompt::Icon::Information) != Prompt::Answer::Yes)
        return;

    SetRunning(true);
    const TPeriodResult result = ReturnToPreviousPeriod(current, previous, Progress());
    if (Busy(result))
        return;
    if (result.ok) {
        ShowStatus(QStringLiteral("成功结转到") + previous + QStringLiteral("期"), "blue");
        pb->setValue(pb->maximum());
    } else {
        if (!result.message.isEmpty())
            Prompt::Message(result.message, QStringLiteral("信息"), Prompt::Icon::Information);
        ShowStatus(kFailed, "red");
        lblStatus->setToolTip(result.error);
    }
    // Unlike a carry-over this leaves m_done and the button captions alone, so BitBtn1 keeps the
    // role it had. FormShow then takes m_from from the global again, or the next carry-over would
    // start from the period read earlier.
    SetRunning(false);
    FormShow();
}

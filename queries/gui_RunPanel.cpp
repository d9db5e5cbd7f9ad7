#include "gui_RunPanel.h"

#include "cls_QueryRunner.h"
#include "frm_SearchWait.h"

#include <QEvent>
#include <QLabel>
#include <QMdiSubWindow>
#include <QPushButton>

TRunPanel::TRunPanel(QBoxLayout::Direction direction, QWidget *home, QWidget *parent)
    : QWidget(parent), m_home(home)
{
    Animate1 = new TSearchAnimation(this);
    Animate1->setObjectName(QStringLiteral("Animate1"));
    lblprogress = new QLabel(this);
    lblprogress->setObjectName(QStringLiteral("lblprogress"));
    btncancel = new QPushButton(QStringLiteral("取消"), this);
    btncancel->setObjectName(QStringLiteral("btncancel"));
    btncancel->installEventFilter(this);
    auto *layout = new QBoxLayout(direction, this);
    layout->setContentsMargins(0, 0, 0, 0);
    const bool vertical = direction == QBoxLayout::TopToBottom;
    // A strip above the grid is one row high: the grid keeps the rest.
    if (!vertical)
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    layout->addWidget(Animate1, 0, vertical ? Qt::AlignHCenter : Qt::AlignVCenter);
    layout->addWidget(lblprogress);
    layout->addWidget(btncancel);
    layout->addStretch();
    SetRunning(false);
}

void TRunPanel::Start(const QString &sql, const QVariantList &params)
{
    if (!m_runner) {
        m_runner = new TQueryRunner(this);
        connect(m_runner, &TQueryRunner::progress, this, &TRunPanel::ShowRows);
        connect(m_runner, &TQueryRunner::finished, this, [this](const QString &error) {
            SetRunning(false);
            Q_EMIT finished(error);
        });
    }
    SetRunning(true);
    m_runner->Start(sql, params, TQueryRunner::WholeResult);
}

bool TRunPanel::Cancel()
{
    if (!IsRunning())
        return false;
    m_runner->Cancel();
    SetRunning(false);
    return true;
}

bool TRunPanel::IsRunning() const
{
    return m_runner && m_runner->IsRunning();
}

TResultTable TRunPanel::TakeResult()
{
    return m_runner ? m_runner->TakeResult() : TResultTable();
}

void TRunPanel::SetRunning(bool running)
{
    const bool hadKeyboard = btncancel->hasFocus();
    if (running && !m_running) {
        m_focusBefore = FocusInWindow();
        if (m_focusBefore == btncancel)
            m_focusBefore = nullptr;
    }
    m_running = running;
    // Idle, the panel takes no room: a window's layout would otherwise keep
    // its share of the height empty above the grid.
    setVisible(running);
    Animate1->SetActive(running);
    Animate1->setVisible(running);
    lblprogress->setVisible(running);
    lblprogress->setText(running ? QStringLiteral("正在查询…") : QString());
    btncancel->setVisible(running);
    if (running) {
        // Shown as focused, so the operator sees that Enter or Space cancels.
        btncancel->window()->setAttribute(Qt::WA_KeyboardFocusChange);
        btncancel->setFocus(Qt::OtherFocusReason);
        HoldHome(true);
        return;
    }
    HoldHome(false);
    // Only while the keyboard is still on "取消": a click elsewhere during
    // the run put it where the operator wanted it, and a window in the
    // background does not take it from the one in front. A window not shown
    // yet only learns where it goes when it shows.
    QWidget *back = m_focusBefore ? m_focusBefore.data() : m_home.data();
    m_focusBefore = nullptr;
    const bool notShownYet = !isActiveWindow() && FocusInWindow() == btncancel;
    if ((hadKeyboard || notShownYet) && back && back->isEnabled())
        back->setFocus(Qt::OtherFocusReason);
}

// While a run goes the grid takes no focus, by key or click: the rows it
// shows are the run before's (or the first screen of this one), and the
// keyboard stays with "取消".
void TRunPanel::HoldHome(bool hold)
{
    if (!m_home)
        return;
    if (hold && !m_homePolicy) {
        m_homePolicy = m_home->focusPolicy();
        m_home->setFocusPolicy(Qt::NoFocus);
    } else if (!hold && m_homePolicy) {
        m_home->setFocusPolicy(*m_homePolicy);
        m_homePolicy.reset();
    }
}

bool TRunPanel::eventFilter(QObject *watched, QEvent *event)
{
    // A window's first run sets "取消" focused before the window is an MDI
    // child, so the mark set then went to a window of its own: whenever the
    // button gets the keyboard during a run, its window shows it.
    if (watched == btncancel && event->type() == QEvent::FocusIn && m_running) {
        btncancel->window()->setAttribute(Qt::WA_KeyboardFocusChange);
        btncancel->update();
    }
    return QWidget::eventFilter(watched, event);
}

bool TRunPanel::focusNextPrevChild(bool next)
{
    // "取消" is the only stop of the panel: while a run goes the keys that
    // move the focus leave it there.
    if (m_running)
        return true;
    return QWidget::focusNextPrevChild(next);
}

// The widget of the panel's window that has or last had the keyboard; the
// window is an MDI child or one of its own.
QWidget *TRunPanel::FocusInWindow() const
{
    QWidget *w = parentWidget();
    while (w && !w->isWindow() && !qobject_cast<QMdiSubWindow *>(w->parentWidget()))
        w = w->parentWidget();
    return w ? w->focusWidget() : nullptr;
}

void TRunPanel::ShowRows(qint64 rows)
{
    lblprogress->setText(QStringLiteral("已读取 %1 行").arg(rows));
}

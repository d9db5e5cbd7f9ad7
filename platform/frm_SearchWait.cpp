/*
 * Shows a small frameless box with a moving picture. A timer steps the frame number and requests a
 * repaint, and paintEvent works out the picture from that number, so it moves only while the event
 * loop runs. The box is centred when it is shown.
 */
#include "frm_SearchWait.h"

#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QTimer>

namespace {
constexpr int kFrames = 8;
}

TSearchAnimation::TSearchAnimation(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("amtSearch"));
    setFixedSize(16, 16);
    m_timer = new QTimer(this);
    m_timer->setInterval(120);
    connect(m_timer, &QTimer::timeout, this, [this] {
        // Eight frames at 120 ms make one round of 960 ms.
        m_frame = (m_frame + 1) % kFrames;
        update();
    });
    m_timer->start();
}

bool TSearchAnimation::IsActive() const
{
    return m_timer->isActive();
}

void TSearchAnimation::SetActive(bool active)
{
    // Stopping keeps m_frame, so the picture freezes and a later start goes on from there.
    if (active)
        m_timer->start();
    else
        m_timer->stop();
}

void TSearchAnimation::paintEvent(QPaintEvent *)
{
    // A magnifying glass passing over a sheet of paper, one step per frame.
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::darkGray, 1));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(1.5, 1.5, 10, 13));
    // The glass moves right for half the frames and back for the rest: frame 0 gives x = 3, frame
    // 4 gives 8, frame 6 gives 5.5.
    const double x =
        3 + 5.0 * (m_frame < kFrames / 2 ? m_frame : kFrames - m_frame) / (kFrames / 2);
    p.setBrush(QColor(180, 210, 255, 180));
    p.setPen(QPen(Qt::black, 1.2));
    p.drawEllipse(QPointF(x + 2, 7), 3.2, 3.2);
    p.drawLine(QPointF(x + 4.3, 9.3), QPointF(x + 6.8, 11.8));
}

TfrmSearchWait::TfrmSearchWait(QWidget *owner)
    : QDialog(owner, Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("frmSearchWait"));
    QFont f;
    f.setFamilies({QStringLiteral("宋体"), QStringLiteral("Noto Sans CJK SC")});
    f.setPixelSize(12);
    setFont(f);
    setFixedSize(270, 41);
    // Without a caption bar only a thin dialog frame is left.
    auto *frame = new QFrame(this);
    frame->setFrameStyle(QFrame::Box | QFrame::Plain);
    frame->setLineWidth(1);
    frame->setGeometry(0, 0, 270, 41);
    Label1 = new QLabel(QStringLiteral("正在查询请稍候........"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->move(97, 14);
    Label1->adjustSize();
    amtSearch = new TSearchAnimation(this);
    amtSearch->move(52, 12);
}

void TfrmSearchWait::showEvent(QShowEvent *event)
{
    // The label may have been given a longer text by the caller.
    Label1->adjustSize();
    // Centres on the whole screen: at 1920 x 1080 from the origin, the box lands at (825, 519).
    // Without a screen its position is left alone.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());
    QDialog::showEvent(event);
}

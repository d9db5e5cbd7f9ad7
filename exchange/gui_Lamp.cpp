/*
 * Paints a lamp whose colour follows a flag, and two computer icons joined by a line with a moving
 * dot. A click does not switch the lamp: it emits Clicked and leaves SetOn to the owner. The line
 * widget's own timer advances the dot and asks for a repaint, and both steps take their geometry
 * from Picture and LineLength.
 */
#include "gui_Lamp.h"

#include <QIcon>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QTimer>

#include <algorithm>

TLamp::TLamp(QWidget *parent, QColor offColour) : QWidget(parent), off_(offColour)
{
    setFixedSize(16, 16);
}

void TLamp::SetOn(bool on)
{
    on_ = on;
    update();
}

void TLamp::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::darkGray);
    p.setBrush(on_ ? QColor(Qt::green) : off_);
    p.drawEllipse(rect().adjusted(1, 1, -1, -1));
}

void TLamp::mouseReleaseEvent(QMouseEvent *event)
{
    // A press that is dragged off the lamp before release does not count as a click.
    if (isEnabled() && rect().contains(event->position().toPoint()))
        emit Clicked();
}

TConnectionLine::TConnectionLine(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("pnlConnectionLine"));
    setMinimumHeight(40);
    auto *timer = new QTimer(this);
    connect(timer, &QTimer::timeout, this, [this] {
        const int length = LineLength();
        // A widget too narrow for a line has length 0, so the test also keeps the modulo from
        // dividing by zero.
        dot_ = length > 0 ? (dot_ + 1) % length : 0;
        update();
    });
    timer->start(50);
}

QRect TConnectionLine::Picture(bool left) const
{
    const int side = std::min(height() - 4, 32);
    const int top = (height() - side) / 2;
    return left ? QRect(2, top, side, side) : QRect(width() - side - 2, top, side, side);
}

int TConnectionLine::LineLength() const
{
    // The 8 leaves 4 pixels free at each icon. At 240 x 40 the icons are 32 wide, the left one
    // ends at 33 and the right one starts at 206, so the length is 206 - 33 - 8 = 165.
    return std::max(0, Picture(false).left() - Picture(true).right() - 8);
}

void TConnectionLine::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QIcon computer = style()->standardIcon(QStyle::SP_ComputerIcon);
    for (bool left : {true, false})
        computer.paint(&p, Picture(left));
    const int y = height() / 2;
    const int start = Picture(true).right() + 4;
    p.setPen(QPen(palette().color(QPalette::WindowText), 1));
    p.drawLine(start, y, start + LineLength(), y);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::red);
    p.drawEllipse(QPointF(start + dot_, y), 3, 3);
}

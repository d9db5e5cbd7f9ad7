#include "gui_Lamp.h"

#include <QMouseEvent>
#include <QPainter>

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
    if (isEnabled() && rect().contains(event->position().toPoint()))
        emit Clicked();
}

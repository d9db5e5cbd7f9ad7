#pragma once
// The MDI frame of a bill window whose grid widens for wide figures (the
// entry windows and the browsers): grown as large as the window then wants,
// and back to its size before the figures once they are gone (another
// bill), unless the operator sized the frame since.
#include <QSize>

class QWidget;

class TFigureFrame
{
public:
    // window: the MDI child; grid: the widget that changed its size, whose
    // layouts out to the window are brought up to date first.
    void Grow(QWidget *window, QWidget *grid);
    void Shrink(QWidget *window, QWidget *grid);

private:
    // The frame's size before figures widened it, and the size they widened
    // it to (invalid while they have not).
    QSize m_before;
    QSize m_forFigures;
};

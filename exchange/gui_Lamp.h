#pragma once
// A small round lamp: green when on, grey (or red, for a connection) when off.
// Clicking an enabled lamp emits Clicked, so two lamps can act as a pair of
// radio buttons.
#include <QColor>
#include <QWidget>

class TLamp : public QWidget
{
    Q_OBJECT
public:
    explicit TLamp(QWidget *parent = nullptr, QColor offColour = Qt::gray);
    bool IsOn() const { return on_; }
    void SetOn(bool on);
    QSize sizeHint() const override { return {16, 16}; }

signals:
    void Clicked();

protected:
    void paintEvent(QPaintEvent *) override;
    void mouseReleaseEvent(QMouseEvent *) override;

private:
    bool on_ = false;
    QColor off_;
};

// The two computers of an exchange and the line between them, along which a
// small red dot runs, one pixel every 50 ms, back to the start at the end.
class TConnectionLine : public QWidget
{
    Q_OBJECT
public:
    explicit TConnectionLine(QWidget *parent = nullptr);
    // How far the dot is along the line, in pixels.
    int DotOffset() const { return dot_; }
    int LineLength() const;
    QSize sizeHint() const override { return {240, 40}; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QRect Picture(bool left) const;
    int dot_ = 0;
};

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

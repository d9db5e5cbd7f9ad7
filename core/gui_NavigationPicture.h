#pragma once
// The navigation picture: the business flow of the store room drawn as boxes
// and arrows with their captions. A click on a box sends its command number
// as text, as the navigation movie did; boxes of commands that cannot run yet
// are drawn grey and send nothing.
#include <QWidget>
#include <functional>
#include <vector>

class TNavigationPicture : public QWidget
{
    Q_OBJECT
public:
    explicit TNavigationPicture(QWidget *parent = nullptr);

    // Which command numbers can run now (all when unset).
    void SetLivePredicate(std::function<bool(int number)> live);
    bool IsLive(int number) const;

    // Where a command's box lies in the widget; empty for an unknown number.
    QRect BoxRect(int number) const;
    // The command number under a point of the widget, 0 when none.
    int CommandAt(const QPoint &pos) const;

    // The logical canvas the picture is drawn on, stretched to the widget.
    static constexpr double kWidth = 1000;
    static constexpr double kHeight = 620;

signals:
    void FSCommand(const QString &command, const QString &args);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    struct TBox
    {
        int number;
        QRectF rect;
    };
    struct TGroup
    {
        QString title;
        QRectF rect;
    };
    struct TArrow
    {
        QPointF from;
        QPointF to;
        QString label;
    };

    QTransform ToWidget() const;
    const TBox *BoxOf(int number) const;

    std::vector<TBox> m_boxes;
    std::vector<TGroup> m_groups;
    std::vector<TArrow> m_arrows;
    std::function<bool(int)> m_live;
    int m_hover = 0;
};

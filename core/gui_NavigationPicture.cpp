/*
 * Lays out boxes, group frames and arrows once in the constructor, on a canvas of 1000 by 620
 * units, and afterwards only scales and paints them. ToWidget holds the one mapping from canvas to
 * widget: painting and BoxRect apply it, CommandAt inverts it, so the drawn and the clickable
 * areas agree at each size. The mouse handlers turn a position into a number with CommandAt,
 * filter it through IsLive, and then either keep it in m_hover for the next paint or emit it.
 * Number 0 means no box, so no box may carry it.
 */
#include "gui_NavigationPicture.h"

#include "fun_Navigation.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>

namespace {
constexpr double kBoxW = 118;
constexpr double kBoxH = 40;

// A number without a command definition gives an empty caption; its box is still drawn.
QString Caption(int number)
{
    const TNavCommandDef *c = FindNavCommand(number);
    return c ? QString::fromUtf8(c->label) : QString();
}

void DrawArrow(QPainter &p, QPointF from, QPointF to)
{
    p.drawLine(from, to);
    const double angle = std::atan2(to.y() - from.y(), to.x() - from.x());
    const double size = 9;
    QPolygonF head;
    // The two rear corners lie 9 units back from the tip, turned by pi/7 to either side of the
    // line. For an arrow pointing right (angle 0) they are about 8.1 units left of the tip and 3.9
    // above and below it.
    head << to << to - QPointF(size * std::cos(angle - M_PI / 7), size * std::sin(angle - M_PI / 7))
         << to - QPointF(size * std::cos(angle + M_PI / 7), size * std::sin(angle + M_PI / 7));
    p.save();
    p.setBrush(p.pen().color());
    p.drawPolygon(head);
    p.restore();
}
} // namespace

TNavigationPicture::TNavigationPicture(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Flash"));
    setMouseTracking(true);
    auto box = [this](int number, double x, double y) {
        m_boxes.push_back({number, QRectF(x, y, kBoxW, kBoxH)});
    };

    // Master data first: everything else stands on it.
    m_groups.push_back({QStringLiteral("基础档案"), QRectF(20, 40, 180, 400)});
    for (int i = 0; i < 5; ++i)
        box(41 + i, 51, 80 + i * 70);

    // Daily business: goods come in, move between store rooms and go out.
    m_groups.push_back({QStringLiteral("日常业务"), QRectF(250, 40, 480, 170)});
    box(11, 270, 80);
    box(13, 435, 80);
    box(12, 600, 80);
    box(21, 600, 150);

    // Stocktaking: count, compare, turn the differences into loss bills.
    m_groups.push_back({QStringLiteral("库存盘点"), QRectF(250, 240, 480, 200)});
    box(22, 270, 290);
    box(23, 435, 290);
    box(24, 600, 290);
    box(25, 600, 375);

    // Queries and statistics read what the bills posted.
    m_groups.push_back({QStringLiteral("查询统计"), QRectF(780, 40, 200, 400)});
    // The numbers are not consecutive: i = 0 and 1 give 26 and 27, i = 2 to 5 give 31 to 34.
    for (int i = 0; i < 6; ++i)
        box(i < 2 ? 26 + i : 31 + (i - 2), 821, 75 + i * 60);

    // System maintenance and the way out.
    m_groups.push_back({QStringLiteral("系统维护"), QRectF(20, 470, 960, 130)});
    const int maintenance[] = {51, 52, 53, 54, 55, 56, kNavExit};
    // A step of 135 leaves 17 units between boxes 118 wide; the seventh ends at 40 + 810 + 118 =
    // 968, inside the frame's right edge at 980.
    for (int i = 0; i < 7; ++i)
        box(maintenance[i], 40 + i * 135, 520);

    // These helpers dereference BoxOf unchecked, so the arrows must be built after the boxes, and
    // only between numbers added above.
    auto right = [this](int n) {
        const QRectF r = BoxOf(n)->rect;
        return QPointF(r.right(), r.center().y());
    };
    auto left = [this](int n) {
        const QRectF r = BoxOf(n)->rect;
        return QPointF(r.left(), r.center().y());
    };
    auto top = [this](int n) { return QPointF(BoxOf(n)->rect.center().x(), BoxOf(n)->rect.top()); };
    auto bottom = [this](int n) {
        return QPointF(BoxOf(n)->rect.center().x(), BoxOf(n)->rect.bottom());
    };
    // Arrows given as plain points join group frames, not boxes: 200 is the right edge of the
    // first frame (20 + 180) and 250 the left edge of the next. Moving a frame means changing them
    // by hand.
    m_arrows = {
        {QPointF(200, 120), QPointF(250, 120), QString()},
        {QPointF(200, 340), QPointF(250, 340), QString()},
        {right(11), left(13), QString()},
        {right(13), left(12), QString()},
        {right(22), left(23), QString()},
        {right(23), left(24), QString()},
        {bottom(24), top(25), QString()},
        {top(24), bottom(21), QStringLiteral("生成损溢单")},
        {QPointF(730, 125), QPointF(780, 125), QString()},
        {QPointF(730, 340), QPointF(780, 340), QString()},
    };
}

const TNavigationPicture::TBox *TNavigationPicture::BoxOf(int number) const
{
    for (const TBox &b : m_boxes)
        if (b.number == number)
            return &b;
    return nullptr;
}

void TNavigationPicture::SetLivePredicate(std::function<bool(int)> live)
{
    m_live = std::move(live);
    update();
}

bool TNavigationPicture::IsLive(int number) const
{
    // Asked anew at each paint and mouse event, nothing is cached. The predicate must also accept
    // 0, which mouseMoveEvent passes when the pointer is on no box.
    return !m_live || m_live(number);
}

QTransform TNavigationPicture::ToWidget() const
{
    // Stretched to the widget's size, as the movie was played "exact fit".
    return QTransform::fromScale(width() / kWidth, height() / kHeight);
}

QRect TNavigationPicture::BoxRect(int number) const
{
    const TBox *b = BoxOf(number);
    // Rounded outwards to whole pixels, so the result covers the whole box.
    return b ? ToWidget().mapRect(b->rect).toAlignedRect() : QRect();
}

int TNavigationPicture::CommandAt(const QPoint &pos) const
{
    // In a widget of 500 by 310, the point (150, 50) maps back to (300, 100), which lies in box 11
    // (270 to 388 by 80 to 120).
    const QPointF logical = ToWidget().inverted().map(QPointF(pos));
    for (const TBox &b : m_boxes)
        if (b.rect.contains(logical))
            return b.number;
    return 0;
}

void TNavigationPicture::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Filled before the transform is set, because rect() is in widget pixels.
    p.fillRect(rect(), palette().window());
    p.setTransform(ToWidget());

    QFont groupFont = font();
    // Pixel sizes count in canvas units here, so the text stretches with the picture.
    groupFont.setPixelSize(15);
    groupFont.setBold(true);
    QFont boxFont = font();
    boxFont.setPixelSize(14);

    for (const TGroup &g : m_groups) {
        p.setPen(QPen(QColor(70, 110, 160), 1.5));
        p.setBrush(QColor(235, 242, 250));
        p.drawRoundedRect(g.rect, 10, 10);
        p.setFont(groupFont);
        p.setPen(QColor(40, 70, 120));
        p.drawText(g.rect.adjusted(12, 6, 0, 0), Qt::AlignLeft | Qt::AlignTop, g.title);
    }

    QFont labelFont = font();
    labelFont.setPixelSize(12);
    p.setFont(labelFont);
    for (const TArrow &a : m_arrows) {
        p.setPen(QPen(QColor(200, 110, 30), 2.2));
        DrawArrow(p, a.from, a.to);
        if (!a.label.isEmpty()) {
            p.setPen(QColor(150, 80, 20));
            // The label sits just above the arrow's middle. Between boxes 24 and 21 the middle is
            // (659, 240), so the text takes y 220 to 236, in the gap between the frames ending at
            // 210 and starting at 240.
            const QPointF mid = (a.from + a.to) / 2;
            p.drawText(QRectF(mid.x() - 60, mid.y() - 20, 120, 16), Qt::AlignCenter, a.label);
        }
    }

    p.setFont(boxFont);
    for (const TBox &b : m_boxes) {
        const bool live = IsLive(b.number);
        const bool hover = live && b.number == m_hover;
        const bool exit = b.number == kNavExit;
        // Later choices win: the hover colour replaces the exit colour, and grey replaces both.
        QColor fill = exit ? QColor(250, 225, 220) : QColor(255, 255, 255);
        if (hover)
            fill = QColor(255, 236, 170);
        if (!live)
            fill = QColor(228, 228, 228);
        p.setPen(QPen(live ? QColor(50, 90, 140) : QColor(170, 170, 170), hover ? 2.4 : 1.4));
        p.setBrush(fill);
        p.drawRoundedRect(b.rect, 6, 6);
        p.setPen(live ? QColor(20, 20, 20) : QColor(150, 150, 150));
        p.drawText(b.rect, Qt::AlignCenter, Caption(b.number));
    }
}

void TNavigationPicture::mouseMoveEvent(QMouseEvent *event)
{
    const int n = CommandAt(event->position().toPoint());
    const int hover = IsLive(n) ? n : 0;
    // Repaints only when the pointer enters another box or leaves one, not at each move.
    if (hover != m_hover) {
        m_hover = hover;
        setCursor(hover ? Qt::PointingHandCursor : Qt::ArrowCursor);
        update();
    }
    QWidget::mouseMoveEvent(event);
}

void TNavigationPicture::leaveEvent(QEvent *event)
{
    m_hover = 0;
    update();
    QWidget::leaveEvent(event);
}

void TNavigationPicture::mouseReleaseEvent(QMouseEvent *event)
{
    QWidget::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton)
        return;
    // The box under the release decides; 0 is sorted out before the predicate is asked.
    const int n = CommandAt(event->position().toPoint());
    if (n && IsLive(n))
        emit FSCommand(QString::number(n), QString());
}

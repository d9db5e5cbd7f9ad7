/*
 * Runs a window in which a bill's print layout is drawn and edited on a page scene measured in
 * millimetres. A scheme loaded from the database becomes scene items; dragging or typing changes
 * those items, and the scheme is rebuilt from them for saving or preview, so between loading and
 * saving the scene holds the layout. The items report geometry changes to the window, which
 * refreshes the property fields, while the fields write back to the selected item. A shared
 * filling flag breaks that loop: code that sets widgets or items in bulk must raise it first.
 */
#include "gui_PrintDesigner.h"

#include "gui_PrintLayout.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFontComboBox>
#include <QFormLayout>
#include <QGraphicsLineItem>
#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsView>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QFontMetricsF>
#include <QPainter>
#include <QPushButton>
#include <QSpinBox>
#include <QStyleOptionGraphicsItem>
#include <QTableWidget>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Screen pixels per millimetre of the page at 100 %.
constexpr double kViewScale = 3.2;
// How near (mm) to a corner or a line's end the mouse grabs it for resizing.
constexpr double kGrip = 1.8;
// Smallest width and height, in millimetres, that a box gets from dragging its corner or from the
// typed size fields; a box of zero size would leave nothing to grab.
constexpr double kMinSize = 2.0;

// Rounds to the half-millimetre grid: 12.3 becomes 24.6, rounds to 25 and gives 12.5. Negative
// positions are rounded in the same way.
double Snap(double mm)
{
    return std::round(mm * 2.0) / 2.0;
}

// One entry of the paper list. The code is what the paper combo box carries as item data and what
// a scheme stores as its paper size.
struct TPaperDef
{
    int code;
    const char *name;
    double width, height; // portrait
};
// Sizes are upright, and PaperMm() swaps them for landscape. The entry with code 0 has no size of
// its own: its zero width makes PaperMm() read the size fields, and ShowScheme() falls back to it
// for a code that is not listed.
const TPaperDef kPapers[] = {{9, "A4", 210, 297},      {11, "A5", 148, 210},
                             {8, "A3", 297, 420},      {13, "B5", 182, 257},
                             {12, "B4", 257, 364},     {1, "Letter", 215.9, 279.4},
                             {0, "自定义", 0, 0}};

// Builds the comma-separated font text that ParseFontSpec() reads back: the family is the third
// field, the size the fourth and the bold flag the fifth. The three values go into one arg() call,
// so a percent sign inside a family name is not taken for a further placeholder.
QString ComposeFont(const QString &family, double size, bool bold)
{
    return QStringLiteral("1, 0, %1, %2, %3, 0, 0")
        .arg(family, QString::number(size), bold ? QStringLiteral("1") : QStringLiteral("0"));
}

// Lets an item without a font text be drawn and edited like one with the default font. A text of
// nothing but blanks counts as missing.
QString SpecOrDefault(const QString &spec)
{
    return spec.trimmed().isEmpty() ? QStringLiteral("1, 0, 宋体, 10, 0, 0, 0") : spec;
}

// An alignment value other than centre or right is treated as left, so an unexpected number from a
// stored scheme still draws. Vertically the text is centred in all three cases.
Qt::Alignment QtAlignOf(int align)
{
    switch (align) {
    case paCenter:
        return Qt::AlignHCenter | Qt::AlignVCenter;
    case paRight:
        return Qt::AlignRight | Qt::AlignVCenter;
    default:
        return Qt::AlignLeft | Qt::AlignVCenter;
    }
}

// Cut in its middle, both ends kept: an item's name in brackets keeps them
// and loses the middle of the name first, its end last ("[入…月]", "[…月]").
QString MiddleElided(const QFontMetricsF &fm, const QString &text, double width)
{
    if (fm.horizontalAdvance(text) <= width)
        return text;
    // More than two characters are needed, so that a bare "[]" is not taken for a bracketed name
    // with nothing inside to shorten.
    const bool bracketed = text.size() > 2 && text.startsWith(u'[') && text.endsWith(u']');
    const QString open = bracketed ? QStringLiteral("[") : QString();
    const QString close = bracketed ? QStringLiteral("]") : QString();
    const QString name = bracketed ? text.mid(1, text.size() - 2) : text;
    // Tries the longest remainder first, so as much of the name as possible survives. The tail
    // gets the odd character: for "[入库年月]" the first try keeps three, one in front and two behind,
    // giving "[入…年月]".
    for (qsizetype kept = name.size() - 1; kept >= 1; --kept) {
        const qsizetype head = kept / 2;
        const QString shown =
            open + name.left(head) + QChar(0x2026) + name.right(kept - head) + close;
        if (fm.horizontalAdvance(shown) <= width)
            return shown;
    }
    // Reached when not even one character with the ellipsis and brackets fits, or when the name is
    // empty; Qt then decides what is left of the text.
    return fm.elidedText(text, Qt::ElideLeft, width);
}

// Text drawn in millimetres: the painter works in tenths so that small
// type keeps its shape.
void DrawText(QPainter *p, const QRectF &rect, const QString &text, const QString &fontSpec,
              int align, const QColor &color)
{
    // The font and rectangle come back in tenths of a millimetre, already shrunk to fit, which is
    // why the painter is scaled by 0.1 below before they are used. DesignBoxText() and this scale
    // must change together.
    const TDesignText t = DesignBoxText(rect, text, fontSpec);
    // Saving and restoring keeps the scale, font and pen from leaking into what the caller draws
    // next, since paint() calls this in a loop over the table's columns.
    p->save();
    p->scale(0.1, 0.1);
    p->setFont(t.font);
    p->setPen(color);
    p->drawText(t.rect, int(QtAlignOf(align).toInt()) | Qt::TextSingleLine, t.shown);
    p->restore();
}

} // namespace

// Works out how a text is shown in a box given in millimetres: the font, the rectangle in tenths
// of a millimetre and the possibly shortened text. It steps down in three stages, from the full
// size to smaller type no less than half of it, and then to a cut text.
TDesignText DesignBoxText(const QRectF &rect, const QString &text, const QString &fontSpec)
{
    const TFontSpec f = ParseFontSpec(SpecOrDefault(fontSpec));
    // A missing or unusable size counts as 10 points, the same fallback that FillProperties()
    // shows in the size field.
    const double points = f.pointSize > 0 ? f.pointSize : 10;
    TDesignText t;
    t.font = PrintFont(f.family.isEmpty() ? QStringLiteral("宋体") : f.family, 10, f.bold,
                       f.italic);
    // Replaces the size given to PrintFont() by one in pixels, where a pixel stands for a tenth of
    // a millimetre. Ten points are 10 * 25.4 / 72 = 3.53 mm, so the font gets 35 pixels whatever
    // the screen's resolution.
    t.font.setPixelSize(qMax(1, int(std::lround(points * 25.4 / 72.0 * 10))));
    // Half a millimetre is kept free at the left and right. A box 40 mm wide at x = 15 becomes a
    // rectangle starting at 155 and 390 wide.
    t.rect = QRectF(rect.x() * 10, rect.y() * 10, rect.width() * 10, rect.height() * 10)
                 .adjusted(5, 0, -5, 0);
    // An item narrower than its name ("[入库年]") shows it in smaller type,
    // as the print makes a long text fit; cut at last in its middle.
    t.shown = text;
    const double need = QFontMetricsF(t.font).horizontalAdvance(text);
    const double width = t.rect.width();
    // A box narrower than its two margins has no positive width; it keeps the full text and size,
    // since there is nothing to scale towards.
    if (need > width && width > 0) {
        const int smallest = qMax(1, t.font.pixelSize() / 2);
        // Shrinks in proportion to the missing room: at 35 pixels, a text needing 500 in a width
        // of 390 gets 27. The floor here is 17, half of 35 rounded down.
        t.font.setPixelSize(qMax(smallest, int(t.font.pixelSize() * width / need)));
        // Text width does not follow the pixel size exactly, so the computed size can still be
        // slightly too wide; stepping down one pixel at a time settles it.
        while (t.font.pixelSize() > smallest &&
               QFontMetricsF(t.font).horizontalAdvance(text) > width)
            t.font.setPixelSize(t.font.pixelSize() - 1);
        // Returns the text unchanged if the smaller type was enough; otherwise the type is at its
        // floor and the middle is cut.
        t.shown = MiddleElided(QFontMetricsF(t.font), text, width);
    }
    return t;
}

// ---------------------------------------------------------------------------
// Items of the page

struct TDesignColumn
{
    int dataNo = 0;
    double offset = 0; // from the table's left edge
    int align = paLeft;
    QString font;
};

// A rectangle on the page that stands for a data item, a fixed text or the whole line table. Its
// local rectangle starts at (0, 0) and its scene position is the top left corner on the page, both
// in millimetres; the resizing code relies on that origin. Position changes snap to the grid and
// are reported to the designer, which has to outlive the item.
class TDesignBox : public QGraphicsRectItem
{
public:
    enum Kind
    {
        Cell,
        Label,
        Table
    };
    TDesignBox(TfrmPrintDesigner *designer, int kind, const QRectF &rect)
        : m_designer(designer), m_kind(kind)
    {
        // Position and size are set before the flags below. Without ItemSendsGeometryChanges Qt
        // does not call itemChange() for the position, so a box loaded at 12.3 mm stays there
        // instead of snapping to 12.5, and the designer is not told of a change.
        setRect(QRectF(QPointF(0, 0), rect.size()));
        setPos(rect.topLeft());
        setFlags(ItemIsMovable | ItemIsSelectable | ItemSendsGeometryChanges | ItemIsFocusable);
        setAcceptHoverEvents(true);
        // The table lies under the other boxes, so that cells and labels placed over it can still
        // be clicked.
        setZValue(kind == Table ? 1 : 2);
    }

    int kind() const { return m_kind; }
    QRectF PageRect() const { return QRectF(pos(), rect().size()); }
    // Moves and resizes the box in one step. The position passes through itemChange() and snaps,
    // while the size is taken as given. The rectangle is set before the position, so the
    // designer's callback already sees the new size.
    void SetPageRect(const QRectF &r)
    {
        prepareGeometryChange();
        setRect(QRectF(QPointF(0, 0), r.size()));
        setPos(r.topLeft());
    }

    int dataNo = 0;
    QString text;
    int align = paLeft;
    QString font;
    int rows = 1;                  // the line table's rows per page
    QList<TDesignColumn> columns;  // the line table's columns, by ColNo
    QString caption;               // what a cell shows: its data item

    // Draws the box with pen widths in millimetres, since the scene's unit is the millimetre.
    // Selection shows as a thicker solid frame plus a small square at the corner that can be
    // dragged.
    void paint(QPainter *p, const QStyleOptionGraphicsItem *, QWidget *) override
    {
        const QRectF r = rect();
        const bool selected = isSelected();
        QPen pen(selected ? QColor(0, 90, 220) : QColor(150, 150, 150));
        pen.setWidthF(selected ? 0.4 : 0.2);
        pen.setStyle(selected ? Qt::SolidLine : Qt::DashLine);
        p->setPen(pen);
        p->setBrush(m_kind == Cell ? QColor(235, 245, 255, 120) : Qt::transparent);
        p->drawRect(r);
        if (m_kind == Table) {
            QPen grid(QColor(170, 170, 170));
            grid.setWidthF(0.15);
            grid.setStyle(Qt::DotLine);
            p->setPen(grid);
            // A table 60 mm high with 10 rows gets a line every 6 mm. The lower bound of one row
            // avoids a division by zero.
            const double rowH = r.height() / qMax(1, rows);
            for (int i = 1; i < rows; ++i)
                p->drawLine(QPointF(r.left(), i * rowH), QPointF(r.right(), i * rowH));
            // Column names are drawn in the first row alone, as a heading for what each column
            // will hold.
            for (int c = 0; c < columns.size(); ++c) {
                const double x = columns.at(c).offset;
                const double next = c + 1 < columns.size() ? columns.at(c + 1).offset : r.width();
                // A divider on or beyond the frame is left out, so a column set too far right does
                // not draw a line outside the table.
                if (x > 0 && x < r.width())
                    p->drawLine(QPointF(x, 0), QPointF(x, r.height()));
                // Columns are drawn in list order, not sorted by offset. If the next one starts at
                // the same place or further left, there is no room between them and the name is
                // skipped.
                if (next > x)
                    DrawText(p, QRectF(x, 0, next - x, qMin(rowH, r.height())),
                             QStringLiteral("[%1]").arg(m_designer->Dictionary().formNames.value(
                                 columns.at(c).dataNo)),
                             columns.at(c).font, columns.at(c).align, QColor(0, 100, 0));
            }
        } else if (m_kind == Cell) {
            DrawText(p, r, QStringLiteral("[%1]").arg(caption), font, align, QColor(0, 0, 160));
        } else {
            DrawText(p, r, text, font, align, Qt::black);
        }
        if (selected) {
            p->setBrush(QColor(0, 90, 220));
            p->setPen(Qt::NoPen);
            p->drawRect(QRectF(r.bottomRight() - QPointF(1.2, 1.2), QSizeF(1.2, 1.2)));
        }
    }

protected:
    // Hooks into Qt's change notifications. The first one arrives before a move and may replace
    // the position, which is how snapping works; the second arrives afterwards, when the designer
    // can read the final place.
    QVariant itemChange(GraphicsItemChange change, const QVariant &value) override
    {
        if (change == ItemPositionChange) {
            const QPointF p = value.toPointF();
            return QPointF(Snap(p.x()), Snap(p.y()));
        }
        if (change == ItemPositionHasChanged)
            m_designer->ItemGeometryChanged(this);
        // The selected box lies above its neighbours while it is worked on.
        if (change == ItemSelectedHasChanged)
            setZValue((m_kind == Table ? 1 : 2) + (value.toBool() ? 10 : 0));
        return QGraphicsRectItem::itemChange(change, value);
    }
    // Decides between resizing and moving at the moment of the press, so the choice holds for the
    // whole drag even if the pointer leaves the corner. The base class is still called, because it
    // handles the selection.
    void mousePressEvent(QGraphicsSceneMouseEvent *event) override
    {
        const QPointF corner = rect().bottomRight();
        m_resizing = event->button() == Qt::LeftButton &&
                     QLineF(event->pos(), corner).length() <= kGrip;
        QGraphicsRectItem::mousePressEvent(event);
    }
    void mouseMoveEvent(QGraphicsSceneMouseEvent *event) override
    {
        if (!m_resizing) {
            QGraphicsRectItem::mouseMoveEvent(event);
            return;
        }
        prepareGeometryChange();
        // The pointer position is local to the box, whose top left corner is (0, 0), so the
        // coordinates are the new width and height themselves. Pulling past that corner stops at
        // the minimum size.
        setRect(QRectF(0, 0, qMax(kMinSize, Snap(event->pos().x())),
                       qMax(kMinSize, Snap(event->pos().y()))));
        // Changing the rectangle alone does not raise a position change, so the designer has to be
        // told here.
        m_designer->ItemGeometryChanged(this);
    }
    void mouseReleaseEvent(QGraphicsSceneMouseEvent *event) override
    {
        m_resizing = false;
        QGraphicsRectItem::mouseReleaseEvent(event);
    }
    // Uses the same distance test as mousePressEvent(), so the cursor announces what a press at
    // this point would do.
    void hoverMoveEvent(QGraphicsSceneHoverEvent *event) override
    {
        setCursor(QLineF(event->pos(), rect().bottomRight()).length() <= kGrip
                      ? Qt::SizeFDiagCursor
                      : Qt::SizeAllCursor);
    }

private:
    TfrmPrintDesigner *m_designer;
    int m_kind;
    bool m_resizing = false;
};

// A straight line on the page. Its first end is the item's position and its local line starts at
// (0, 0): from (10, 20) to (50, 20) it is placed at (10, 20) with the local line ending at (40,
// 0). As with the boxes, a move snaps and is reported to the designer.
class TDesignLine : public QGraphicsLineItem
{
public:
    TDesignLine(TfrmPrintDesigner *designer, const QLineF &line) : m_designer(designer)
    {
        // As in TDesignBox, the geometry is set before the flags so that a loaded line keeps its
        // exact position and reports nothing.
        setLine(QLineF(QPointF(0, 0), line.p2() - line.p1()));
        setPos(line.p1());
        setFlags(ItemIsMovable | ItemIsSelectable | ItemSendsGeometryChanges);
        setZValue(3);
        Restyle();
    }

    int width = 0;
    int color = 0;

    QLineF PageLine() const { return line().translated(pos()); }
    // Takes both ends in page coordinates. The local line is set before the position, because
    // moving the item calls the designer, which reads the ends back through PageLine().
    void SetPageLine(const QLineF &l)
    {
        prepareGeometryChange();
        setLine(QLineF(QPointF(0, 0), l.p2() - l.p1()));
        setPos(l.p1());
    }
    // Has to be called after the width or colour field is changed, as the pen is not derived from
    // them by itself.
    void Restyle()
    {
        // The lowest byte is red, the next green and the third blue, so 0x0000FF is pure red and 0
        // is black.
        QPen pen(QColor(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF));
        // The width is in points: 2 becomes 0.71 mm. Width 0 is drawn 0.2 mm thick so that the
        // line stays visible.
        pen.setWidthF(qMax(0.2, width * 25.4 / 72.0));
        setPen(pen);
    }
    // Hit testing uses a strip 1.5 mm wide around the line, independent of the pen's thickness.
    QPainterPath shape() const override
    {
        // A thin line is still easy to grab.
        QPainterPathStroker s;
        s.setWidth(1.5);
        QPainterPath path;
        path.moveTo(line().p1());
        path.lineTo(line().p2());
        return s.createStroke(path);
    }
    void paint(QPainter *p, const QStyleOptionGraphicsItem *o, QWidget *w) override
    {
        // The base class would draw its own dashed frame around a selected line. Clearing the flag
        // in a copy of the options suppresses it, and the wide translucent stroke laid underneath
        // marks the selection instead.
        QStyleOptionGraphicsItem plain(*o);
        plain.state &= ~QStyle::State_Selected;
        if (isSelected()) {
            QPen glow(QColor(0, 90, 220, 110));
            glow.setWidthF(1.0);
            p->setPen(glow);
            p->drawLine(line());
        }
        QGraphicsLineItem::paint(p, &plain, w);
    }

protected:
    QVariant itemChange(GraphicsItemChange change, const QVariant &value) override
    {
        if (change == ItemPositionChange) {
            const QPointF p = value.toPointF();
            return QPointF(Snap(p.x()), Snap(p.y()));
        }
        if (change == ItemPositionHasChanged)
            m_designer->ItemGeometryChanged(this);
        return QGraphicsLineItem::itemChange(change, value);
    }
    void mousePressEvent(QGraphicsSceneMouseEvent *event) override
    {
        // 0 moves the whole line, 1 drags its first end and 2 its second. The first end is tested
        // first, so on a line short enough for both to be within reach it wins.
        m_end = 0;
        if (event->button() == Qt::LeftButton) {
            if (QLineF(event->pos(), line().p1()).length() <= kGrip)
                m_end = 1;
            else if (QLineF(event->pos(), line().p2()).length() <= kGrip)
                m_end = 2;
        }
        QGraphicsLineItem::mousePressEvent(event);
    }
    void mouseMoveEvent(QGraphicsSceneMouseEvent *event) override
    {
        if (m_end == 0) {
            QGraphicsLineItem::mouseMoveEvent(event);
            return;
        }
        // Works in page coordinates: dragging the first end moves the item's own origin, so local
        // coordinates would shift under the pointer during the drag.
        QLineF l = PageLine();
        const QPointF at(Snap(event->scenePos().x()), Snap(event->scenePos().y()));
        if (m_end == 1)
            l.setP1(at);
        else
            l.setP2(at);
        SetPageLine(l);
        // Needed for the second end, where the position stays the same and itemChange() is not
        // called.
        m_designer->ItemGeometryChanged(this);
    }
    void mouseReleaseEvent(QGraphicsSceneMouseEvent *event) override
    {
        m_end = 0;
        QGraphicsLineItem::mouseReleaseEvent(event);
    }

private:
    TfrmPrintDesigner *m_designer;
    int m_end = 0;
};

// ---------------------------------------------------------------------------
// The window

TfrmPrintDesigner::TfrmPrintDesigner(const QSqlDatabase &db, TPrintDesignerPrompts prompts,
                                     const TBillPrintFeatures &features, QWidget *parent)
    : QDialog(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                          Qt::WindowMaximizeButtonHint),
      m_db(db), m_prompts(std::move(prompts)), m_features(features)
{
    setObjectName(QStringLiteral("frmPrintDesigner"));
    setWindowTitle(QStringLiteral("打印单据设计"));

    // Without keyboard tracking the value is reported when typing is finished, not after each
    // digit. Otherwise typing "120" would move the item to 1, then 12, then 120.
    auto spin = [this](const char *name, double min, double max, double step = 0.5) {
        auto *s = new QDoubleSpinBox(this);
        s->setObjectName(QLatin1String(name));
        s->setRange(min, max);
        s->setDecimals(1);
        s->setSingleStep(step);
        s->setSuffix(QStringLiteral(" mm"));
        s->setKeyboardTracking(false);
        return s;
    };
    auto button = [this](const char *name, const QString &text) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(QLatin1String(name));
        // In a dialog, Enter would trigger an auto-default button; turning that off lets Enter
        // finish the typing in a field without pressing one.
        b->setAutoDefault(false);
        return b;
    };

    // Kind and page.
    cbKind = new QComboBox(this);
    cbKind->setObjectName(QStringLiteral("cbKind"));
    cbPaper = new QComboBox(this);
    cbPaper->setObjectName(QStringLiteral("cbPaper"));
    for (const TPaperDef &p : kPapers)
        cbPaper->addItem(QString::fromUtf8(p.name), p.code);
    edtPaperWidth = spin("edtPaperWidth", 50, 1000);
    edtPaperHeight = spin("edtPaperHeight", 50, 1000);
    cbOrientation = new QComboBox(this);
    cbOrientation->setObjectName(QStringLiteral("cbOrientation"));
    cbOrientation->addItem(QStringLiteral("纵向"), 1);
    cbOrientation->addItem(QStringLiteral("横向"), 2);
    edtShiftTop = spin("edtShiftTop", -100, 100);
    edtShiftLeft = spin("edtShiftLeft", -100, 100);

    // Page view.
    scene = new QGraphicsScene(this);
    pageView = new QGraphicsView(scene, this);
    pageView->setObjectName(QStringLiteral("pageView"));
    pageView->setRenderHint(QPainter::Antialiasing);
    pageView->setBackgroundBrush(QColor(128, 128, 128));
    pageView->setDragMode(QGraphicsView::RubberBandDrag);
    // One scene unit is a millimetre, so the scale belongs to the view alone and no item
    // coordinate has to be converted for display.
    pageView->scale(kViewScale, kViewScale);
    connect(scene, &QGraphicsScene::selectionChanged, this, &TfrmPrintDesigner::SelectionChanged);

    // Item properties.
    grpItem = new QGroupBox(QStringLiteral("选中的项目"), this);
    grpItem->setObjectName(QStringLiteral("grpItem"));
    lblItem = new QLabel(grpItem);
    lblItem->setObjectName(QStringLiteral("lblItem"));
    edtX = spin("edtX", -50, 1000);
    edtY = spin("edtY", -50, 1000);
    // The lower bound is negative because these two fields hold the end point of a line when one
    // is selected. For a box ApplyProperties() raises smaller values to the minimum size.
    edtW = spin("edtW", -1000, 1000);
    edtH = spin("edtH", -1000, 1000);
    cbData = new QComboBox(this);
    cbData->setObjectName(QStringLiteral("cbData"));
    edtText = new QLineEdit(this);
    edtText->setObjectName(QStringLiteral("edtText"));
    cbAlign = new QComboBox(this);
    cbAlign->setObjectName(QStringLiteral("cbAlign"));
    cbAlign->addItem(QStringLiteral("左对齐"), paLeft);
    cbAlign->addItem(QStringLiteral("居中"), paCenter);
    cbAlign->addItem(QStringLiteral("右对齐"), paRight);
    cbFont = new QFontComboBox(this);
    cbFont->setObjectName(QStringLiteral("cbFont"));
    cbFont->setEditable(true);
    edtFontSize = new QDoubleSpinBox(this);
    edtFontSize->setObjectName(QStringLiteral("edtFontSize"));
    edtFontSize->setRange(4, 72);
    edtFontSize->setDecimals(1);
    edtFontSize->setSuffix(QStringLiteral(" 磅"));
    edtFontSize->setKeyboardTracking(false);
    chkBold = new QCheckBox(QStringLiteral("粗体"), this);
    chkBold->setObjectName(QStringLiteral("chkBold"));
    edtLineWidth = new QSpinBox(this);
    edtLineWidth->setObjectName(QStringLiteral("edtLineWidth"));
    edtLineWidth->setRange(0, 10);
    edtLineWidth->setSuffix(QStringLiteral(" 磅"));
    auto *itemForm = new QFormLayout(grpItem);
    itemForm->addRow(lblItem);
    itemForm->addRow(QStringLiteral("左(X)："), edtX);
    itemForm->addRow(QStringLiteral("上(Y)："), edtY);
    itemForm->addRow(QStringLiteral("宽："), edtW);
    itemForm->addRow(QStringLiteral("高："), edtH);
    itemForm->addRow(QStringLiteral("数据项："), cbData);
    itemForm->addRow(QStringLiteral("文字："), edtText);
    itemForm->addRow(QStringLiteral("对齐："), cbAlign);
    itemForm->addRow(QStringLiteral("字体："), cbFont);
    auto *sizeRow = new QHBoxLayout;
    sizeRow->addWidget(edtFontSize);
    sizeRow->addWidget(chkBold);
    itemForm->addRow(QStringLiteral("字号："), sizeRow);
    itemForm->addRow(QStringLiteral("线宽："), edtLineWidth);

    // The line table.
    auto *grpTable = new QGroupBox(QStringLiteral("表格"), this);
    grpTable->setObjectName(QStringLiteral("grpTable"));
    edtRows = new QSpinBox(grpTable);
    edtRows->setObjectName(QStringLiteral("edtRows"));
    edtRows->setRange(1, 200);
    edtRows->setKeyboardTracking(false);
    tblColumns = new QTableWidget(0, 3, grpTable);
    tblColumns->setObjectName(QStringLiteral("tblColumns"));
    tblColumns->setHorizontalHeaderLabels(
        {QStringLiteral("数据项"), QStringLiteral("左边距(mm)"), QStringLiteral("对齐")});
    tblColumns->horizontalHeader()->setStretchLastSection(true);
    tblColumns->verticalHeader()->setVisible(false);
    btnAddColumn = button("btnAddColumn", QStringLiteral("增加列"));
    btnDeleteColumn = button("btnDeleteColumn", QStringLiteral("删除列"));
    auto *tableLayout = new QVBoxLayout(grpTable);
    auto *rowsRow = new QHBoxLayout;
    rowsRow->addWidget(new QLabel(QStringLiteral("每页行数："), grpTable));
    rowsRow->addWidget(edtRows, 1);
    tableLayout->addLayout(rowsRow);
    tableLayout->addWidget(tblColumns, 1);
    auto *colButtons = new QHBoxLayout;
    colButtons->addWidget(btnAddColumn);
    colButtons->addWidget(btnDeleteColumn);
    tableLayout->addLayout(colButtons);

    // Commands.
    btnAddCell = button("btnAddCell", QStringLiteral("添加数据项"));
    btnAddLabel = button("btnAddLabel", QStringLiteral("添加文字"));
    btnAddLine = button("btnAddLine", QStringLiteral("添加线条"));
    btnAddTable = button("btnAddTable", QStringLiteral("添加表格"));
    btnDelete = button("btnDelete", QStringLiteral("删除"));
    btnPreview = button("btnPreview", QStringLiteral("预览"));
    btnSave = button("btnSave", QStringLiteral("保存"));
    btnExit = button("btnExit", QStringLiteral("退出"));

    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("单据："), this));
    top->addWidget(cbKind);
    top->addSpacing(12);
    top->addWidget(new QLabel(QStringLiteral("纸张："), this));
    top->addWidget(cbPaper);
    top->addWidget(edtPaperWidth);
    top->addWidget(new QLabel(QStringLiteral("×"), this));
    top->addWidget(edtPaperHeight);
    top->addWidget(cbOrientation);
    top->addSpacing(12);
    top->addWidget(new QLabel(QStringLiteral("整体下移："), this));
    top->addWidget(edtShiftTop);
    top->addWidget(new QLabel(QStringLiteral("整体右移："), this));
    top->addWidget(edtShiftLeft);
    top->addStretch();
    auto *commands = new QHBoxLayout;
    for (QPushButton *b : {btnAddCell, btnAddLabel, btnAddLine, btnAddTable, btnDelete})
        commands->addWidget(b);
    commands->addStretch();
    for (QPushButton *b : {btnPreview, btnSave, btnExit})
        commands->addWidget(b);
    auto *side = new QVBoxLayout;
    side->addWidget(grpItem);
    side->addWidget(grpTable, 1);
    auto *middle = new QHBoxLayout;
    middle->addWidget(pageView, 1);
    middle->addLayout(side);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(commands);
    layout->addLayout(middle, 1);
    resize(1180, 820);

    // Typed values apply at once.
    for (QDoubleSpinBox *s : {edtX, edtY, edtW, edtH, edtFontSize})
        connect(s, &QDoubleSpinBox::valueChanged, this, &TfrmPrintDesigner::ApplyProperties);
    connect(cbData, &QComboBox::currentIndexChanged, this, &TfrmPrintDesigner::ApplyProperties);
    connect(edtText, &QLineEdit::textEdited, this, &TfrmPrintDesigner::ApplyProperties);
    connect(cbAlign, &QComboBox::currentIndexChanged, this, &TfrmPrintDesigner::ApplyProperties);
    connect(cbFont, &QFontComboBox::currentFontChanged, this, &TfrmPrintDesigner::ApplyProperties);
    connect(chkBold, &QCheckBox::toggled, this, &TfrmPrintDesigner::ApplyProperties);
    connect(edtLineWidth, &QSpinBox::valueChanged, this, &TfrmPrintDesigner::ApplyProperties);
    connect(edtRows, &QSpinBox::valueChanged, this, &TfrmPrintDesigner::ApplyColumns);
    connect(tblColumns, &QTableWidget::cellChanged, this, &TfrmPrintDesigner::ApplyColumns);
    connect(cbPaper, &QComboBox::currentIndexChanged, this, &TfrmPrintDesigner::PaperChosen);
    for (QDoubleSpinBox *s : {edtPaperWidth, edtPaperHeight, edtShiftTop, edtShiftLeft})
        connect(s, &QDoubleSpinBox::valueChanged, this, &TfrmPrintDesigner::PaperChosen);
    connect(cbOrientation, &QComboBox::currentIndexChanged, this, &TfrmPrintDesigner::PaperChosen);
    // activated is raised by the user's choice and not by setCurrentIndex(). LoadKind() and
    // KindChosen() can therefore set the combo box without starting another load.
    connect(cbKind, &QComboBox::activated, this, &TfrmPrintDesigner::KindChosen);
    connect(btnAddCell, &QPushButton::clicked, this, &TfrmPrintDesigner::AddCell);
    connect(btnAddLabel, &QPushButton::clicked, this, &TfrmPrintDesigner::AddLabel);
    connect(btnAddLine, &QPushButton::clicked, this, &TfrmPrintDesigner::AddLine);
    connect(btnAddTable, &QPushButton::clicked, this, &TfrmPrintDesigner::AddTable);
    connect(btnDelete, &QPushButton::clicked, this, &TfrmPrintDesigner::DeleteSelected);
    connect(btnAddColumn, &QPushButton::clicked, this, &TfrmPrintDesigner::AddColumn);
    connect(btnDeleteColumn, &QPushButton::clicked, this, &TfrmPrintDesigner::DeleteColumn);
    connect(btnPreview, &QPushButton::clicked, this, &TfrmPrintDesigner::Preview);
    connect(btnSave, &QPushButton::clicked, this, [this] { Save(); });
    connect(btnExit, &QPushButton::clicked, this, &QDialog::close);

    QList<TPrintBillKind> kinds;
    const QString e = LoadBillKinds(m_db, &kinds);
    if (!e.isEmpty() && m_prompts.error)
        m_prompts.error(e);
    for (const TPrintBillKind &k : kinds)
        cbKind->addItem(k.name, k.invKind);
    // Opens with the first kind. When there is none, the property fields are at least put into
    // their state for no selection.
    if (!kinds.isEmpty())
        LoadKind(kinds.first().invKind);
    else
        FillProperties();
}

TfrmPrintDesigner::~TfrmPrintDesigner()
{
    // The items call back into the window while the scene tears them down.
    scene->blockSignals(true);
    // ClearPage() restores the flag to the value it finds, so setting it here keeps it raised for
    // the rest of the teardown. Clearing now matters because the scene, a child object, would
    // otherwise be destroyed after this class's own members.
    m_filling = true;
    ClearPage();
}

// Removes everything from the scene, which owns and deletes the items. The two pointers into it
// must be reset with it, or BuildPage() and the table functions would use deleted items. The flag
// is put back to its former value, so a caller that is filling stays in that state.
void TfrmPrintDesigner::ClearPage()
{
    const bool filling = m_filling;
    m_filling = true;
    scene->clear();
    m_page = nullptr;
    m_table = nullptr;
    m_filling = filling;
}

// Reads into local variables first and takes them over when both reads succeed, so a failed load
// leaves the page and dictionary as they were. Returns false after reporting the error.
bool TfrmPrintDesigner::LoadKind(const QString &invKind)
{
    TPrintDictionary dict;
    std::optional<TBillScheme> scheme;
    QString e = LoadPrintDictionary(m_db, invKind, &dict);
    if (e.isEmpty())
        e = LoadBillScheme(m_db, invKind, &scheme);
    if (!e.isEmpty()) {
        if (m_prompts.error)
            m_prompts.error(e);
        return false;
    }
    // The dictionary has to be in place before ShowScheme(), which takes the names for the data
    // list and the cell captions from it.
    m_dict = dict;
    m_kind = invKind;
    const int index = cbKind->findData(invKind);
    // Comes before SetModified(), which builds the window title from the selected kind's name.
    if (index >= 0)
        cbKind->setCurrentIndex(index);
    ShowScheme(scheme ? *scheme : DefaultBillScheme(dict, invKind, m_features));
    // Nothing is changed yet, also in a kind's default layout (printing uses
    // that layout while no scheme is saved): leaving asks nothing.
    SetModified(false);
    return true;
}

// Replaces the page by the given scheme: first the page settings, then the items, then the side
// panels. The filling flag stays raised through the first two, since each widget set here would
// otherwise count as a user's edit.
void TfrmPrintDesigner::ShowScheme(const TBillScheme &s)
{
    m_filling = true;
    ClearPage();
    m_project = s.project;
    cbData->clear();
    // Unnamed entries are skipped, so a row in the list is not the data number; that is kept as
    // item data. With names at 1 and 3 alone, rows 0 and 1 carry 1 and 3.
    for (int i = 0; i < m_dict.cellNames.size(); ++i)
        if (!m_dict.cellNames.at(i).isEmpty())
            cbData->addItem(m_dict.cellNames.at(i), i);
    int paper = cbPaper->findData(s.project.paperSize);
    if (paper < 0)
        paper = cbPaper->findData(0);
    cbPaper->setCurrentIndex(paper);
    edtPaperWidth->setValue(s.project.width > 0 ? s.project.width : 210);
    edtPaperHeight->setValue(s.project.height > 0 ? s.project.height : 297);
    cbOrientation->setCurrentIndex(s.project.orientation == 2 ? 1 : 0);
    edtShiftTop->setValue(s.project.top);
    edtShiftLeft->setValue(s.project.left);
    // Needs the paper fields set above, because the page size is computed from them.
    BuildPage();

    for (const TPrintSchemeLine &l : s.lines)
        NewLine(QLineF(l.begin, l.end), l.width, l.color);
    for (const TBillLabel &l : s.labels) {
        // Normalizing turns a rectangle with negative width or height around, so the top left
        // corner really is the box's position.
        TDesignBox *b = AddBox(TDesignBox::Label, l.rect.normalized());
        b->text = l.text;
        b->align = l.align;
        b->font = l.font;
    }
    for (const TBillCell &c : s.cells) {
        TDesignBox *b = AddBox(TDesignBox::Cell, c.rect.normalized());
        b->dataNo = c.dataNo;
        b->caption = m_dict.cellNames.value(c.dataNo);
        b->align = c.align;
        b->font = c.font;
    }
    if (!s.columns.isEmpty()) {
        QList<TBillFormCol> cols = s.columns;
        // The column list follows the column numbers; equal numbers keep their stored order.
        std::stable_sort(cols.begin(), cols.end(), [](const TBillFormCol &a, const TBillFormCol &b) {
            return a.colNo < b.colNo;
        });
        const TBillFormCol &first = cols.first();
        // A stored scheme repeats the table's frame and row count in its columns. The first
        // column's values are taken for the whole table.
        m_table = AddBox(TDesignBox::Table, first.frame.normalized());
        m_table->rows = qMax(1, first.formRows);
        for (const TBillFormCol &c : cols)
            m_table->columns << TDesignColumn{c.dataNo, c.colLeft - first.frame.normalized().left(),
                                              c.align, c.font};
    }
    m_filling = false;
    FillProperties();
    FillColumns();
}

// Creates the white sheet on first use and afterwards resizes it, so that changing the paper keeps
// the items. The scene reaches 10 mm past the sheet at each side: upright A4 gives 230 by 317.
void TfrmPrintDesigner::BuildPage()
{
    const QSizeF paper = PaperMm();
    if (!m_page) {
        m_page = scene->addRect(QRectF(), QPen(Qt::black, 0), Qt::white);
        m_page->setZValue(-10);
    }
    m_page->setRect(QRectF(QPointF(0, 0), paper));
    scene->setSceneRect(QRectF(-10, -10, paper.width() + 20, paper.height() + 20));
}

// Gives the page size as it lies on the screen, width first. A listed paper uses the table and
// ignores the size fields; landscape swaps the two sides.
QSizeF TfrmPrintDesigner::PaperMm() const
{
    const int code = cbPaper->currentData().toInt();
    double w = 210, h = 297;
    bool landscape = cbOrientation->currentData().toInt() == 2;
    bool found = false;
    for (const TPaperDef &p : kPapers)
        if (p.code == code && p.width > 0) {
            w = p.width;
            h = p.height;
            found = true;
        }
    if (!found) {
        // As the print layer lays a paper of its own size out.
        const double a = edtPaperWidth->value(), b = edtPaperHeight->value();
        // The size is brought upright first, then turned if landscape is chosen or the typed width
        // is the larger. So 241 by 93 stays 241 by 93 under either orientation, and 93 by 241
        // becomes 241 by 93 with landscape.
        w = qMin(a, b);
        h = qMax(a, b);
        landscape = landscape || a > b;
    }
    return landscape ? QSizeF(h, w) : QSizeF(w, h);
}

void TfrmPrintDesigner::PaperChosen()
{
    const bool custom = cbPaper->currentData().toInt() == 0;
    // Done before the filling check, so the size fields are also enabled or locked correctly while
    // a scheme is being loaded.
    edtPaperWidth->setEnabled(custom);
    edtPaperHeight->setEnabled(custom);
    if (m_filling)
        return;
    BuildPage();
    SetModified();
}

// The scene takes ownership of the new box. The caller fills in text, data number and font
// afterwards and marks the layout as modified if the user asked for the box.
TDesignBox *TfrmPrintDesigner::AddBox(int kind, const QRectF &rect)
{
    auto *b = new TDesignBox(this, kind, rect);
    scene->addItem(b);
    return b;
}

TDesignLine *TfrmPrintDesigner::NewLine(const QLineF &line, int width, int color)
{
    auto *l = new TDesignLine(this, line);
    l->width = width;
    l->color = color;
    // The constructor styled the line with width and colour 0, so the pen has to be made again
    // from the values just assigned.
    l->Restyle();
    scene->addItem(l);
    return l;
}

// Rebuilds a complete scheme from the scene and the page fields, the reverse of ShowScheme(). It
// changes nothing in the window, so saving and preview both use it.
TBillScheme TfrmPrintDesigner::Scheme() const
{
    TBillScheme s;
    // Starts from the project as loaded, so settings that this window does not edit are carried
    // over. A project without a number or name gets number 1 and a default name.
    s.project = m_project;
    s.project.invKind = m_kind;
    if (s.project.prjNo <= 0)
        s.project.prjNo = 1;
    if (s.project.name.isEmpty())
        s.project.name = QStringLiteral("默认方案");
    s.project.paperSize = cbPaper->currentData().toInt();
    s.project.width = edtPaperWidth->value();
    s.project.height = edtPaperHeight->value();
    s.project.orientation = cbOrientation->currentData().toInt();
    s.project.top = edtShiftTop->value();
    s.project.left = edtShiftLeft->value();
    // Items in the order they lie on the page, top to bottom and left to right.
    QList<QGraphicsItem *> items = scene->items(Qt::AscendingOrder);
    // A line counts by its first end. Items at the same point keep their stacking order, since the
    // sort is stable.
    std::stable_sort(items.begin(), items.end(), [](QGraphicsItem *a, QGraphicsItem *b) {
        return std::pair(a->pos().y(), a->pos().x()) < std::pair(b->pos().y(), b->pos().x());
    });
    for (QGraphicsItem *item : items) {
        if (auto *l = dynamic_cast<TDesignLine *>(item)) {
            const QLineF line = l->PageLine();
            s.lines << TPrintSchemeLine{line.p1(), line.p2(), l->width, l->color};
            continue;
        }
        auto *b = dynamic_cast<TDesignBox *>(item);
        // The white sheet is in the scene too, but it is neither a designer box nor a line and is
        // left out here.
        if (!b)
            continue;
        const QRectF r = b->PageRect();
        if (b->kind() == TDesignBox::Cell) {
            s.cells << TBillCell{b->dataNo, r, b->align, b->font};
        } else if (b->kind() == TDesignBox::Label) {
            s.labels << TBillLabel{b->text, r, b->align, b->font};
        } else {
            // Columns are numbered afresh from 1 in list order, so deleting one leaves no gap. The
            // frame and row count are written into each; a table without columns therefore adds
            // nothing to the scheme.
            int no = 0;
            for (const TDesignColumn &c : b->columns)
                s.columns << TBillFormCol{++no,    c.dataNo, r,      b->rows,
                                          r.left() + c.offset, c.align, c.font};
        }
    }
    return s;
}

// Returns true only when the scheme was written. ConfirmLeave() depends on this: after an error
// the layout stays marked as modified and the window or kind is not left.
bool TfrmPrintDesigner::Save()
{
    if (m_kind.isEmpty())
        return false;
    const QString e = SaveBillScheme(m_db, Scheme());
    if (!e.isEmpty()) {
        if (m_prompts.error)
            m_prompts.error(e);
        return false;
    }
    SetModified(false);
    if (m_prompts.information)
        m_prompts.information(QStringLiteral("打印方案已保存。"));
    return true;
}

// Lays out the page as it stands now, saved or not, with a made-up bill whose values are the item
// names themselves. Each field thus prints its own name, and three equal lines show how the table
// repeats. Returns an error text, empty on success.
QString TfrmPrintDesigner::PreviewTo(const PrintLayer::TPrintTarget &target)
{
    TBillData bill;
    bill.kindName = m_dict.sourceName;
    for (const QString &name : m_dict.cellNames)
        bill.head << name;
    for (int r = 0; r < 3; ++r)
        bill.lines << m_dict.formNames;
    const TBillScheme s = Scheme();
    return PrintLayer::Output(LayoutBill(bill, m_dict, &s), target);
}

void TfrmPrintDesigner::Preview()
{
    PrintLayer::TPrintTarget target;
    target.parent = this;
    const QString e = PreviewTo(target);
    if (!e.isEmpty() && m_prompts.error)
        m_prompts.error(e);
}

// Finds a cell by its data number. When several cells show the same item, the topmost is returned,
// as the scene lists its items from top to bottom by default.
QGraphicsItem *TfrmPrintDesigner::CellItem(int dataNo) const
{
    for (QGraphicsItem *i : scene->items())
        if (auto *b = dynamic_cast<TDesignBox *>(i); b && b->kind() == TDesignBox::Cell &&
                                                     b->dataNo == dataNo)
            return b;
    return nullptr;
}

// The text must match exactly; of several equal labels the topmost is returned. Null means there
// is none.
QGraphicsItem *TfrmPrintDesigner::LabelItem(const QString &text) const
{
    for (QGraphicsItem *i : scene->items())
        if (auto *b = dynamic_cast<TDesignBox *>(i); b && b->kind() == TDesignBox::Label &&
                                                     b->text == text)
            return b;
    return nullptr;
}

QGraphicsItem *TfrmPrintDesigner::TableItem() const
{
    return m_table;
}

QGraphicsItem *TfrmPrintDesigner::LineItem(int n) const
{
    int seen = 0;
    // Counts from 0 in stacking order, bottom first. The counter rises for lines only, because the
    // cast is tested before it; a number past the last line gives null.
    for (QGraphicsItem *i : scene->items(Qt::AscendingOrder))
        if (dynamic_cast<TDesignLine *>(i) && seen++ == n)
            return i;
    return nullptr;
}

// Makes the item the sole selection and scrolls it into view. A null item just clears the
// selection.
void TfrmPrintDesigner::SelectItem(QGraphicsItem *item)
{
    scene->clearSelection();
    if (item) {
        item->setSelected(true);
        pageView->ensureVisible(item);
    }
}

// Gives an item only when exactly one is selected. With several selected the result is null, so
// the property fields are disabled and cannot write one item's values into many.
QGraphicsItem *TfrmPrintDesigner::SelectedItem() const
{
    const QList<QGraphicsItem *> selected = scene->selectedItems();
    return selected.size() == 1 ? selected.first() : nullptr;
}

void TfrmPrintDesigner::SelectionChanged()
{
    if (m_filling)
        return;
    FillProperties();
}

// Called by the items after a move or resize. While the window itself sets geometry the call is
// ignored, so loading a scheme does not mark it as modified. The fields follow the drag only for
// the single selected item.
void TfrmPrintDesigner::ItemGeometryChanged(QGraphicsItem *item)
{
    if (m_filling)
        return;
    SetModified();
    if (item == SelectedItem())
        FillProperties();
}

// Copies the selected item into the fields and enables those that apply to its type. The former
// flag value is restored at the end, since this also runs inside other filling code.
void TfrmPrintDesigner::FillProperties()
{
    const bool filling = m_filling;
    m_filling = true;
    QGraphicsItem *item = SelectedItem();
    auto *box = dynamic_cast<TDesignBox *>(item);
    auto *line = dynamic_cast<TDesignLine *>(item);
    grpItem->setEnabled(item != nullptr);
    btnDelete->setEnabled(item != nullptr);
    const bool cell = box && box->kind() == TDesignBox::Cell;
    const bool label = box && box->kind() == TDesignBox::Label;
    cbData->setEnabled(cell);
    edtText->setEnabled(label);
    cbAlign->setEnabled(cell || label);
    cbFont->setEnabled(cell || label);
    edtFontSize->setEnabled(cell || label);
    chkBold->setEnabled(cell || label);
    edtLineWidth->setEnabled(line != nullptr);
    if (box) {
        const QRectF r = box->PageRect();
        lblItem->setText(cell ? QStringLiteral("数据项") : label ? QStringLiteral("文字")
                                                               : QStringLiteral("表格"));
        edtX->setValue(r.x());
        edtY->setValue(r.y());
        edtW->setValue(r.width());
        edtH->setValue(r.height());
        // A data number missing from the list gives index -1. ApplyProperties() then leaves the
        // number alone, so editing another property does not change what the cell shows.
        cbData->setCurrentIndex(cell ? cbData->findData(box->dataNo) : -1);
        edtText->setText(label ? box->text : QString());
        cbAlign->setCurrentIndex(qMax(0, cbAlign->findData(box->align)));
        const TFontSpec f = ParseFontSpec(SpecOrDefault(box->font));
        cbFont->setCurrentFont(PrintFont(f.family.isEmpty() ? QStringLiteral("宋体") : f.family, 10));
        // Written after the font is chosen, so that the stored family name remains in the field
        // even if that font is not installed; ApplyProperties() reads this text back.
        cbFont->setEditText(f.family);
        edtFontSize->setValue(f.pointSize > 0 ? f.pointSize : 10);
        chkBold->setChecked(f.bold);
    } else if (line) {
        const QLineF l = line->PageLine();
        lblItem->setText(QStringLiteral("线条（起点 X、Y，终点 X、Y）"));
        // For a line the width and height fields carry the end point's X and Y, as the caption
        // above them says.
        edtX->setValue(l.x1());
        edtY->setValue(l.y1());
        edtW->setValue(l.x2());
        edtH->setValue(l.y2());
        edtLineWidth->setValue(line->width);
    } else {
        lblItem->setText(QStringLiteral("（没有选中项目）"));
    }
    m_filling = filling;
}

// Writes all fields to the selected item, whichever of them changed. Without a single selected
// item it does nothing.
void TfrmPrintDesigner::ApplyProperties()
{
    if (m_filling)
        return;
    QGraphicsItem *item = SelectedItem();
    // Moving the item calls ItemGeometryChanged(). Unless the flag is raised, that would refill
    // the fields from the item and wipe out the typed text, font or data choice before they are
    // read below.
    m_filling = true;
    if (auto *box = dynamic_cast<TDesignBox *>(item)) {
        box->SetPageRect(QRectF(edtX->value(), edtY->value(), qMax(kMinSize, edtW->value()),
                                qMax(kMinSize, edtH->value())));
        if (box->kind() == TDesignBox::Cell && cbData->currentIndex() >= 0) {
            box->dataNo = cbData->currentData().toInt();
            box->caption = m_dict.cellNames.value(box->dataNo);
        }
        if (box->kind() == TDesignBox::Label)
            box->text = edtText->text();
        if (box->kind() != TDesignBox::Table) {
            box->align = cbAlign->currentData().toInt();
            const QString family = cbFont->currentText().trimmed();
            box->font = ComposeFont(family.isEmpty() ? QStringLiteral("宋体") : family,
                                    edtFontSize->value(), chkBold->isChecked());
        }
        box->update();
    } else if (auto *line = dynamic_cast<TDesignLine *>(item)) {
        line->SetPageLine(QLineF(edtX->value(), edtY->value(), edtW->value(), edtH->value()));
        line->width = edtLineWidth->value();
        line->Restyle();
    }
    m_filling = false;
    if (item)
        SetModified();
}

// Rebuilds the column grid from the table item, row for row in the order of its column list.
// Adding a table is possible only while there is none, so the page holds at most one.
void TfrmPrintDesigner::FillColumns()
{
    const bool filling = m_filling;
    m_filling = true;
    const bool table = m_table != nullptr;
    edtRows->setEnabled(table);
    tblColumns->setEnabled(table);
    btnAddColumn->setEnabled(table);
    btnDeleteColumn->setEnabled(table);
    btnAddTable->setEnabled(!table);
    // Going through zero rows discards the old cell widgets, so no combo box from the earlier list
    // stays connected.
    tblColumns->setRowCount(0);
    if (table) {
        edtRows->setValue(m_table->rows);
        tblColumns->setRowCount(int(m_table->columns.size()));
        for (int r = 0; r < m_table->columns.size(); ++r) {
            const TDesignColumn &c = m_table->columns.at(r);
            auto *data = new QComboBox(tblColumns);
            // As in the cell list, unnamed entries are skipped and the data number travels as item
            // data.
            for (int i = 0; i < m_dict.formNames.size(); ++i)
                if (!m_dict.formNames.at(i).isEmpty())
                    data->addItem(m_dict.formNames.at(i), i);
            data->setCurrentIndex(data->findData(c.dataNo));
            // Connected after the current row is set, so that building the combo box raises no
            // change.
            connect(data, &QComboBox::currentIndexChanged, this, &TfrmPrintDesigner::ApplyColumns);
            tblColumns->setCellWidget(r, 0, data);
            // Setting a cell raises cellChanged, which is connected to ApplyColumns(). The filling
            // flag keeps that from reading rows that are only half built.
            tblColumns->setItem(r, 1, new QTableWidgetItem(QString::number(c.offset, 'f', 1)));
            auto *align = new QComboBox(tblColumns);
            align->addItem(QStringLiteral("左"), paLeft);
            align->addItem(QStringLiteral("中"), paCenter);
            align->addItem(QStringLiteral("右"), paRight);
            align->setCurrentIndex(qMax(0, align->findData(c.align)));
            connect(align, &QComboBox::currentIndexChanged, this, &TfrmPrintDesigner::ApplyColumns);
            tblColumns->setCellWidget(r, 2, align);
        }
    }
    m_filling = filling;
}

// Copies the grid back into the table, matching grid rows to columns by position. It does not
// rebuild the grid, which would remove the combo box whose signal is being handled.
void TfrmPrintDesigner::ApplyColumns()
{
    if (m_filling || !m_table)
        return;
    m_table->rows = edtRows->value();
    for (int r = 0; r < tblColumns->rowCount() && r < m_table->columns.size(); ++r) {
        TDesignColumn &c = m_table->columns[r];
        if (auto *data = qobject_cast<QComboBox *>(tblColumns->cellWidget(r, 0)))
            c.dataNo = data->currentData().toInt();
        bool ok = false;
        const double offset = tblColumns->item(r, 1) ? tblColumns->item(r, 1)->text().toDouble(&ok)
                                                     : 0;
        if (ok)
            c.offset = qMax(0.0, offset);
        if (auto *align = qobject_cast<QComboBox *>(tblColumns->cellWidget(r, 2)))
            c.align = align->currentData().toInt();
    }
    m_table->update();
    SetModified();
}

QPointF TfrmPrintDesigner::FreeSpot() const
{
    // The middle of what the view shows, on the page.
    const QPointF c = pageView->mapToScene(pageView->viewport()->rect().center());
    const QSizeF paper = PaperMm();
    // Keeps 40 mm to the right and 10 mm below free, so that a new item lies on the sheet: on
    // upright A4 x is at most 170 and y at most 287. The size fields start at 50 mm, so the upper
    // limits stay above 0 as qBound() requires.
    return QPointF(Snap(qBound(0.0, c.x(), paper.width() - 40)),
                   Snap(qBound(0.0, c.y(), paper.height() - 10)));
}

// Places a cell for the first named data item and selects it, so that the right one can be picked
// in the property fields at once. A kind without any items adds nothing.
void TfrmPrintDesigner::AddCell()
{
    if (m_dict.cellNames.isEmpty())
        return;
    TDesignBox *b = AddBox(TDesignBox::Cell, QRectF(FreeSpot(), QSizeF(40, 6)));
    b->dataNo = cbData->count() > 0 ? cbData->itemData(0).toInt() : 0;
    b->caption = m_dict.cellNames.value(b->dataNo);
    b->font = SpecOrDefault(QString());
    SelectItem(b);
    SetModified();
}

void TfrmPrintDesigner::AddLabel()
{
    TDesignBox *b = AddBox(TDesignBox::Label, QRectF(FreeSpot(), QSizeF(30, 6)));
    // Set before the label is selected, because selecting it fills the text field from the item.
    b->text = QStringLiteral("文字");
    b->font = SpecOrDefault(QString());
    SelectItem(b);
    SetModified();
}

void TfrmPrintDesigner::AddLine()
{
    const QPointF at = FreeSpot();
    SelectItem(NewLine(QLineF(at, at + QPointF(40, 0)), 0, 0));
    SetModified();
}

void TfrmPrintDesigner::AddTable()
{
    if (m_table)
        return;
    const QSizeF paper = PaperMm();
    // Starts a third of the way down with 15 mm free at both sides: on upright A4 at y = 99 and
    // 180 mm wide. With 10 rows in 60 mm each row is 6 mm high.
    m_table = AddBox(TDesignBox::Table, QRectF(15, paper.height() / 3, paper.width() - 30, 60));
    m_table->rows = 10;
    // Enables the row and column controls for the new table, which has no columns until
    // AddColumn() is used.
    FillColumns();
    SelectItem(m_table);
    SetModified();
}

void TfrmPrintDesigner::DeleteSelected()
{
    const QList<QGraphicsItem *> selected = scene->selectedItems();
    if (selected.isEmpty())
        return;
    // Removing a selected item changes the selection. The raised flag holds back the refresh until
    // all are gone, so the fields are not filled in the middle of the loop.
    m_filling = true;
    for (QGraphicsItem *i : selected) {
        // The pointer must be cleared before the item is deleted; it also makes FillColumns()
        // below allow a new table again.
        if (i == m_table)
            m_table = nullptr;
        // removeItem() hands ownership back to the caller, so the item has to be deleted here.
        scene->removeItem(i);
        delete i;
    }
    m_filling = false;
    FillProperties();
    FillColumns();
    SetModified();
}

// Appends a column 20 mm to the right of the last one, so offsets 0 and 20 are followed by 40. The
// first named data item is chosen for it, or number 0 if none has a name.
void TfrmPrintDesigner::AddColumn()
{
    if (!m_table)
        return;
    TDesignColumn c;
    c.offset = m_table->columns.isEmpty() ? 0 : m_table->columns.last().offset + 20;
    for (int i = 0; i < m_dict.formNames.size(); ++i)
        if (!m_dict.formNames.at(i).isEmpty()) {
            c.dataNo = i;
            break;
        }
    c.font = SpecOrDefault(QString());
    m_table->columns << c;
    m_table->update();
    FillColumns();
    SetModified();
}

void TfrmPrintDesigner::DeleteColumn()
{
    const int row = tblColumns->currentRow();
    // Without a current row the index is -1. Rows and columns share their order, so the row number
    // is the column's index.
    if (!m_table || row < 0 || row >= m_table->columns.size())
        return;
    m_table->columns.removeAt(row);
    m_table->update();
    FillColumns();
    SetModified();
}

// Also rebuilds the window title, with the kind's name and a star while there are unsaved changes.
// Call it after the kind combo box has been set.
void TfrmPrintDesigner::SetModified(bool modified)
{
    m_modified = modified;
    setWindowTitle(QStringLiteral("打印单据设计") +
                   (cbKind->currentIndex() >= 0 ? QStringLiteral(" - ") + cbKind->currentText()
                                                : QString()) +
                   (modified ? QStringLiteral(" *") : QString()));
}

// Returns true if the current layout may be given up: nothing was changed, the user discards the
// changes, or saving succeeded. A failed save or any other answer means stay. Without a question
// callback the changes are dropped unasked.
bool TfrmPrintDesigner::ConfirmLeave()
{
    if (!m_modified || !m_prompts.askSave)
        return true;
    switch (m_prompts.askSave(QStringLiteral("打印方案已修改，是否保存？"))) {
    case TPrintDesignerPrompts::Save:
        return Save();
    case TPrintDesignerPrompts::Discard:
        return true;
    default:
        return false;
    }
}

void TfrmPrintDesigner::KindChosen(int index)
{
    const QString kind = cbKind->itemData(index).toString();
    // Choosing the kind already shown also raises the signal; reloading it would throw away the
    // edits.
    if (kind == m_kind)
        return;
    if (!ConfirmLeave()) {
        // The combo box already shows the new choice, so it is set back to the kind still on the
        // page.
        cbKind->setCurrentIndex(cbKind->findData(m_kind));
        return;
    }
    LoadKind(kind);
}

// The one place where leaving the window asks about unsaved changes. The exit button and Escape
// both go through close() and so end up here.
void TfrmPrintDesigner::closeEvent(QCloseEvent *event)
{
    if (!ConfirmLeave()) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void TfrmPrintDesigner::keyPressEvent(QKeyEvent *event)
{
    // Delete removes items only while the page has the focus, so that the key pressed in a field
    // or the column grid does not remove the selected item.
    if (event->key() == Qt::Key_Delete && pageView->hasFocus()) {
        DeleteSelected();
        return;
    }
    if (event->key() == Qt::Key_Escape) {
        // The base class would reject the dialog on Escape. Calling close() instead sends it
        // through closeEvent() and its question.
        close();
        return;
    }
    QDialog::keyPressEvent(event);
}

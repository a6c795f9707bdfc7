/*
 * Builds each glyph as one filled QPainterPath on a 16 x 16 grid, by combining stroked polylines,
 * ellipses and rectangles with union and subtraction, and paints it scaled into a square.
 * glyphPath picks the builder for a Glyph, and cachedPath builds every path once into a static
 * array indexed by the enumerator's ordinal, so that array must list the glyphs in the enum's
 * declaration order. paintGlyph maps the grid onto the largest square centred in the area and
 * fills the cached path with no pen. GlyphIconEngine turns this into a QIcon whose colour is read
 * from the application palette at each paint, according to the icon mode.
 */
#include "ui/glyph.h"

#include <QGuiApplication>
#include <QIcon>
#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>
#include <QPalette>
#include <QtMath>

namespace lockstep {
namespace {

// Turns a line into the area its stroke covers, width units wide with round ends and joins, so
// that every glyph can be filled and combined by boolean operations; simplified merges the
// overlapping pieces of the stroke into one outline.
QPainterPath stroked(const QPainterPath& path, qreal width)
{
    QPainterPathStroker stroker;
    stroker.setWidth(width);
    stroker.setCapStyle(Qt::RoundCap);
    stroker.setJoinStyle(Qt::RoundJoin);
    return stroker.createStroke(path).simplified();
}

QPainterPath circle(QPointF centre, qreal radius)
{
    QPainterPath path;
    path.addEllipse(centre, radius, radius);
    return path;
}

// Joins the points in order as one open subpath: the first point starts it and each later point
// adds a straight segment, so an empty list gives an empty path and a single point gives a bare
// moveTo.
QPainterPath polyline(std::initializer_list<QPointF> points)
{
    QPainterPath path;
    bool first = true;
    for (const QPointF& point : points) {
        if (first)
            path.moveTo(point);
        else
            path.lineTo(point);
        first = false;
    }
    return path;
}

// A robot: a domed head with two feelers and two eyes, a body, arms and legs.
QPainterPath androidRobotPath()
{
    QPainterPath head;
    head.moveTo(2.6, 7.2);
    // The rectangle is centred at (8.0, 7.2), and the start point is its leftmost point; sweeping
    // -180 degrees runs clockwise on screen over the top to the rightmost point, and closeSubpath
    // then seals the half along y = 7.2 to make the dome.
    head.arcTo(QRectF(2.6, 2.2, 10.8, 10.0), 180, -180);
    head.closeSubpath();
    head = head.united(stroked(polyline({{5.2, 3.4}, {4.0, 1.4}}), 0.9));
    head = head.united(stroked(polyline({{10.8, 3.4}, {12.0, 1.4}}), 0.9));
    // The eyes are cut out rather than painted, so they show whatever lies behind the glyph in any
    // colour.
    head = head.subtracted(circle({5.9, 5.3}, 0.8)).subtracted(circle({10.1, 5.3}, 0.8));

    QPainterPath body;
    body.addRoundedRect(QRectF(3.6, 7.9, 8.8, 5.6), 1.4, 1.4);
    QPainterPath bodyTop;
    // This plain rectangle covers the upper 2 units of the rounded body and squares off its top
    // corners where it meets the head, so only the lower corners stay round.
    bodyTop.addRect(QRectF(3.6, 7.9, 8.8, 2.0));
    body = body.united(bodyTop);

    QPainterPath limbs;
    limbs.addRoundedRect(QRectF(1.2, 8.1, 1.7, 4.6), 0.85, 0.85);
    limbs.addRoundedRect(QRectF(13.1, 8.1, 1.7, 4.6), 0.85, 0.85);
    limbs.addRoundedRect(QRectF(5.4, 12.0, 1.8, 3.4), 0.9, 0.9);
    limbs.addRoundedRect(QRectF(8.8, 12.0, 1.8, 3.4), 0.9, 0.9);
    // The four limbs are separate subpaths of one path, and the union merges them with the head
    // and body into a single outline.
    return head.united(body).united(limbs).simplified();
}

// A round fruit with a dip at the top, a stem and a leaf.
QPainterPath appleFruitPath()
{
    QPainterPath left;
    left.addEllipse(QRectF(1.8, 4.4, 7.6, 11.0));
    QPainterPath right;
    right.addEllipse(QRectF(6.6, 4.4, 7.6, 11.0));
    QPainterPath dip;
    dip.addEllipse(QRectF(6.7, 3.3, 2.6, 2.2));
    QPainterPath base;
    base.addEllipse(QRectF(7.0, 14.5, 2.0, 1.6));
    // The two ellipses overlap between x = 6.6 and 9.4, giving a body wider than it is round; the
    // small ellipses cut the dip at the top centre and a notch at the bottom centre.
    QPainterPath body = left.united(right).subtracted(dip).subtracted(base);

    QPainterPath stem = stroked(polyline({{8.0, 5.0}, {8.3, 2.6}}), 0.9);
    QPainterPath leaf;
    // The leaf is built centred on the origin, so the rotation turns it about its own centre
    // before the translation moves that centre to (10.4, 2.2).
    leaf.addEllipse(QPointF(0, 0), 2.1, 1.0);
    QTransform leafPlace;
    leafPlace.translate(10.4, 2.2);
    leafPlace.rotate(-30);
    return body.united(stem).united(leafPlace.map(leaf)).simplified();
}

QPainterPath chevronPath(bool up)
{
    // Pointing up, the apex sits at y = 6.0 with both ends at 10.5; pointing down, the same points
    // are mirrored about the middle of that span.
    const QPainterPath line =
        up ? polyline({{3.5, 10.5}, {8.0, 6.0}, {12.5, 10.5}}) : polyline({{3.5, 6.0}, {8.0, 10.5}, {12.5, 6.0}});
    return stroked(line, 1.7);
}

QPainterPath questionMarkPath()
{
    QPainterPath hook;
    // The hook starts at 165 degrees on an ellipse centred at (8.0, 5.2), left of and just above
    // the centre, and sweeps 235 degrees clockwise on screen over the top to -70 degrees, at about
    // (8.96, 7.64); the quadratic curve then bends it to the stem's foot at (8.0, 9.9).
    hook.arcMoveTo(QRectF(5.2, 2.6, 5.6, 5.2), 165);
    hook.arcTo(QRectF(5.2, 2.6, 5.6, 5.2), 165, -235);
    hook.quadTo(8.0, 8.2, 8.0, 9.9);
    return stroked(hook, 1.7).united(circle({8.0, 12.9}, 1.1)).simplified();
}

QPainterPath exclamationPath()
{
    QPainterPath path;
    path.addRoundedRect(QRectF(7.1, 3.3, 1.8, 6.6), 0.9, 0.9);
    // The bar ends at y = 9.9 and the dot spans 10.95 to 13.05, so they stay two separate shapes.
    return path.united(circle({8.0, 12.0}, 1.05));
}

QPainterPath housePath()
{
    // The roof, the walls open at the top, and the door are separate subpaths of one outline,
    // stroked together in a single pass.
    QPainterPath outline = polyline({{1.6, 8.2}, {8.0, 2.0}, {14.4, 8.2}});
    outline.addPath(polyline({{3.7, 6.6}, {3.7, 14.0}, {12.3, 14.0}, {12.3, 6.6}}));
    outline.addPath(polyline({{6.7, 14.0}, {6.7, 10.2}, {9.3, 10.2}, {9.3, 14.0}}));
    return stroked(outline, 1.4);
}

QPainterPath folderPath()
{
    QPainterPath outline = polyline({{1.7, 13.3}, {1.7, 3.3}, {6.0, 3.3}, {7.6, 5.0}, {14.3, 5.0}, {14.3, 13.3}});
    // Closing the subpath draws the bottom edge back to (1.7, 13.3); the segment from (6.0, 3.3)
    // to (7.6, 5.0) is the slope of the tab.
    outline.closeSubpath();
    // A crease across the folder, stroked with the same width as the outline.
    outline.addPath(polyline({{1.7, 7.2}, {14.3, 7.2}}));
    return stroked(outline, 1.3);
}

QPainterPath errorPath()
{
    QPainterPath octagon;
    for (int corner = 0; corner < 8; ++corner) {
        // Corners lie every 45 degrees starting at 22.5, so the flat sides face up, down, left and
        // right; for example, corner 0 lands at about (14.84, 10.83) on a radius of 7.4 around (8,
        // 8).
        const qreal angle = qDegreesToRadians(22.5 + 45.0 * corner);
        const QPointF point(8.0 + 7.4 * qCos(angle), 8.0 + 7.4 * qSin(angle));
        if (corner == 0)
            octagon.moveTo(point);
        else
            octagon.lineTo(point);
    }
    octagon.closeSubpath();
    QPainterPath cross = polyline({{5.3, 5.3}, {10.7, 10.7}});
    cross.addPath(polyline({{10.7, 5.3}, {5.3, 10.7}}));
    // The cross is cut out of the filled octagon, so it shows the background.
    return octagon.subtracted(stroked(cross, 1.6));
}

// A laptop: an open lid with its screen cut out, over a wider base.
QPainterPath desktopComputerPath()
{
    QPainterPath lid;
    lid.addRoundedRect(QRectF(2.6, 3.0, 10.8, 7.8), 1.0, 1.0);
    QPainterPath screen;
    screen.addRect(QRectF(3.9, 4.3, 8.2, 5.2));
    QPainterPath base;
    base.addRoundedRect(QRectF(0.8, 11.4, 14.4, 1.7), 0.8, 0.8);
    QPainterPath notch;
    notch.addRect(QRectF(6.6, 11.4, 2.8, 0.6));
    // The screen is cut out of the lid, and a 0.6-unit notch is cut from the top middle of the
    // base before the two are joined.
    return lid.subtracted(screen).united(base.subtracted(notch)).simplified();
}

// A globe: its outline, the equator, two parallels and a meridian lens.
QPainterPath globePath()
{
    QPainterPath lines;
    // The outer circle and a narrow ellipse of the same height form the meridian lens; every line
    // is stroked together, and stroked merges the crossings.
    lines.addEllipse(QPointF(8.0, 8.0), 6.4, 6.4);
    lines.addEllipse(QPointF(8.0, 8.0), 2.8, 6.4);
    lines.addPath(polyline({{1.6, 8.0}, {14.4, 8.0}}));
    lines.addPath(polyline({{2.8, 4.8}, {13.2, 4.8}}));
    lines.addPath(polyline({{2.8, 11.2}, {13.2, 11.2}}));
    lines.addPath(polyline({{8.0, 1.6}, {8.0, 14.4}}));
    return stroked(lines, 1.1);
}

// A window: a frame with a solid title bar and its content split in two panes.
QPainterPath appWindowPath()
{
    QPainterPath frame;
    frame.addRoundedRect(QRectF(1.4, 2.2, 13.2, 11.6), 1.2, 1.2);
    QPainterPath inside;
    inside.addRect(QRectF(2.7, 5.4, 10.6, 7.1));
    QPainterPath divider;
    divider.addRect(QRectF(7.4, 5.4, 1.2, 7.1));
    QPainterPath buttons = circle({11.6, 3.8}, 0.6).united(circle({9.8, 3.8}, 0.6));
    // The interior is hollowed out, then the divider is put back; the button holes sit at y = 3.8,
    // midway down the title bar, which spans y = 2.2 to 5.4.
    return frame.subtracted(inside).united(divider).subtracted(buttons).simplified();
}

// A terminal: a rounded screen with a prompt chevron and a cursor line.
QPainterPath terminalPath()
{
    QPainterPath screen;
    screen.addRoundedRect(QRectF(1.2, 2.2, 13.6, 11.6), 1.8, 1.8);
    QPainterPath prompt = stroked(polyline({{4.0, 5.6}, {6.8, 8.0}, {4.0, 10.4}}), 1.4);
    QPainterPath cursor = stroked(polyline({{8.2, 10.6}, {11.8, 10.6}}), 1.4);
    // The prompt and cursor are cut out of a filled screen, so they appear in the background
    // colour.
    return screen.subtracted(prompt).subtracted(cursor).simplified();
}

QPainterPath glyphPath(Glyph glyph)
{
    switch (glyph) {
    case Glyph::androidRobot: return androidRobotPath();
    case Glyph::appleFruit: return appleFruitPath();
    case Glyph::chevronUp: return chevronPath(true);
    case Glyph::chevronDown: return chevronPath(false);
    case Glyph::warning: return exclamationPath();
    case Glyph::help: return questionMarkPath();
    case Glyph::house: return housePath();
    case Glyph::folder: return folderPath();
    case Glyph::error: return errorPath();
    case Glyph::pendingDot: return circle({8, 8}, 3.5);
    case Glyph::desktopComputer: return desktopComputerPath();
    case Glyph::globe: return globePath();
    case Glyph::appWindow: return appWindowPath();
    case Glyph::terminal: return terminalPath();
    }
    // Reached only for a value outside the listed enumerators; it gives an empty path.
    return {};
}

// The paths are built once; painting only transforms and fills them.
const QPainterPath& cachedPath(Glyph glyph)
{
    // The array is built on the first call, and each entry's position must equal its enumerator's
    // ordinal, from androidRobot at 0 to terminal at 13.
    static const QPainterPath paths[] = {
        glyphPath(Glyph::androidRobot), glyphPath(Glyph::appleFruit),      glyphPath(Glyph::chevronUp),
        glyphPath(Glyph::chevronDown),  glyphPath(Glyph::warning),         glyphPath(Glyph::help),
        glyphPath(Glyph::house),        glyphPath(Glyph::folder),          glyphPath(Glyph::error),
        glyphPath(Glyph::pendingDot),   glyphPath(Glyph::desktopComputer), glyphPath(Glyph::globe),
        glyphPath(Glyph::appWindow),    glyphPath(Glyph::terminal),
    };
    return paths[static_cast<int>(glyph)];
}

class GlyphIconEngine final : public QIconEngine {
public:
    explicit GlyphIconEngine(Glyph glyph) : _glyph(glyph) {}

    // The Normal and Active modes use window text, and the icon state is ignored, so on and off
    // look the same.
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override
    {
        const QPalette palette = QGuiApplication::palette();
        QColor color = palette.color(QPalette::WindowText);
        if (mode == QIcon::Disabled)
            color = palette.color(QPalette::Disabled, QPalette::WindowText);
        else if (mode == QIcon::Selected)
            color = palette.color(QPalette::HighlightedText);
        paintGlyph(*painter, _glyph, rect, color);
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        QPixmap pixmap(size);
        // The transparent fill keeps everything outside the glyph clear in the returned pixmap.
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        paint(&painter, QRect(QPoint(0, 0), size), mode, state);
        return pixmap;
    }

    // The glyph is the engine's only state, so a new engine for the same glyph is a full copy.
    QIconEngine* clone() const override { return new GlyphIconEngine(_glyph); }

private:
    Glyph _glyph;
};

}  // namespace

void paintGlyph(QPainter& painter, Glyph glyph, const QRectF& area, const QColor& color)
{
    // The smaller side of the area sets the square, and an area with zero or negative width or
    // height draws nothing.
    const qreal side = qMin(area.width(), area.height());
    if (side <= 0)
        return;
    // Saving here lets restore give the caller back its pen, brush, transform and render hints.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.translate(area.center().x() - side / 2, area.center().y() - side / 2);
    // For example, with a 40 x 20 area at the origin, side is 20 and the centre is (20, 10), so
    // the origin moves to (10, 0) and each grid unit becomes 1.25 pixels.
    painter.scale(side / 16.0, side / 16.0);
    // The warning mark paints its own yellow disc and dark mark, and ignores the colour it is
    // given.
    if (glyph == Glyph::warning) {
        painter.setBrush(QColor(255, 214, 10));
        painter.drawEllipse(QRectF(0.5, 0.5, 15.0, 15.0));
        painter.setBrush(QColor(28, 28, 30));
    } else {
        painter.setBrush(color);
    }
    painter.drawPath(cachedPath(glyph));
    painter.restore();
}

QIcon glyphIcon(Glyph glyph)
{
    // The QIcon takes ownership of the engine.
    return QIcon(new GlyphIconEngine(glyph));
}

}  // namespace lockstep

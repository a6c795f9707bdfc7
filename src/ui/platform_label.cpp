/*
 * Maps a platform to its glyph and printed title through platformFacts, and measures and paints a
 * PlatformLabel row. The row is a 16-point mark, an 8-point gap, then the caption in the caption
 * font, laid out from the leading edge of the given direction. width and paint derive the font the
 * same way, through captionFont of the input's font, so the measured width matches what is
 * painted.
 */
#include "ui/platform_label.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPalette>

#include "ui/appearance.h"

namespace lockstep {

Glyph platformMark(SupportedPlatform platform)
{
    switch (platformFacts(platform).glyph) {
    case PlatformGlyph::androidRobot: return Glyph::androidRobot;
    case PlatformGlyph::appleFruit: return Glyph::appleFruit;
    case PlatformGlyph::desktopComputer: return Glyph::desktopComputer;
    case PlatformGlyph::globe: return Glyph::globe;
    case PlatformGlyph::appWindow: return Glyph::appWindow;
    case PlatformGlyph::terminal: return Glyph::terminal;
    case PlatformGlyph::none: break;
    }
    // A platform without a mark of its own is shown by its folder's.
    return Glyph::folder;
}

QString platformTitle(SupportedPlatform platform)
{
    return QString::fromUtf8(platformFacts(platform).title);
}

PlatformLabel::PlatformLabel(Glyph mark, QString caption) : _mark(mark), _caption(std::move(caption))
{}

PlatformLabel PlatformLabel::forPlatform(SupportedPlatform platform, QString caption)
{
    return {platformMark(platform), std::move(caption)};
}

int PlatformLabel::width(const QFont& font) const
{
    // Example: a caption 40 points wide gives 16 + 8 + 40 = 64.
    return markSize + gap + QFontMetrics(captionFont(font)).horizontalAdvance(_caption);
}

void PlatformLabel::paint(QPainter& painter, const QRect& area, const QPalette& palette,
                          Qt::LayoutDirection direction) const
{
    const QColor color = dimmedColor(palette);
    const QFont font = captionFont(painter.font());
    const int textWidth = QFontMetrics(font).horizontalAdvance(_caption);
    const bool rightToLeft = direction == Qt::RightToLeft;
    // Centres the mark vertically: in an area 24 high starting at top 10, the mark's top is 10 +
    // (24 - 16) / 2 = 14.
    const int markTop = area.top() + (area.height() - markSize) / 2;
    // QRect::right() is the last pixel inside the area, hence the + 1: an area from 0 to 99 puts
    // the mark at 84 to 99 right to left.
    const int markLeft = rightToLeft ? area.right() + 1 - markSize : area.left();
    // Right to left the text ends one gap before the mark (at 76 in the example above); left to
    // right it starts 24 points after the area's left edge.
    const int textLeft = rightToLeft ? markLeft - gap - textWidth : markLeft + markSize + gap;

    paintGlyph(painter, _mark, QRectF(markLeft, markTop, markSize, markSize), color);
    // save and restore keep the caller's font and pen, since the painter is shared with the input
    // drawing around the label.
    painter.save();
    painter.setFont(font);
    painter.setPen(color);
    // The text box is exactly as wide as the measured caption and as tall as the area, so
    // AlignVCenter lines the text up with the centred mark.
    painter.drawText(QRect(textLeft, area.top(), textWidth, area.height()), Qt::AlignVCenter | Qt::AlignLeft, _caption);
    painter.restore();
}

}  // namespace lockstep

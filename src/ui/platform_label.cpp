#include "ui/platform_label.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPalette>

#include "ui/appearance.h"

namespace lockstep {

Glyph platformMark(SupportedPlatform platform)
{
    switch (platform) {
    case SupportedPlatform::android: return Glyph::androidRobot;
    case SupportedPlatform::ios: return Glyph::appleFruit;
    case SupportedPlatform::macos: return Glyph::desktopComputer;
    case SupportedPlatform::web: return Glyph::globe;
    case SupportedPlatform::windows: return Glyph::appWindow;
    case SupportedPlatform::linuxDesktop: return Glyph::terminal;
    }
    return Glyph::appleFruit;
}

QString platformTitle(SupportedPlatform platform)
{
    switch (platform) {
    case SupportedPlatform::android: return QStringLiteral("Android");
    case SupportedPlatform::ios: return QStringLiteral("iOS");
    case SupportedPlatform::macos: return QStringLiteral("macOS");
    case SupportedPlatform::web: return QStringLiteral("Web");
    case SupportedPlatform::windows: return QStringLiteral("Windows");
    case SupportedPlatform::linuxDesktop: return QStringLiteral("Linux");
    }
    return {};
}

PlatformLabel::PlatformLabel(Glyph mark, QString caption) : _mark(mark), _caption(std::move(caption))
{}

PlatformLabel PlatformLabel::forPlatform(SupportedPlatform platform, QString caption)
{
    return {platformMark(platform), std::move(caption)};
}

int PlatformLabel::width(const QFont& font) const
{
    return markSize + gap + QFontMetrics(captionFont(font)).horizontalAdvance(_caption);
}

void PlatformLabel::paint(QPainter& painter, const QRect& area, const QPalette& palette,
                          Qt::LayoutDirection direction) const
{
    const QColor color = dimmedColor(palette);
    const QFont font = captionFont(painter.font());
    const int textWidth = QFontMetrics(font).horizontalAdvance(_caption);
    const bool rightToLeft = direction == Qt::RightToLeft;
    const int markTop = area.top() + (area.height() - markSize) / 2;
    const int markLeft = rightToLeft ? area.right() + 1 - markSize : area.left();
    const int textLeft = rightToLeft ? markLeft - gap - textWidth : markLeft + markSize + gap;

    paintGlyph(painter, _mark, QRectF(markLeft, markTop, markSize, markSize), color);
    painter.save();
    painter.setFont(font);
    painter.setPen(color);
    painter.drawText(QRect(textLeft, area.top(), textWidth, area.height()), Qt::AlignVCenter | Qt::AlignLeft, _caption);
    painter.restore();
}

}  // namespace lockstep

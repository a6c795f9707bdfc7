#include "ui/appearance.h"

#include <QColor>
#include <QFont>
#include <QPalette>

namespace lockstep {

bool isDarkAppearance(const QPalette& palette)
{
    return palette.color(QPalette::Window).lightness() < palette.color(QPalette::WindowText).lightness();
}

QColor dimmedColor(const QPalette& palette)
{
    return isDarkAppearance(palette) ? QColor(255, 255, 255, 140) : QColor(0, 0, 0, 128);
}

QColor problemColor(const QPalette& palette)
{
    return isDarkAppearance(palette) ? QColor(255, 105, 97) : QColor(215, 0, 21);
}

QColor outlineColor(const QPalette& palette)
{
    return isDarkAppearance(palette) ? QColor(255, 255, 255, 64) : QColor(0, 0, 0, 51);
}

QFont textFont(const QFont& base)
{
    QFont font = base;
    font.setPointSizeF(11);
    return font;
}

QFont captionFont(const QFont& base)
{
    QFont font = base;
    font.setPointSizeF(10);
    return font;
}

}  // namespace lockstep

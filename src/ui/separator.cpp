/*
 * Draws a one-pixel-high rule that stretches across its parent's width, filled with the palette's
 * outline colour; the opaque-paint attribute lets Qt skip clearing beneath it.
 */
#include "ui/separator.h"

#include "ui/appearance.h"

#include <QPainter>

namespace lockstep {

Separator::Separator(QWidget* parent) : QWidget(parent)
{
    setFixedHeight(1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

Separator::~Separator() = default;

QSize Separator::sizeHint() const
{
    return {1, 1};
}

void Separator::paintEvent(QPaintEvent*)
{
    QPainter(this).fillRect(rect(), outlineColor(palette()));
}

}  // namespace lockstep

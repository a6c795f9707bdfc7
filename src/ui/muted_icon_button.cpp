/*
 * Draws a borderless icon button: the glyph is painted in the palette's dimmed colour inside a
 * fixed inset, faded while the button is held down, with a rounded ring drawn over it while it has
 * keyboard focus. The size hint and the fixed size policy keep it at 30 x 30. setGlyph repaints
 * only when the glyph really changes.
 */
#include "ui/muted_icon_button.h"

#include "ui/appearance.h"

#include <QPainter>
#include <QStyleOptionFocusRect>

namespace lockstep {
namespace {

// The inset on every side between the widget's edge and the glyph's box; at 30 x 30 the glyph gets
// a 14 x 14 box.
constexpr int margin = 8;

}  // namespace

MutedIconButton::MutedIconButton(Glyph glyph, QWidget* parent) : QAbstractButton(parent), _glyph(glyph)
{
    // Always the full 30 x 30: squeezed towards 20 x 20 the 8-point margin would
    // leave the glyph a few pixels wide.
    setMaximumSize(30, 30);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setCursor(Qt::ArrowCursor);
    // Reached by Tab only, so a mouse click does not move focus away from the input being typed
    // in.
    setFocusPolicy(Qt::TabFocus);
}

MutedIconButton::~MutedIconButton() = default;

void MutedIconButton::setGlyph(Glyph glyph)
{
    // Setting the same glyph again skips the repaint.
    if (_glyph == glyph)
        return;
    _glyph = glyph;
    update();
}

QSize MutedIconButton::sizeHint() const
{
    return {30, 30};
}

QSize MutedIconButton::minimumSizeHint() const
{
    return {20, 20};
}

void MutedIconButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The opacity is set before the glyph is drawn so only the glyph fades; it is put back to 1
    // before the focus ring.
    if (isDown())
        painter.setOpacity(pressedOpacity);
    paintGlyph(painter, _glyph, QRectF(rect()).adjusted(margin, margin, -margin, -margin), dimmedColor(palette()));
    if (hasFocus()) {
        painter.setOpacity(1);
        painter.setRenderHint(QPainter::Antialiasing);
        // The highlight colour, adjusted by withContrast against the window colour to
        // lineContrast, so the ring stands out on the pane behind it.
        const QColor ring =
            withContrast(palette().color(QPalette::Highlight), {palette().color(QPalette::Window)}, lineContrast);
        painter.setPen(QPen(ring, 2));
        painter.setBrush(Qt::NoBrush);
        // Inset by 2 points so the 2-point pen stays inside the widget's own rectangle and is not
        // clipped.
        painter.drawRoundedRect(QRectF(rect()).adjusted(2, 2, -2, -2), 4, 4);
    }
}

}  // namespace lockstep

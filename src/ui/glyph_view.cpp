/*
 * Paints its glyph across its fixed square in the dimmed colour derived from its palette at each
 * paint event.
 */
#include "ui/glyph_view.h"

#include <QPainter>

#include "ui/appearance.h"

namespace lockstep {

GlyphView::GlyphView(Glyph glyph, int side, QWidget* parent) : QWidget(parent), _glyph(glyph)
{
    setFixedSize(side, side);
}

GlyphView::~GlyphView() = default;

void GlyphView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paintGlyph(painter, _glyph, rect(), dimmedColor(palette()));
}

}  // namespace lockstep

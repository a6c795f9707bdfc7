#include "ui/help_button.h"

#include <QPainter>

#include "ui/appearance.h"
#include "ui/glyph.h"

namespace lockstep {

HelpButton::HelpButton(QWidget* parent) : QAbstractButton(parent)
{
    setFixedSize(20, 20);
    setFocusPolicy(Qt::NoFocus);
    setAccessibleName(QStringLiteral("Help"));
}

HelpButton::~HelpButton() = default;

QSize HelpButton::sizeHint() const
{
    return {20, 20};
}

void HelpButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool dark = isDarkAppearance(palette());
    QColor fill = dark ? QColor(255, 255, 255, 38) : QColor(255, 255, 255);
    if (isDown())
        fill = dark ? QColor(255, 255, 255, 70) : QColor(0, 0, 0, 30);
    painter.setPen(QPen(outlineColor(palette()), 1));
    painter.setBrush(fill);
    const QRectF circle = QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5);
    painter.drawEllipse(circle);
    paintGlyph(painter, Glyph::help, circle.adjusted(3, 3, -3, -3), palette().color(QPalette::ButtonText));
}

}  // namespace lockstep

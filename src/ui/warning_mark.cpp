/*
 * Draws the warning glyph over the widget's whole rectangle at a fixed size from the style's
 * small-icon metric. Its meaning is carried as the accessible name, the description and the
 * tooltip; the constructor sets a default, and setDescription replaces it.
 */
#include "ui/warning_mark.h"

#include <QPainter>
#include <QStyle>

#include "ui/glyph.h"

namespace lockstep {

WarningMark::WarningMark(QWidget* parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setDescription(QStringLiteral("Warning"), QStringLiteral("Not every platform takes this value from pubspec.yaml"));
}

void WarningMark::setDescription(const QString& name, const QString& description)
{
    setAccessibleName(name);
    setAccessibleDescription(description);
    setToolTip(description);
}

WarningMark::~WarningMark() = default;

QSize WarningMark::sizeHint() const
{
    const int side = style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, this);
    return {side, side};
}

void WarningMark::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paintGlyph(painter, Glyph::warning, rect(), {});
}

}  // namespace lockstep

#include "ui/warning_mark.h"

#include <QPainter>
#include <QStyle>

#include "ui/glyph.h"

namespace lockstep {

WarningMark::WarningMark(QWidget* parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(QStringLiteral("Warning"));
    setAccessibleDescription(QStringLiteral("Not every platform takes this value from pubspec.yaml"));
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

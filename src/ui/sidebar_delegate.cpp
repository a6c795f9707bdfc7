/*
 * Paints each sidebar row by hand over the style's item background: an optional icon at the
 * leading edge, a warning or pending mark at the trailing edge, and between them the title with,
 * when the subtitle role is not empty, a smaller dimmed subtitle beneath. sizeHint uses the same
 * line heights and padding, so a row is one or two lines tall to match what paint draws.
 */
#include "ui/sidebar_delegate.h"

#include "ui/appearance.h"
#include "ui/glyph.h"

#include <QApplication>
#include <QPainter>

namespace lockstep {

namespace {

constexpr int padding = 6;
constexpr int glyphSide = 16;
constexpr int markSide = 10;

}  // namespace

SidebarDelegate::SidebarDelegate(QObject* parent) : QStyledItemDelegate(parent)
{}

SidebarDelegate::~SidebarDelegate() = default;

QSize SidebarDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const QFontMetrics metrics(option.font);
    const bool twoLines = !index.data(subtitleRole).toString().isEmpty();
    // For example, a font height of 16 and a caption height of 13 give 16 + 13 + 2 = 31, plus 6
    // padding above and below, for 43 pixels; without a subtitle the row is 16 + 12 = 28.
    const int height =
        twoLines ? metrics.height() + QFontMetrics(captionFont(option.font)).height() + 2 : metrics.height();
    return {200, height + 2 * padding};
}

void SidebarDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionViewItem background = option;
    initStyleOption(&background, index);
    // Text and icon are cleared so the style paints only the selection and hover background; both
    // are drawn by hand below.
    background.text.clear();
    background.icon = QIcon();
    const QWidget* widget = option.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &background, painter, widget);

    const bool selected = option.state & QStyle::State_Selected;
    const QPalette& palette = option.palette;
    const QColor text = palette.color(selected ? QPalette::HighlightedText : QPalette::Text);
    QColor dimmed = selected ? text : dimmedColor(palette);
    // On the highlight the subtitle takes the highlighted text colour at 75% opacity, because the
    // dimmed colour is chosen against the normal background.
    if (selected)
        dimmed.setAlphaF(0.75);

    // The entry that has the keyboard shows it with a ring that keeps 3:1.
    if (option.state & QStyle::State_HasFocus) {
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        const QColor background = selected ? palette.color(QPalette::Highlight) : palette.color(QPalette::Base);
        const QColor ring =
            withContrast(selected ? palette.color(QPalette::HighlightedText) : palette.color(QPalette::Highlight),
                         {background}, lineContrast);
        painter->setPen(QPen(ring, 2));
        painter->setBrush(Qt::NoBrush);
        painter->drawRoundedRect(QRectF(option.rect).adjusted(2, 2, -2, -2), 4, 4);
        painter->restore();
    }

    QRect area = option.rect.adjusted(padding, padding, -padding, -padding);
    const QIcon icon = index.data(Qt::DecorationRole).value<QIcon>();
    if (!icon.isNull()) {
        // The icon is centred on the title's line rather than on the whole row, so it stays level
        // with the title when a subtitle follows.
        const QRect glyph(area.left(), area.top() + (QFontMetrics(option.font).height() - glyphSide) / 2, glyphSide,
                          glyphSide);
        icon.paint(painter, glyph, Qt::AlignCenter, selected ? QIcon::Selected : QIcon::Normal);
        // QRect::right() is left + width - 1, so the +1 leaves exactly `padding` pixels between
        // the icon and the text.
        area.setLeft(glyph.right() + padding + 1);
    }

    const bool pending = index.data(pendingRole).toBool();
    const bool failed = index.data(failedRole).toBool();
    if (failed || pending) {
        const QRect mark(area.right() - markSide + 1, area.top() + (area.height() - markSide) / 2, markSide, markSide);
        // A failed save wins over pending edits, so only one mark is drawn; the text area then
        // ends `padding` pixels before the mark.
        paintGlyph(*painter, failed ? Glyph::warning : Glyph::pendingDot, mark, text);
        area.setRight(mark.left() - padding);
    }

    painter->save();
    const QFontMetrics metrics(option.font);
    painter->setFont(option.font);
    painter->setPen(text);
    const QString title = metrics.elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight, area.width());
    painter->drawText(QRect(area.left(), area.top(), area.width(), metrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                      title);
    const QString subtitle = index.data(subtitleRole).toString();
    if (!subtitle.isEmpty()) {
        const QFont caption = captionFont(option.font);
        const QFontMetrics captionMetrics(caption);
        painter->setFont(caption);
        painter->setPen(dimmed);
        // A path keeps its end, where the folder name is.
        const QString shown = captionMetrics.elidedText(subtitle, Qt::ElideLeft, area.width());
        painter->drawText(QRect(area.left(), area.top() + metrics.height() + 2, area.width(), captionMetrics.height()),
                          Qt::AlignLeft | Qt::AlignVCenter, shown);
    }
    painter->restore();
}

}  // namespace lockstep

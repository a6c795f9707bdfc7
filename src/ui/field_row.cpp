/*
 * Helpers that build the shared pieces of a field row. rowShare wraps a box layout in a widget
 * whose Ignored width lets the row's stretch factors alone size it; buttonsShare uses it for two
 * buttons kept together on the leading side by a trailing stretch. titleAboveAndRow stacks a
 * hidden title over a horizontal row that it returns for the caller to fill.
 */
#include "ui/field_row.h"

#include "ui/appearance.h"

#include <QHBoxLayout>
#include <QLabel>

namespace lockstep {

void setUpFieldTitle(QLabel* title, Qt::Alignment vertical)
{
    title->setObjectName(QStringLiteral("title"));
    title->setFont(textFont(title->font()));
    title->setAlignment(Qt::AlignRight | vertical);
    title->setTextFormat(Qt::PlainText);
    // Ignored width: the title share's stretch sets it, and wrapping copes when that share is
    // narrow.
    title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    title->setWordWrap(true);
}

QWidget* rowShare(QWidget* parent, QBoxLayout* layout, int spacing)
{
    auto* share = new QWidget(parent);
    share->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    share->setLayout(layout);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return share;
}

QHBoxLayout* titleAboveAndRow(QWidget* field, QLabel* titleAbove)
{
    // Takes the title styling, then overrides name and alignment: above the inputs the title is
    // left-aligned.
    setUpFieldTitle(titleAbove, Qt::AlignVCenter);
    titleAbove->setObjectName(QStringLiteral("titleAbove"));
    titleAbove->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    titleAbove->hide();
    // This vertical layout becomes the top layout of `field`; the returned row is nested inside it
    // under the title.
    auto* outer = new QVBoxLayout(field);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(4);
    outer->addWidget(titleAbove);
    auto* row = new QHBoxLayout;
    outer->addLayout(row);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    return row;
}

QWidget* buttonsShare(QWidget* parent, QWidget* first, QWidget* second)
{
    auto* layout = new QHBoxLayout;
    QWidget* share = rowShare(parent, layout, 0);
    layout->addWidget(first, 0, Qt::AlignVCenter);
    layout->addWidget(second, 0, Qt::AlignVCenter);
    // The stretch takes the leftover width, so the buttons stay at the leading edge.
    layout->addStretch(1);
    return share;
}

}  // namespace lockstep

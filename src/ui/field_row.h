#pragma once

#include <Qt>

class QBoxLayout;
class QHBoxLayout;
class QLabel;
class QWidget;

namespace lockstep {

// The pieces of a field's row that the linked and the version fields share:
// a title share, an inputs share and a buttons share whose widths come from
// their stretch factors alone.

// Styles `title` as a field title: the text style, right-aligned at
// `vertical`, wrapping in a narrow window rather than clipping.
void setUpFieldTitle(QLabel* title, Qt::Alignment vertical);

// A widget of `parent` that holds `layout` without margins and takes its
// width from the row's stretch factors, not from its contents.
QWidget* rowShare(QWidget* parent, QBoxLayout* layout, int spacing);

// Lays `field` out as `titleAbove` (hidden, left-aligned: a narrow pane shows
// it in place of the title beside the inputs) over the row it returns.
QHBoxLayout* titleAboveAndRow(QWidget* field, QLabel* titleAbove);

// The buttons' share: `first` and `second` side by side, centred vertically.
QWidget* buttonsShare(QWidget* parent, QWidget* first, QWidget* second);

}  // namespace lockstep

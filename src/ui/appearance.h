#pragma once

#include <QPalette>

class QColor;
class QFont;
class QLabel;
class QWidget;

namespace lockstep {

// Every colour of the desktop views, and the text styles they share. Colours
// are taken from the palette at paint time, so a switch between the light
// and the dark appearance shows at the next repaint without rebuilding
// anything. Each colour is made solid and checked against the palette's
// window and base colours: text keeps a contrast of at least 4.5:1, lines and
// marks at least 3:1, whatever the palette holds (a dark palette from the
// desktop may leave the placeholder colour at its light default).

// The contrast ratio of two solid colours, from 1 to 21.
double contrastRatio(const QColor& a, const QColor& b);
// `colour`, moved towards black or white (whichever `background` is further
// from) until it has `ratio` against every one of `backgrounds`.
QColor withContrast(const QColor& colour, std::initializer_list<QColor> backgrounds, double ratio);

inline constexpr double textContrast = 4.5;
inline constexpr double lineContrast = 3.0;

// True when the palette is a dark one (light text on a dark window).
bool isDarkAppearance(const QPalette& palette);

// Secondary text and marks: the text colour halfway to the window, kept readable.
QColor dimmedColor(const QPalette& palette);

// The colour that marks a value that cannot be written, and its reason.
QColor problemColor(const QPalette& palette);

// The thin outline of an image frame, a field, a separator.
QColor outlineColor(const QPalette& palette);

// The kinds of message the banner area shows, and their colours: a tinted
// background, a border and the text on it.
enum class MessageKind { info, warning, error };
struct MessageColours {
    QColor background;
    QColor border;
    QColor text;
};
MessageColours messageColours(const QPalette& palette, MessageKind kind);

// Shows `widget`'s text (its foreground role and, for an input, its
// placeholder) in the dimmed colour, following palette changes.
void useDimmedText(QWidget* widget);

// Styles `label` as a small note under a field: plain text, selectable,
// wrapping, dimmed, nine tenths of its font's size.
void useNoteStyle(QLabel* label);

// The 11-point text style of inputs and titles, and the 10-point caption style.
QFont textFont(const QFont& base);
QFont captionFont(const QFont& base);

}  // namespace lockstep

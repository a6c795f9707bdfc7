#pragma once

class QColor;
class QFont;
class QPalette;

namespace lockstep {

// Colours and text styles shared by the field controls. Colours are taken from
// the palette at paint time, so a switch between the light and the dark
// appearance shows at the next repaint without rebuilding anything.

// True when the palette is a dark one (light text on a dark window).
bool isDarkAppearance(const QPalette& palette);

// Secondary text and marks: black at 50 % in the light appearance, white at 55 % in the dark one.
QColor dimmedColor(const QPalette& palette);

// The colour that marks a value that cannot be written, and its reason.
QColor problemColor(const QPalette& palette);

// The thin outline of an image frame.
QColor outlineColor(const QPalette& palette);

// The 11-point text style of inputs and titles, and the 10-point caption style.
QFont textFont(const QFont& base);
QFont captionFont(const QFont& base);

}  // namespace lockstep

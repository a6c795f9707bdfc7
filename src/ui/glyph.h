#pragma once

class QColor;
class QIcon;
class QPainter;
class QRectF;

namespace lockstep {

// The small marks of the views. Each is our own drawing on a 16 x 16 grid,
// painted as vector paths, so it stays crisp at any size and device pixel ratio.
enum class Glyph {
    androidRobot,
    appleFruit,
    chevronUp,
    chevronDown,
    warning,  // exclamation mark in a yellow circle; keeps its own colours
    help,     // question mark
    house,
    folder,
    error,            // cross in an octagon
    pendingDot,       // a small filled circle: something not yet saved
    desktopComputer,  // a laptop: the macOS mark
    globe,            // a globe with meridians: the web mark
    appWindow,        // a window with a title bar and panes: the Windows mark
    terminal,         // a terminal with a prompt: the Linux mark
};

// Paints `glyph` into the largest square centred in `area`, in `color`
// (the warning mark ignores it).
void paintGlyph(QPainter& painter, Glyph glyph, const QRectF& area, const QColor& color);

// An icon of `glyph` for item views and buttons. Its colour is taken from the
// application palette each time it is drawn (window text, or the selected or
// disabled text colour for those modes), so it follows light and dark.
QIcon glyphIcon(Glyph glyph);

}  // namespace lockstep

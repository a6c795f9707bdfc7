#pragma once

class QWidget;

namespace lockstep {

// Gives the top-level window the look of a native macOS app: content under a
// transparent title bar with the title hidden, a unified toolbar, a
// translucent background, and full-screen mode that hides the toolbar, the
// menu bar and the Dock. Call once, before the window is first shown.
// Elsewhere the window keeps the desktop's own frame and this does nothing.
void applyWindowChrome(QWidget* window);

}  // namespace lockstep

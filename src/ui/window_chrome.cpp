#include "ui/window_chrome.h"

namespace lockstep {

// Desktops other than macOS keep their own window frames.
void applyWindowChrome(QWidget*)
{}

}  // namespace lockstep

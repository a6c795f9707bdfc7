#pragma once

#include <QMenuBar>

class QMessageBox;
class QWidget;

namespace lockstep {

// A menu bar for `window` with Help > About Lockstep. On macOS the action
// carries the About role, so it stands in the application menu instead.
QMenuBar* menuBarWithAbout(QWidget* window);
// Adds that Help menu to `bar`.
void addHelpMenu(QMenuBar* bar, QWidget* window);

// Opens the About box (Lockstep's version, and Qt's) over `parent` without
// blocking; it deletes itself when closed.
QMessageBox* showAboutBox(QWidget* parent);

}  // namespace lockstep

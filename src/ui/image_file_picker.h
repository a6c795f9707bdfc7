#pragma once

#include <QString>
#include <filesystem>
#include <functional>
#include <optional>

class QWidget;

namespace lockstep {

// Asks the user for one existing file matching `nameFilter` (a file dialog name
// filter such as "Images (*.png *.jpg)"), with no preset folder. Empty when the
// user cancels. Views hold one of these, so tests can put their own in its place.
using ImageFilePicker = std::function<std::optional<std::filesystem::path>(QWidget* parent, const QString& nameFilter)>;

// The platform's open-file dialog.
std::optional<std::filesystem::path> pickFileWithDialog(QWidget* parent, const QString& nameFilter);

}  // namespace lockstep

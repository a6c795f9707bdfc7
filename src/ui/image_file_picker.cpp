/*
 * Opens the platform's file dialog with no caption or start folder, and turns the empty result of
 * a cancelled dialog into no path.
 */
#include "ui/image_file_picker.h"

#include <QFileDialog>
#include <QFileInfo>

namespace lockstep {

std::optional<std::filesystem::path> pickFileWithDialog(QWidget* parent, const QString& nameFilter)
{
    const QString file = QFileDialog::getOpenFileName(parent, QString(), QString(), nameFilter);
    if (file.isEmpty())
        return std::nullopt;
    return QFileInfo(file).filesystemFilePath();
}

}  // namespace lockstep

#pragma once

#include <QWidget>
#include <filesystem>
#include <optional>

#include "ui/image_file_picker.h"

class QPushButton;

namespace lockstep {

class IconFrame;
class IconImageCache;

// The icons row of the settings form: the caption "Icons" (1 share), the
// current iOS and Android icons beside their marks (2 shares), and the chosen
// replacement under "Preview" with the "Choose" button (3 shares). Images come
// in as file paths and are decoded through the shared cache, off this thread; a
// frame stays empty while its file is missing or cannot be decoded. "Choose"
// asks the picker for one bmp, gif, jpeg, jpg or png file and hands the path
// on through iconChosen; a cancelled dialog does nothing.
class AppIconsSection final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AppIconsSection)

public:
    struct Props {
        std::optional<std::filesystem::path> iosIcon;
        std::optional<std::filesystem::path> androidIcon;
        std::optional<std::filesystem::path> previewIcon;  // the chosen replacement, while one is pending
    };

    // `cache` must outlive the section.
    explicit AppIconsSection(IconImageCache& cache, QWidget* parent = nullptr);
    ~AppIconsSection() override;

    void setProps(const Props& props);

    // The dialog behind "Choose"; the platform's open-file dialog unless replaced.
    void setFilePicker(ImageFilePicker picker);

    // The name filter handed to the picker.
    static QString imageNameFilter();

signals:
    void iconChosen(const std::filesystem::path& file);

private:
    void choose();
    void showImages();

    IconImageCache& _cache;
    ImageFilePicker _picker;
    Props _props;
    IconFrame* _ios;
    IconFrame* _android;
    IconFrame* _preview;
    QPushButton* _choose;
};

}  // namespace lockstep

#pragma once

#include <QHash>
#include <QWidget>
#include <filesystem>
#include <memory>
#include <optional>

#include "projects/project.h"
#include "projects/project_edit.h"
#include "ui/image_file_picker.h"

class QPushButton;

namespace lockstep {

class IconFrame;
class IconImageCache;
class IconPreviewRenderer;
class IconVariantChoosers;

// The icons row of the settings form: the caption "Icons" (1 share), the
// current icons as devices show them (2 shares), and the chosen replacement
// as it will look under "Preview", with "Choose" and the variant choosers
// folded below it (3 shares).
//
// Current icons: iOS, with its dark and tinted variants when the set has
// them; Android, the adaptive icon composed as a launcher does (under a
// circle and a rounded-square mask) next to the legacy bitmap, and the themed
// icon when there is a monochrome layer; a project without an adaptive icon
// shows its legacy bitmap. The preview shows the same for the chosen image
// and variants. Files are decoded through the shared cache, and compositions
// drawn by a worker, never on this thread; a frame stays empty while its
// image is missing or cannot be decoded. "Choose" asks the picker for one
// bmp, gif, jpeg, jpg or png file and hands the path on through iconChosen; a
// cancelled dialog does nothing.
class AppIconsSection final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AppIconsSection)

public:
    struct Props {
        std::optional<std::filesystem::path> iosIcon;
        std::optional<std::filesystem::path> androidIcon;
        std::optional<std::filesystem::path> previewIcon;  // the chosen replacement, while one is pending
        // What devices show, resolved when the project was opened.
        std::filesystem::path projectDir;
        std::shared_ptr<const AndroidIconResolution> android;
        std::shared_ptr<const IosIconSet> ios;
        IconVariantChoices variants;
    };

    // `cache` must outlive the section.
    explicit AppIconsSection(IconImageCache& cache, QWidget* parent = nullptr);
    ~AppIconsSection() override;

    void setProps(const Props& props);

    // The dialog behind "Choose" and the variant choosers; the platform's
    // open-file dialog unless replaced.
    void setFilePicker(ImageFilePicker picker);

    // The name filter handed to the picker.
    static QString imageNameFilter();

signals:
    void iconChosen(const std::filesystem::path& file);
    void variantChosen(IconVariant variant, const std::optional<std::string>& value);

private:
    void choose();
    void showImages();

    IconImageCache& _cache;
    IconPreviewRenderer* _renderer;
    ImageFilePicker _picker;
    Props _props;
    IconFrame* _ios;
    IconFrame* _iosDark;
    IconFrame* _iosTinted;
    IconFrame* _android;
    IconFrame* _androidRounded;
    IconFrame* _androidLegacy;
    IconFrame* _androidThemed;
    IconFrame* _preview;
    IconFrame* _previewDark;
    IconFrame* _previewTinted;
    IconFrame* _previewAdaptive;
    IconFrame* _previewRounded;
    IconFrame* _previewThemed;
    QPushButton* _choose;
    IconVariantChoosers* _choosers;
};

}  // namespace lockstep

#pragma once

#include <QHash>
#include <QWidget>
#include <filesystem>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "projects/project.h"
#include "projects/project_edit.h"
#include "ui/image_file_picker.h"

class QBoxLayout;
class QLabel;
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
// Current icons, a row for each platform the project has: iOS, with its dark
// and tinted variants when the set has them; Android, the adaptive icon
// composed as a launcher does (under a circle and a rounded-square mask) next
// to the legacy bitmap, and the themed icon when there is a monochrome layer
// (a project without an adaptive icon shows its legacy bitmap); macOS, the web
// and Windows, each its icon file with the platform's name, and "not found"
// when the file is not there (the frame's tooltip names the file either way).
// Linux has no icon: a project of Linux alone says so. While a replacement is
// pending, the preview shows a row beside each of those: the same for the
// chosen image and variants, and the image as it is for macOS, the web and
// Windows; until then, one empty frame. Files are decoded through the shared
// cache, and compositions drawn by a worker, never on this thread; a frame
// stays empty while its image is missing or cannot be decoded. "Choose" asks
// the picker for one bmp, gif, jpeg, jpg or png file, decodes it off this
// thread and hands the path on through iconChosen; a file that is no image
// is refused with the reason, in a note under "Choose", and is not handed
// on; one that is not square or smaller than 1024 pixels is handed on with a
// warning in the same note, shown while it is the chosen icon. A cancelled
// dialog does nothing.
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
        // The platforms the project has, in their order.
        std::vector<SupportedPlatform> platforms = {SupportedPlatform::ios, SupportedPlatform::android};
        // Where each desktop and web platform keeps its icon, relative to projectDir.
        std::vector<std::pair<SupportedPlatform, DesktopIconFile>> desktopIcons;
        // Where the project keeps an icon generator's settings and the image
        // they name ("Icon settings in pubspec.yaml name assets/icon/icon.png");
        // empty without such settings.
        QString iconSettings = {};
    };

    // `cache` must outlive the section.
    explicit AppIconsSection(IconImageCache& cache, QWidget* parent = nullptr);
    ~AppIconsSection() override;

    void setProps(const Props& props);

    // The dialog behind "Choose" and the variant choosers; the platform's
    // open-file dialog unless replaced.
    void setFilePicker(ImageFilePicker picker);
    // In a narrow pane the caption, the current icons and the preview stand
    // one under the other instead of side by side.
    void setTitleAbove(bool above);

    // The name filter handed to the picker.
    static QString imageNameFilter();

signals:
    void iconChosen(const std::filesystem::path& file);
    void variantChosen(IconVariant variant, const std::optional<std::string>& value);

private:
    // A desktop or web platform's current icon and its preview.
    struct DesktopRow {
        SupportedPlatform platform;
        QWidget* current;
        IconFrame* icon;
        QLabel* missing;
        QWidget* replacement;
        IconFrame* preview;
    };

    void choose();
    void showChoiceNote();
    void showImages();
    void showDesktopImages(const QImage& preview);

    IconImageCache& _cache;
    QBoxLayout* _row = nullptr;
    QLabel* _caption = nullptr;
    IconPreviewRenderer* _renderer;
    ImageFilePicker _picker;
    Props _props;
    QWidget* _iosRow = nullptr;
    QWidget* _androidRow = nullptr;
    QLabel* _noIcons = nullptr;
    QLabel* _iconSettings = nullptr;
    QWidget* _previewIosRow = nullptr;
    QWidget* _previewAndroidRow = nullptr;
    std::vector<DesktopRow> _desktop;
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
    QLabel* _choiceNote;
    // The file whose check is awaited; the last file checked, with its warnings, or the reason it was refused.
    std::optional<std::filesystem::path> _checking;
    std::filesystem::path _checked;
    QString _warnings;
    QString _refusal;
    IconVariantChoosers* _choosers;
};

}  // namespace lockstep

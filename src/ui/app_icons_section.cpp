#include "ui/app_icons_section.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "fs/access/adaptive_icon_xml.h"
#include "fs/icons/adaptive_icon_preview.h"
#include "fs/icons/image_ops.h"
#include "projects/save.h"
#include "ui/appearance.h"
#include "ui/glyph_view.h"
#include "ui/icon_frame.h"
#include "ui/icon_image_cache.h"
#include "ui/icon_preview_renderer.h"
#include "ui/icon_variant_choosers.h"

namespace lockstep {
namespace {

// The side of the frames of variants, beside the 64-point main frames.
constexpr int variantSide = 36;
// Compositions are drawn for three device pixels per point.
constexpr int drawnSide = IconFrame::side * 3;

QLabel* caption(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setFont(textFont(label->font()));
    label->setTextFormat(Qt::PlainText);
    return label;
}

// A share of the row: its width comes from the stretch factor alone.
QWidget* share(QWidget* parent)
{
    auto* widget = new QWidget(parent);
    widget->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    return widget;
}

QWidget* frames(std::optional<Glyph> mark, std::initializer_list<IconFrame*> all, QWidget* parent)
{
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    if (mark)
        layout->addWidget(new GlyphView(*mark, 16, row), 0, Qt::AlignVCenter);
    for (IconFrame* frame : all)
        layout->addWidget(frame, 0, Qt::AlignVCenter);
    layout->addStretch(1);
    return row;
}

IconFrame* frame(QWidget* parent, const char* objectName, const QString& accessibleName, int side = IconFrame::side)
{
    auto* f = new IconFrame(parent, side);
    f->setObjectName(QString::fromLatin1(objectName));
    f->setAccessibleName(accessibleName);
    f->setToolTip(accessibleName);
    return f;
}

QString pointerKey(const void* p)
{
    return QString::number(reinterpret_cast<quintptr>(p), 16);
}

QString pathKey(const std::optional<std::string>& path)
{
    return path ? QString::fromStdString(*path) : QString();
}

}  // namespace

AppIconsSection::AppIconsSection(IconImageCache& cache, QWidget* parent)
    : QWidget(parent)
    , _cache(cache)
    , _renderer(new IconPreviewRenderer(this))
    , _picker(&pickFileWithDialog)
    , _ios(frame(this, "iosIcon", QStringLiteral("iOS icon")))
    , _iosDark(frame(this, "iosDarkIcon", QStringLiteral("iOS dark icon"), variantSide))
    , _iosTinted(frame(this, "iosTintedIcon", QStringLiteral("iOS tinted icon"), variantSide))
    , _android(frame(this, "androidIcon", QStringLiteral("Android icon")))
    , _androidRounded(frame(this, "androidRoundedIcon", QStringLiteral("Android icon, rounded square"), variantSide))
    , _androidLegacy(frame(this, "androidLegacyIcon", QStringLiteral("Android legacy icon"), variantSide))
    , _androidThemed(frame(this, "androidThemedIcon", QStringLiteral("Android themed icon"), variantSide))
    , _preview(frame(this, "previewIcon", QStringLiteral("Preview")))
    , _previewDark(frame(this, "previewDarkIcon", QStringLiteral("Preview, iOS dark icon"), variantSide))
    , _previewTinted(frame(this, "previewTintedIcon", QStringLiteral("Preview, iOS tinted icon"), variantSide))
    , _previewAdaptive(frame(this, "previewAdaptiveIcon", QStringLiteral("Preview, Android icon")))
    , _previewRounded(
          frame(this, "previewRoundedIcon", QStringLiteral("Preview, Android icon, rounded square"), variantSide))
    , _previewThemed(frame(this, "previewThemedIcon", QStringLiteral("Preview, Android themed icon"), variantSide))
    , _choose(new QPushButton(QStringLiteral("Choose"), this))
    , _choosers(new IconVariantChoosers(this))
{
    _choose->setObjectName(QStringLiteral("choose"));
    _choose->setAccessibleName(QStringLiteral("Choose"));
    _choosers->setObjectName(QStringLiteral("variants"));

    QWidget* title = share(this);
    auto* titleLayout = new QVBoxLayout(title);
    titleLayout->setContentsMargins(0, 0, 0, 0);
    QLabel* icons = caption(QStringLiteral("Icons"), title);
    icons->setObjectName(QStringLiteral("title"));
    icons->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    titleLayout->addWidget(icons);

    QWidget* current = share(this);
    auto* currentLayout = new QVBoxLayout(current);
    currentLayout->setContentsMargins(0, 0, 0, 0);
    currentLayout->setSpacing(8);
    currentLayout->addWidget(frames(Glyph::appleFruit, {_ios, _iosDark, _iosTinted}, current));
    currentLayout->addWidget(
        frames(Glyph::androidRobot, {_android, _androidRounded, _androidLegacy, _androidThemed}, current));

    QWidget* replacement = share(this);
    auto* replacementLayout = new QHBoxLayout(replacement);
    replacementLayout->setContentsMargins(0, 0, 0, 0);
    replacementLayout->setSpacing(8);
    auto* column = new QWidget(replacement);
    auto* columnLayout = new QVBoxLayout(column);
    columnLayout->setContentsMargins(0, 0, 0, 0);
    columnLayout->setSpacing(8);
    columnLayout->addWidget(frames(std::nullopt, {_preview, _previewDark, _previewTinted}, column));
    columnLayout->addWidget(frames(std::nullopt, {_previewAdaptive, _previewRounded, _previewThemed}, column));
    columnLayout->addWidget(_choose, 0, Qt::AlignLeft);
    columnLayout->addWidget(_choosers, 0, Qt::AlignLeft);
    replacementLayout->addWidget(caption(QStringLiteral("Preview"), replacement), 0, Qt::AlignTop);
    replacementLayout->addWidget(column, 1);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    row->addWidget(title, 1, Qt::AlignTop);
    row->addWidget(current, 2, Qt::AlignTop);
    row->addWidget(replacement, 3);

    connect(_choose, &QPushButton::clicked, this, &AppIconsSection::choose);
    connect(_choosers, &IconVariantChoosers::variantChosen, this, &AppIconsSection::variantChosen);
    connect(&_cache, &IconImageCache::imageReady, this, &AppIconsSection::showImages);
    connect(_renderer, &IconPreviewRenderer::rendered, this, &AppIconsSection::showImages);
    showImages();
}

AppIconsSection::~AppIconsSection() = default;

void AppIconsSection::setProps(const Props& props)
{
    _props = props;
    _choosers->setChoices(props.variants);
    _choosers->setEnabled(props.previewIcon.has_value());
    _choosers->setToolTip(props.previewIcon ? QString() : QStringLiteral("Choose an icon first"));
    showImages();
}

void AppIconsSection::setFilePicker(ImageFilePicker picker)
{
    _choosers->setFilePicker(picker);
    _picker = std::move(picker);
}

QString AppIconsSection::imageNameFilter()
{
    return QStringLiteral("Images (*.bmp *.gif *.jpeg *.jpg *.png)");
}

void AppIconsSection::choose()
{
    if (const auto file = _picker(window(), imageNameFilter()))
        emit iconChosen(*file);
}

void AppIconsSection::showImages()
{
    const auto imageOf = [this](const std::optional<std::filesystem::path>& file) {
        return file ? _cache.image(*file) : QImage();
    };
    const auto show = [](IconFrame* frame, bool shown, const QImage& image) {
        frame->setVisible(shown);
        frame->setImage(shown ? image : QImage());
    };

    // iOS: the set's own images.
    const IosIconSet* set = _props.ios.get();
    const auto setFile = [&](const std::optional<std::string>& file) {
        return file ? std::optional(_props.projectDir / *file) : std::nullopt;
    };
    const bool hasDark = set && std::ranges::count(set->appearances(), std::string("dark")) > 0;
    const bool hasTinted = set && std::ranges::count(set->appearances(), std::string("tinted")) > 0;
    _ios->setImage(imageOf(_props.iosIcon));
    show(_iosDark, hasDark, set ? imageOf(setFile(set->dark)) : QImage());
    show(_iosTinted, hasTinted, set ? imageOf(setFile(set->tinted)) : QImage());

    // Android: the adaptive icon as launchers draw it, else the legacy bitmap.
    const AndroidLauncherIcon* icon = _props.android && _props.android->icon ? &*_props.android->icon : nullptr;
    const AndroidAdaptiveIcon* adaptive = icon && icon->adaptive ? &*icon->adaptive : nullptr;
    const std::filesystem::path dir = _props.projectDir;
    const QString current = pointerKey(_props.android.get());
    const auto drawCurrent = [&](LauncherMask mask, bool themed) {
        const AndroidAdaptiveIcon copy = *adaptive;
        return _renderer->image(
            current + QStringLiteral(":%1:%2").arg(int(mask)).arg(themed),
            [dir, copy, mask, themed] { return composeAdaptiveIcon(dir, copy, drawnSide, mask, themed); });
    };
    if (adaptive) {
        _android->setImage(drawCurrent(LauncherMask::circle, false));
        show(_androidRounded, true, drawCurrent(LauncherMask::roundedSquare, false));
        show(_androidLegacy, true, imageOf(icon->legacy() ? std::optional(dir / *icon->legacy()) : std::nullopt));
        const bool themed = adaptive->monochrome.kind != AndroidIconLayer::Kind::none;
        show(_androidThemed, themed, themed ? drawCurrent(LauncherMask::circle, true) : QImage());
    } else {
        _android->setImage(imageOf(_props.androidIcon));
        show(_androidRounded, false, {});
        show(_androidLegacy, false, {});
        show(_androidThemed, false, {});
    }

    // The replacement: every variant that the project will show.
    _preview->setImage(imageOf(_props.previewIcon));
    const bool pending = _props.previewIcon.has_value();
    const IconVariantChoices& v = _props.variants;
    show(_previewDark, pending && (hasDark || v.dark),
         pending ? imageOf(v.dark ? std::optional<std::filesystem::path>(*v.dark) : _props.previewIcon) : QImage());
    if (pending && (hasTinted || v.tinted)) {
        if (v.tinted) {
            show(_previewTinted, true, imageOf(std::filesystem::path(*v.tinted)));
        } else {
            const std::filesystem::path main = *_props.previewIcon;
            show(_previewTinted, true,
                 _renderer->image(QStringLiteral("tinted:") + QString::fromStdString(main.string()),
                                  [main] { return std::optional(greyscale(Image::decodeFile(main))); }));
        }
    } else {
        show(_previewTinted, false, {});
    }
    const bool androidShown = _props.android != nullptr || !_props.ios;
    if (pending && androidShown) {
        const LauncherIconChoice choice = iconChoice(*_props.previewIcon, v);
        const QString key = QString::fromStdString(choice.image.string()) + QLatin1Char('|') + pathKey(v.background) +
                            QLatin1Char('|') + pathKey(v.monochrome);
        const auto draw = [&](LauncherMask mask, bool themed) {
            return _renderer->image(key + QStringLiteral(":%1:%2").arg(int(mask)).arg(themed), [choice, mask, themed] {
                return composeReplacementPreview(choice, drawnSide, mask, themed);
            });
        };
        show(_previewAdaptive, true, draw(LauncherMask::circle, false));
        show(_previewRounded, true, draw(LauncherMask::roundedSquare, false));
        show(_previewThemed, v.monochrome.has_value(), v.monochrome ? draw(LauncherMask::circle, true) : QImage());
    } else {
        show(_previewAdaptive, false, {});
        show(_previewRounded, false, {});
        show(_previewThemed, false, {});
    }
}

}  // namespace lockstep

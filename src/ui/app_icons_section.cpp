/*
 * Lays out and refreshes the icons row of the settings form. The constructor builds three columns
 * weighted 1, 2 and 3: the caption, the current icons and the preview. It creates a frame for each
 * icon variant and a row for each desktop or web platform that keeps an icon. It then wires the
 * Choose button, the variant choosers, the image cache and the renderer to showImages. showImages
 * works out every frame's visibility and image again from _props on each call, so late cache or
 * renderer results simply redraw. choose checks a picked file on a worker thread and emits
 * iconChosen only when the check passes.
 */
#include "ui/app_icons_section.h"

#include <QFutureWatcher>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>
#include <variant>

#include "fs/access/adaptive_icon_xml.h"
#include "fs/icons/adaptive_icon_preview.h"
#include "fs/icons/icon_source_check.h"
#include "fs/icons/image_ops.h"
#include "fs/icons/png_jobs.h"
#include "projects/save.h"
#include "ui/appearance.h"
#include "ui/glyph_view.h"
#include "ui/icon_frame.h"
#include "ui/icon_image_cache.h"
#include "ui/icon_preview_renderer.h"
#include "ui/icon_variant_choosers.h"
#include "ui/platform_label.h"

namespace lockstep {
namespace {

// The side of the frames of variants, beside the 64-point main frames.
constexpr int variantSide = 36;
// Compositions are drawn for three device pixels per point.
constexpr int drawnSide = IconFrame::side * 3;

// The label shows plain text, so a file name or reason that contains angle brackets is never read
// as markup.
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
    // An Ignored horizontal policy keeps the widget's size hint out of the width. The stretch
    // factors 1, 2 and 3 then split the row alone: 600 pixels give 100, 200 and 300, before
    // spacing.
    auto* widget = new QWidget(parent);
    widget->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    return widget;
}

// With a glyph, the layout holds the glyph, then the frames, then a closing stretch of 1 that
// keeps them to the left. The desktop rows rely on this order when they insert their caption at
// index 2.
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

// The accessible name doubles as the tooltip. Main frames take the default side, and variants pass
// variantSide.
IconFrame* frame(QWidget* parent, const QString& objectName, const QString& accessibleName, int side = IconFrame::side)
{
    auto* f = new IconFrame(parent, side);
    f->setObjectName(objectName);
    f->setAccessibleName(accessibleName);
    f->setToolTip(accessibleName);
    return f;
}

// The caption beside a desktop or web platform's icon: its name, and below
// it "not found" while the icon file is not there.
QWidget* desktopCaption(SupportedPlatform platform, QLabel* missing, QWidget* parent)
{
    auto* column = new QWidget(parent);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    QLabel* name = caption(platformTitle(platform), column);
    useDimmedText(name);
    missing->setParent(column);
    missing->setFont(captionFont(missing->font()));
    missing->setTextFormat(Qt::PlainText);
    useDimmedText(missing);
    layout->addWidget(name);
    layout->addWidget(missing);
    return column;
}

// An absent path becomes an empty string inside a composition key. A choice with neither a
// background nor a monochrome layer therefore yields a key such as "icon.png||".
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
    , _ios(frame(this, QStringLiteral("iosIcon"), QStringLiteral("iOS icon")))
    , _iosDark(frame(this, QStringLiteral("iosDarkIcon"), QStringLiteral("iOS dark icon"), variantSide))
    , _iosTinted(frame(this, QStringLiteral("iosTintedIcon"), QStringLiteral("iOS tinted icon"), variantSide))
    , _android(frame(this, QStringLiteral("androidIcon"), QStringLiteral("Android icon")))
    , _androidRounded(frame(this, QStringLiteral("androidRoundedIcon"), QStringLiteral("Android icon, rounded square"),
                            variantSide))
    , _androidLegacy(
          frame(this, QStringLiteral("androidLegacyIcon"), QStringLiteral("Android legacy icon"), variantSide))
    , _androidThemed(
          frame(this, QStringLiteral("androidThemedIcon"), QStringLiteral("Android themed icon"), variantSide))
    , _preview(frame(this, QStringLiteral("previewIcon"), QStringLiteral("Preview")))
    , _previewDark(
          frame(this, QStringLiteral("previewDarkIcon"), QStringLiteral("Preview, iOS dark icon"), variantSide))
    , _previewTinted(
          frame(this, QStringLiteral("previewTintedIcon"), QStringLiteral("Preview, iOS tinted icon"), variantSide))
    , _previewAdaptive(frame(this, QStringLiteral("previewAdaptiveIcon"), QStringLiteral("Preview, Android icon")))
    , _previewRounded(frame(this, QStringLiteral("previewRoundedIcon"),
                            QStringLiteral("Preview, Android icon, rounded square"), variantSide))
    , _previewThemed(
          frame(this, QStringLiteral("previewThemedIcon"), QStringLiteral("Preview, Android themed icon"), variantSide))
    , _choose(new QPushButton(QStringLiteral("Choose"), this))
    , _choiceNote(caption(QString(), this))
    , _choosers(new IconVariantChoosers(this))
{
    // The object names let each widget be found by name.
    _choose->setObjectName(QStringLiteral("choose"));
    _choose->setAccessibleName(QStringLiteral("Choose"));
    _choosers->setObjectName(QStringLiteral("variants"));

    QWidget* title = share(this);
    auto* titleLayout = new QVBoxLayout(title);
    titleLayout->setContentsMargins(0, 0, 0, 0);
    QLabel* icons = caption(QStringLiteral("Icons"), title);
    // The caption is kept so that setTitleAbove can change its alignment.
    _caption = icons;
    icons->setObjectName(QStringLiteral("title"));
    icons->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    titleLayout->addWidget(icons);

    QWidget* current = share(this);
    auto* currentLayout = new QVBoxLayout(current);
    currentLayout->setContentsMargins(0, 0, 0, 0);
    currentLayout->setSpacing(8);
    _iosRow = frames(Glyph::appleFruit, {_ios, _iosDark, _iosTinted}, current);
    _androidRow = frames(Glyph::androidRobot, {_android, _androidRounded, _androidLegacy, _androidThemed}, current);
    currentLayout->addWidget(_iosRow);
    currentLayout->addWidget(_androidRow);
    // A row for every other platform that keeps an icon: one file, shown whole.
    for (const PlatformFacts& facts : platforms()) {
        // iOS and Android have the fixed rows built above, and a platform without an icon gets no
        // row.
        if (facts.isMobile || !facts.hasIcon)
            continue;
        const SupportedPlatform platform = facts.platform;
        const QString name = QString::fromLatin1(platformName(platform));
        DesktopRow row{platform};
        row.icon = frame(current, name + QStringLiteral("Icon"), platformTitle(platform) + QStringLiteral(" icon"));
        // The label is created without a parent; desktopCaption reparents it into the caption
        // column.
        row.missing = new QLabel(QStringLiteral("not found"));
        row.missing->setObjectName(name + QStringLiteral("IconMissing"));
        row.current = frames(platformMark(platform), {row.icon}, current);
        // The caption goes before the row's closing stretch.
        static_cast<QHBoxLayout*>(row.current->layout())
            ->insertWidget(2, desktopCaption(platform, row.missing, row.current), 0, Qt::AlignVCenter);
        currentLayout->addWidget(row.current);
        // The row is copied into _desktop here, and its preview and replacement pointers are
        // filled later, through a reference, by the loop over _desktop below.
        _desktop.push_back(row);
    }
    // The text of this label is set only in showImages, and only when no platform has an icon.
    _noIcons = caption(QString(), current);
    _noIcons->setObjectName(QStringLiteral("noIcons"));
    useDimmedText(_noIcons);
    _noIcons->setWordWrap(true);
    currentLayout->addWidget(_noIcons);
    _iconSettings = caption(QString(), current);
    _iconSettings->setObjectName(QStringLiteral("iconSettings"));
    useDimmedText(_iconSettings);
    _iconSettings->setWordWrap(true);
    currentLayout->addWidget(_iconSettings);

    QWidget* replacement = share(this);
    auto* replacementLayout = new QHBoxLayout(replacement);
    replacementLayout->setContentsMargins(0, 0, 0, 0);
    replacementLayout->setSpacing(8);
    auto* column = new QWidget(replacement);
    auto* columnLayout = new QVBoxLayout(column);
    columnLayout->setContentsMargins(0, 0, 0, 0);
    columnLayout->setSpacing(8);
    // The rows of the preview stand beside the rows of the current icons.
    _previewIosRow = frames(std::nullopt, {_preview, _previewDark, _previewTinted}, column);
    _previewAndroidRow = frames(std::nullopt, {_previewAdaptive, _previewRounded, _previewThemed}, column);
    columnLayout->addWidget(_previewIosRow);
    columnLayout->addWidget(_previewAndroidRow);
    // This walks _desktop in the same order, so each preview row lines up beside its platform's
    // current row.
    for (DesktopRow& row : _desktop) {
        const QString name = QString::fromLatin1(platformName(row.platform));
        // A platform named "x" gives the object name "previewXIcon".
        row.preview =
            frame(column, QStringLiteral("preview") + name.left(1).toUpper() + name.mid(1) + QStringLiteral("Icon"),
                  QStringLiteral("Preview, ") + platformTitle(row.platform) + QStringLiteral(" icon"));
        row.replacement = frames(std::nullopt, {row.preview}, column);
        columnLayout->addWidget(row.replacement);
    }
    columnLayout->addWidget(_choose, 0, Qt::AlignLeft);
    _choiceNote->setObjectName(QStringLiteral("iconChoiceNote"));
    _choiceNote->setParent(column);
    _choiceNote->setWordWrap(true);
    // The note stays hidden until showChoiceNote has a refusal or warnings to show.
    _choiceNote->setVisible(false);
    columnLayout->addWidget(_choiceNote);
    columnLayout->addWidget(_choosers, 0, Qt::AlignLeft);
    columnLayout->addStretch();  // a column shorter than the current icons' keeps to the top
    replacementLayout->addWidget(caption(QStringLiteral("Preview"), replacement), 0, Qt::AlignTop);
    replacementLayout->addWidget(column, 1);

    // A plain QBoxLayout, rather than a QHBoxLayout, lets setTitleAbove switch its direction.
    auto* row = new QBoxLayout(QBoxLayout::LeftToRight, this);
    _row = row;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    row->addWidget(title, 1, Qt::AlignTop);
    row->addWidget(current, 2, Qt::AlignTop);
    // The replacement column is not top-aligned, so it takes the row's full height.
    row->addWidget(replacement, 3);

    // The final showImages draws the default Props: the iOS and Android rows, with nothing
    // pending.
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
    // The choosers are enabled only once a replacement icon exists; the tooltip explains why while
    // they are disabled.
    _choosers->setChoices(props.variants);
    _choosers->setEnabled(props.previewIcon.has_value());
    _choosers->setToolTip(props.previewIcon ? QString() : QStringLiteral("Choose an icon first"));
    // showImages also reruns showChoiceNote. Warnings therefore disappear once previewIcon no
    // longer equals the checked file.
    showImages();
}

void AppIconsSection::setTitleAbove(bool above)
{
    // Narrow, the caption, the current icons and the preview stand one under the other.
    _row->setDirection(above ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
    // Stacked, the three parts need more space between them than side by side.
    _row->setSpacing(above ? 8 : 2);
    _caption->setAlignment((above ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignTop);
}

void AppIconsSection::setFilePicker(ImageFilePicker picker)
{
    // The choosers receive a copy before the member takes the moved value; swapping these lines
    // would hand the choosers an empty picker.
    _choosers->setFilePicker(picker);
    _picker = std::move(picker);
}

QString AppIconsSection::imageNameFilter()
{
    return QStringLiteral("Images (*.bmp *.gif *.jpeg *.jpg *.png)");
}

void AppIconsSection::choose()
{
    // A cancelled dialog yields no file, and nothing changes.
    const std::optional<std::filesystem::path> file = _picker(window(), imageNameFilter());
    if (!file)
        return;
    // Decoded whole, off this thread, before it is taken: what Apply would refuse is refused now.
    using Outcome = std::variant<IconSourceCheck, QString>;
    // _checking names the newest pick. If a.png and then b.png are picked before a's check ends,
    // a's handler finds _checking equal to b and returns without touching the note.
    _checking = *file;
    auto* watcher = new QFutureWatcher<Outcome>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, file = *file] {
        // deleteLater removes the watcher only after this handler has returned.
        watcher->deleteLater();
        if (_checking != file)
            return;  // a later choice supersedes this one
        _checking.reset();
        const Outcome outcome = watcher->result();
        _checked = file;
        // A refusal clears the warnings and emits nothing, so the current preview icon stays as it
        // was.
        if (const auto* refusal = std::get_if<QString>(&outcome)) {
            _refusal = QStringLiteral("Not taken: ") + *refusal;
            _warnings.clear();
            showChoiceNote();
            return;
        }
        _refusal.clear();
        QStringList warnings;
        for (const std::string& warning : std::get<IconSourceCheck>(outcome).warnings)
            warnings << QString::fromStdString(warning);
        // The note shows one warning per line.
        _warnings = warnings.join(QLatin1Char('\n'));
        showChoiceNote();
        // Warnings show only once _props.previewIcon equals this file, which takes a setProps call
        // that carries it.
        emit iconChosen(file);
    });
    // The worker captures only the path, so it never touches the section's members. Any
    // std::exception from the check becomes the refusal text.
    watcher->setFuture(QtConcurrent::run([file = *file]() -> Outcome {
        try {
            return checkIconSource(file);
        } catch (const std::exception& error) {
            return QString::fromStdString(error.what());
        }
    }));
}

void AppIconsSection::showChoiceNote()
{
    // A refusal stays until the next choice; warnings while their file is the chosen icon.
    const bool refused = !_refusal.isEmpty();
    // Warnings need three things: no refusal, a non-empty warning text, and the last checked file
    // still being the chosen icon.
    const bool warned = !refused && !_warnings.isEmpty() && _props.previewIcon == _checked;
    _choiceNote->setText(refused ? _refusal : warned ? _warnings : QString());
    // Only a refusal is coloured; the empty style sheet resets the colour for warnings.
    _choiceNote->setStyleSheet(refused ? QStringLiteral("color: %1").arg(problemColor(palette()).name()) : QString());
    _choiceNote->setVisible(refused || warned);
}

void AppIconsSection::showImages()
{
    const auto imageOf = [this](const std::optional<std::filesystem::path>& file) {
        return file ? _cache.image(*file) : QImage();
    };
    // A hidden frame is also given a null image, so it never keeps a stale picture.
    const auto show = [](IconFrame* frame, bool shown, const QImage& image) {
        frame->setVisible(shown);
        frame->setImage(shown ? image : QImage());
    };

    const auto has = [this](SupportedPlatform platform) {
        return std::ranges::find(_props.platforms, platform) != _props.platforms.end();
    };
    // pending means a replacement icon has been chosen and not yet saved or dropped.
    const bool pending = _props.previewIcon.has_value();
    _iosRow->setVisible(has(SupportedPlatform::ios));
    _androidRow->setVisible(has(SupportedPlatform::android));
    // Until a replacement is chosen, one empty frame stands for the preview.
    _previewIosRow->setVisible(!pending || has(SupportedPlatform::ios));
    // The Android preview row appears only with a pending icon, unlike the iOS row, which stands
    // empty before one is chosen.
    _previewAndroidRow->setVisible(pending && has(SupportedPlatform::android));
    // The desktop and web icons are the image scaled to a square, as they are written.
    QImage squared;
    if (pending) {
        const std::filesystem::path main = *_props.previewIcon;
        // The key prefixes "square:", "ios:" and "tinted:" keep apart the three renderings of one
        // file.
        squared = _renderer->image(QStringLiteral("square:") + QString::fromStdString(main.string()), [main] {
            return std::optional(Image::decodeFile(main).resized(drawnSide, drawnSide));
        });
    }
    // With nothing pending, squared is a null image, so every desktop preview is cleared.
    showDesktopImages(squared);
    // An empty platform list also counts as having no icons.
    const bool noIcons = std::ranges::none_of(
        _props.platforms, [](SupportedPlatform platform) { return platformFacts(platform).hasIcon; });
    if (noIcons) {
        QStringList titles;
        for (const SupportedPlatform platform : _props.platforms)
            titles << platformTitle(platform);
        // Two platforms titled A and B give "No icon: A and B apps have none in the project".
        _noIcons->setText(QStringLiteral("No icon: ") + titles.join(QStringLiteral(" and ")) +
                          QStringLiteral(" apps have none in the project"));
    }
    _noIcons->setVisible(noIcons);
    _iconSettings->setText(_props.iconSettings);
    _iconSettings->setVisible(!_props.iconSettings.isEmpty());
    // Nothing to make icons for: a replacement could only be refused.
    _choose->setEnabled(!noIcons);
    // The note is recomputed because previewIcon may have changed with the new props.
    showChoiceNote();

    // iOS: the set's own images.
    const IosIconSet* set = _props.ios.get();
    // The set names its files relative to the project directory.
    const auto setFile = [&](const std::optional<std::string>& file) {
        return file ? std::optional(_props.projectDir / *file) : std::nullopt;
    };
    // A frame is shown whenever the set lists the appearance, even when it names no file; such a
    // frame stays empty.
    const bool hasDark = set && std::ranges::count(set->appearances(), std::string("dark")) > 0;
    const bool hasTinted = set && std::ranges::count(set->appearances(), std::string("tinted")) > 0;
    // The iOS frame itself is always visible; its row's visibility decides whether it shows.
    _ios->setImage(imageOf(_props.iosIcon));
    show(_iosDark, hasDark, set ? imageOf(setFile(set->dark)) : QImage());
    show(_iosTinted, hasTinted, set ? imageOf(setFile(set->tinted)) : QImage());

    // Android: the adaptive icon as launchers draw it, else the legacy bitmap.
    const AndroidLauncherIcon* icon = _props.android && _props.android->icon ? &*_props.android->icon : nullptr;
    const AndroidAdaptiveIcon* adaptive = icon && icon->adaptive ? &*icon->adaptive : nullptr;
    const std::filesystem::path dir = _props.projectDir;
    // The renderer composes the adaptive icon resolved from the project, at drawnSide, under the
    // given mask; themed uses the monochrome layer.
    const auto drawCurrent = [&](LauncherMask mask, bool themed) {
        return _renderer->currentAdaptiveIcon(dir, _props.android, drawnSide, mask, themed);
    };
    if (adaptive) {
        _android->setImage(drawCurrent(LauncherMask::circle, false));
        show(_androidRounded, true, drawCurrent(LauncherMask::roundedSquare, false));
        // The legacy frame is shown even when the icon names no legacy bitmap; it is then empty.
        show(_androidLegacy, true, imageOf(icon->legacy() ? std::optional(dir / *icon->legacy()) : std::nullopt));
        // The themed frame appears only when the monochrome layer is of some kind other than none.
        const bool themed = adaptive->monochrome.kind != AndroidIconLayer::Kind::none;
        show(_androidThemed, themed, themed ? drawCurrent(LauncherMask::circle, true) : QImage());
    } else {
        _android->setImage(imageOf(_props.androidIcon));
        show(_androidRounded, false, {});
        show(_androidLegacy, false, {});
        show(_androidThemed, false, {});
    }

    // The replacement: every variant that the project will show. The iOS
    // icon is written without alpha, so its preview is flattened as it is.
    if (pending) {
        const std::filesystem::path main = *_props.previewIcon;
        _preview->setImage(_renderer->image(QStringLiteral("ios:") + QString::fromStdString(main.string()), [main] {
            return std::optional(flattened(Image::decodeFile(main)).resized(drawnSide, drawnSide));
        }));
    } else {
        _preview->setImage({});
    }
    const IconVariantChoices& v = _props.variants;
    // The dark preview shows the chosen dark file, or else the main image itself. It appears when
    // the set has a dark variant or one has been chosen.
    show(_previewDark, pending && (hasDark || v.dark),
         pending ? imageOf(v.dark ? std::optional<std::filesystem::path>(*v.dark) : _props.previewIcon) : QImage());
    if (pending && (hasTinted || v.tinted)) {
        if (v.tinted) {
            // A chosen tinted file is shown as it is; without one, the main image is turned to
            // greyscale.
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
    if (pending && has(SupportedPlatform::android)) {
        // The key joins the choice's image path with the background and monochrome paths, so a
        // change to any variant yields a new key and a new composition.
        const LauncherIconChoice choice = iconChoice(*_props.previewIcon, v);
        const QString key = QString::fromStdString(choice.image.string()) + QLatin1Char('|') + pathKey(v.background) +
                            QLatin1Char('|') + pathKey(v.monochrome);
        const auto draw = [&](LauncherMask mask, bool themed) {
            // The producer captures choice, mask and themed by value, because it may run after
            // this call has returned.
            return _renderer->image(key + QStringLiteral(":%1:%2").arg(int(mask)).arg(themed), [choice, mask, themed] {
                return composeReplacementPreview(choice, drawnSide, mask, themed);
            });
        };
        show(_previewAdaptive, true, draw(LauncherMask::circle, false));
        show(_previewRounded, true, draw(LauncherMask::roundedSquare, false));
        // The themed preview needs a chosen monochrome layer.
        show(_previewThemed, v.monochrome.has_value(), v.monochrome ? draw(LauncherMask::circle, true) : QImage());
    } else {
        show(_previewAdaptive, false, {});
        show(_previewRounded, false, {});
        show(_previewThemed, false, {});
    }
}

// The same squared image serves as the preview of every desktop row.
void AppIconsSection::showDesktopImages(const QImage& preview)
{
    // Each shows its own file, and the replacement as written: the macOS set
    // keeps the image's alpha, and the web's plain icons and the Windows
    // frames are the image scaled to a square.
    for (DesktopRow& row : _desktop) {
        // Each row looks up its platform by the pair's first member. A platform missing from
        // desktopIcons hides both of its rows and clears their images.
        const auto found =
            std::ranges::find(_props.desktopIcons, row.platform, [](const auto& icon) { return icon.first; });
        const bool shown = found != _props.desktopIcons.end();
        row.current->setVisible(shown);
        // The replacement row shows only while a replacement is pending.
        row.replacement->setVisible(shown && _props.previewIcon.has_value());
        if (!shown) {
            row.icon->setImage({});
            row.preview->setImage({});
            continue;
        }
        const DesktopIconFile& icon = found->second;
        const QString path = QString::fromStdString(icon.path);
        const QString title = platformTitle(row.platform) + QStringLiteral(" icon");
        // A missing file leaves the frame empty, and the tooltip reads "no file at" followed by
        // the path. The "not found" label carries the same tooltip.
        row.icon->setImage(icon.exists ? _cache.image(_props.projectDir / icon.path) : QImage());
        row.icon->setToolTip(title + (icon.exists ? QStringLiteral(": ") : QStringLiteral(": no file at ")) + path);
        row.missing->setVisible(!icon.exists);
        row.missing->setToolTip(row.icon->toolTip());
        row.preview->setImage(preview);
    }
}

}  // namespace lockstep

#include "ui/project_settings_form.h"

#include "error.h"
#include "projects/available_projects.h"
#include "projects/shown_values.h"
#include "ui/app_icons_section.h"
#include "ui/flavour_list.h"
#include "ui/linked_text_field.h"
#include "ui/platform_label.h"
#include "ui/review_dialog.h"
#include "ui/separator.h"
#include "ui/tri_source_text_field.h"

#include <QDesktopServices>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>

namespace lockstep {

namespace {

QString text(const std::optional<std::string>& value)
{
    return value ? QString::fromStdString(*value) : QString();
}

std::optional<QString> optionalText(const std::optional<std::string>& value)
{
    if (!value)
        return std::nullopt;
    return QString::fromStdString(*value);
}

// The reason a pending value of `setting` from `source` cannot be written, or the empty text.
QString problemOf(const std::vector<ValueProblem>& problems, Setting setting, SettingSource source)
{
    for (const ValueProblem& problem : problems) {
        if (problem.setting == setting && problem.source == source)
            return QString::fromStdString(problem.reason);
    }
    return {};
}

EditTarget targetOf(bool linked, const PlatformDataDescriptor& descriptor)
{
    if (linked)
        return EditTarget::both;
    return editTargetOf(descriptor.platform());
}

SettingSource sourceOf(SupportedPlatform platform)
{
    switch (platform) {
    case SupportedPlatform::ios: return SettingSource::ios;
    case SupportedPlatform::android: return SettingSource::android;
    case SupportedPlatform::macos: return SettingSource::macos;
    case SupportedPlatform::web: return SettingSource::web;
    case SupportedPlatform::windows: return SettingSource::windows;
    case SupportedPlatform::linuxDesktop: return SettingSource::linuxDesktop;
    }
    return SettingSource::ios;
}

bool isMobile(SupportedPlatform platform)
{
    return platform == SupportedPlatform::ios || platform == SupportedPlatform::android;
}

// One side per platform: Android and iOS whenever the project has either (an
// absent one shows the empty text), then each desktop and web platform the
// project has that holds the setting.
std::vector<LinkedTextField::Side> sidesOf(const ValidProject& project, Setting setting,
                                           const ShownValues::PerPlatform& values,
                                           const std::vector<ValueProblem>& problems, QString androidKey,
                                           QString iosKey)
{
    std::vector<LinkedTextField::Side> sides;
    const auto problem = [&](SupportedPlatform platform) { return problemOf(problems, setting, sourceOf(platform)); };
    if (std::any_of(project.supportedPlatforms().begin(), project.supportedPlatforms().end(), isMobile)) {
        sides.push_back({PlatformDataDescriptor::android(text(values.android), std::move(androidKey)),
                         problem(SupportedPlatform::android), text(values.androidReadOnly)});
        sides.push_back({PlatformDataDescriptor::ios(text(values.ios), std::move(iosKey)),
                         problem(SupportedPlatform::ios), text(values.iosReadOnly)});
    }
    for (const SupportedPlatform platform : project.supportedPlatforms()) {
        if (isMobile(platform) || (setting == Setting::applicationId && !hasApplicationId(platform)))
            continue;
        const std::string key = setting == Setting::appName ? desktopAppNameKey(project.desktop(), platform)
                                                            : desktopApplicationIdKey(platform);
        sides.push_back(
            {PlatformDataDescriptor::forPlatform(platform, text(values.of(platform)), QString::fromStdString(key)),
             problem(platform)});
    }
    return sides;
}

bool askUser(QWidget* parent, const QString& question, const QString& detail)
{
    QMessageBox box(QMessageBox::Question, question, question, QMessageBox::Cancel, parent);
    box.setInformativeText(detail);
    QPushButton* reload = box.addButton(QStringLiteral("Reload"), QMessageBox::DestructiveRole);
    box.setDefaultButton(QMessageBox::Cancel);
    box.exec();
    return box.clickedButton() == reload;
}

QString joined(const std::vector<std::string>& files)
{
    QStringList names;
    for (const std::string& file : files)
        names << QString::fromStdString(file);
    if (names.size() < 2)
        return names.join(QString());
    const QString last = names.takeLast();
    return names.join(QStringLiteral(", ")) + QStringLiteral(" and ") + last;
}

QString counted(size_t count, const QString& one, const QString& many)
{
    return QString::number(count) + QLatin1Char(' ') + (count == 1 ? one : many);
}

void addSeparator(QVBoxLayout* layout, int above, int below)
{
    layout->addSpacing(above);
    layout->addWidget(new Separator);
    layout->addSpacing(below);
}

}  // namespace

ProjectSettingsForm::ProjectSettingsForm(AvailableProjects& projects, IconImageCache& icons, QWidget* parent)
    : QWidget(parent)
    , _projects(projects)
    , _iconCache(icons)
    , _confirm(askUser)
    , _apply(new QPushButton(QStringLiteral("Apply")))
    , _review(new QPushButton(QStringLiteral("Review\u2026")))
    , _revert(new QPushButton(QStringLiteral("Revert")))
    , _status(new QLabel)
#ifdef Q_OS_MACOS
    , _showFolder(new QPushButton(QStringLiteral("Show in Finder")))
#else
    , _showFolder(new QPushButton(QStringLiteral("Show in Files")))
#endif
    , _banner(new QFrame)
    , _bannerText(new QLabel)
    , _unreadable(new QLabel)
    , _appName(new LinkedTextField)
    , _applicationId(new LinkedTextField)
    , _flavours(new FlavourList)
    , _icons(new AppIconsSection(icons))
    , _visibleVersion(new TriSourceTextField)
    , _internalVersion(new TriSourceTextField)
{
    auto* title = new QLabel(QStringLiteral("Project Settings"));
    QFont titleFont = title->font();
    titleFont.setPointSizeF(15);
    titleFont.setBold(true);
    title->setFont(titleFont);

    _apply->setObjectName(QStringLiteral("apply"));
    _apply->setAccessibleName(QStringLiteral("Apply"));
    _apply->setEnabled(false);
    _status->setObjectName(QStringLiteral("saveStatus"));
    QFont small = _status->font();
    small.setPointSizeF(10);
    _status->setFont(small);
    _status->setTextInteractionFlags(Qt::TextSelectableByMouse);
    _status->hide();
    _review->setObjectName(QStringLiteral("review"));
    _review->setAccessibleName(QStringLiteral("Review"));
    _review->setToolTip(QStringLiteral("See every change Apply will write"));
    _review->setEnabled(false);
    _revert->setObjectName(QStringLiteral("revert"));
    _revert->setToolTip(QStringLiteral("Drop every change not yet applied"));
    _revert->setEnabled(false);
    _showFolder->setObjectName(QStringLiteral("showFolder"));
    _showFolder->setFlat(true);
    _showFolder->hide();

    auto* header = new QHBoxLayout;
    header->addSpacing(16);
    header->addWidget(title);
    header->addStretch();
    header->addWidget(_status, 0, Qt::AlignVCenter);
    header->addWidget(_showFolder, 0, Qt::AlignVCenter);
    header->addSpacing(8);
    header->addWidget(_revert);
    header->addWidget(_review);
    header->addWidget(_apply);

    // Said when the files changed on disk under pending edits.
    _banner->setObjectName(QStringLiteral("reloadBanner"));
    _banner->setFrameShape(QFrame::StyledPanel);
    _banner->setAutoFillBackground(true);
    _banner->setBackgroundRole(QPalette::AlternateBase);
    _bannerText->setObjectName(QStringLiteral("reloadBannerText"));
    _bannerText->setWordWrap(true);
    auto* reload = new QPushButton(QStringLiteral("Reload"));
    reload->setObjectName(QStringLiteral("reloadFromDisk"));
    reload->setToolTip(QStringLiteral("Drop your edits and read the files again"));
    auto* keep = new QPushButton(QStringLiteral("Keep my edits"));
    keep->setObjectName(QStringLiteral("keepEdits"));
    auto* bannerRow = new QHBoxLayout(_banner);
    bannerRow->setContentsMargins(12, 6, 8, 6);
    bannerRow->addWidget(_bannerText, 1);
    bannerRow->addWidget(reload);
    bannerRow->addWidget(keep);
    _banner->hide();

    // Platforms whose files could not be read: named with the reason, since
    // what is meant for every platform cannot be applied while they are so.
    _unreadable->setObjectName(QStringLiteral("unreadablePlatforms"));
    _unreadable->setWordWrap(true);
    _unreadable->setTextFormat(Qt::PlainText);
    _unreadable->setTextInteractionFlags(Qt::TextSelectableByMouse);
    _unreadable->setContentsMargins(16, 6, 0, 0);
    _unreadable->hide();

    _appName->setObjectName(QStringLiteral("appName"));
    _applicationId->setObjectName(QStringLiteral("applicationId"));
    _flavours->setObjectName(QStringLiteral("flavours"));
    _visibleVersion->setObjectName(QStringLiteral("visibleVersion"));
    _internalVersion->setObjectName(QStringLiteral("internalVersion"));

    auto* column = new QVBoxLayout;
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(0);
    column->addLayout(header);
    column->addSpacing(6);
    column->addWidget(_banner);
    column->addWidget(_unreadable);
    addSeparator(column, 8, 8);
    column->addWidget(_appName);
    column->addSpacing(16);
    column->addWidget(_applicationId);
    column->addWidget(_flavours);
    addSeparator(column, 8, 8);
    column->addWidget(_icons);
    addSeparator(column, 8, 0);
    column->addSpacing(8);
    column->addWidget(_visibleVersion);
    column->addSpacing(8);
    column->addWidget(_internalVersion);
    column->addStretch();

    // The column scrolls when it is taller than the pane.
    auto* content = new QWidget;
    content->setLayout(column);
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(content);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scroll);

    connect(_appName, &LinkedTextField::changed, this,
            [this](const QString& text, bool linked, const PlatformDataDescriptor& descriptor) {
                edit(AppNameEdit{text.toStdString(), targetOf(linked, descriptor)});
            });
    connect(_applicationId, &LinkedTextField::changed, this,
            [this](const QString& text, bool linked, const PlatformDataDescriptor& descriptor) {
                edit(ApplicationIdEdit{text.toStdString(), targetOf(linked, descriptor)});
            });
    connect(_icons, &AppIconsSection::iconChosen, this,
            [this](const std::filesystem::path& file) { edit(AppIconEdit{file.string()}); });
    connect(_icons, &AppIconsSection::variantChosen, this,
            [this](IconVariant variant, const std::optional<std::string>& value) {
                edit(AppIconVariantEdit{variant, value});
            });
    connect(_visibleVersion, &TriSourceTextField::pubspecChanged, this,
            [this](const QString& text) { edit(PubspecEdit{.versionName = text.toStdString()}); });
    connect(_visibleVersion, &TriSourceTextField::androidChanged, this,
            [this](const QString& text) { edit(AppBuildGradleEdit{.versionName = text.toStdString()}); });
    connect(_visibleVersion, &TriSourceTextField::iosChanged, this,
            [this](const QString& text) { edit(IosInfoPlistEdit{.versionName = text.toStdString()}); });
    connect(_internalVersion, &TriSourceTextField::pubspecChanged, this,
            [this](const QString& text) { edit(PubspecEdit{.versionNumber = text.toStdString()}); });
    connect(_internalVersion, &TriSourceTextField::androidChanged, this,
            [this](const QString& text) { edit(AppBuildGradleEdit{.versionCode = text.toStdString()}); });
    connect(_internalVersion, &TriSourceTextField::iosChanged, this,
            [this](const QString& text) { edit(IosInfoPlistEdit{.versionNumber = text.toStdString()}); });
    connect(_apply, &QPushButton::clicked, this, &ProjectSettingsForm::apply);
    connect(_review, &QPushButton::clicked, this, &ProjectSettingsForm::review);
    connect(_revert, &QPushButton::clicked, this, &ProjectSettingsForm::revert);
    connect(reload, &QPushButton::clicked, this, &ProjectSettingsForm::reloadFromDisk);
    connect(keep, &QPushButton::clicked, this, [this] { _projects.keepEdits(_project); });
    connect(_showFolder, &QPushButton::clicked, this,
            [this] { QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(_project->directory()))); });
}

ProjectSettingsForm::~ProjectSettingsForm() = default;

void ProjectSettingsForm::edit(const ProjectEdit& edit)
{
    // The list applies the edit to the current successor of the project
    // drawn last, so a keystroke that comes before the redraw is kept.
    try {
        _projects.edit(_project, edit);
    } catch (const Error& error) {
        // Not expected; said where the user looks rather than lost.
        _status->setText(QStringLiteral("Edit failed: ") + QString::fromStdString(error.what()));
        _status->show();
    }
}

void ProjectSettingsForm::apply()
{
    if (_project && _apply->isEnabled())
        _projects.save(_project);
}

void ProjectSettingsForm::review()
{
    if (!_project || !_review->isEnabled())
        return;
    // What the list holds now, which a keystroke may have changed since the last redraw.
    const auto reviewed = std::dynamic_pointer_cast<const ValidProject>(_projects.current(_project));
    if (!reviewed)
        return;
    auto* dialog = new ReviewDialog(reviewed, _iconCache, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &ReviewDialog::applyRequested, this, [this, reviewed] {
        // Apply saves what was reviewed, or nothing when the project changed
        // meanwhile (by an edit, or read again from disk).
        if (_projects.current(reviewed) == reviewed)
            _projects.save(reviewed);
    });
    dialog->open();
}

void ProjectSettingsForm::revert()
{
    if (_project)
        _projects.revert(_project);
}

void ProjectSettingsForm::undo()
{
    if (_project)
        _projects.undo(_project);
}

void ProjectSettingsForm::redo()
{
    if (_project)
        _projects.redo(_project);
}

void ProjectSettingsForm::reloadFromDisk()
{
    if (!_project)
        return;
    if (_project->hasEdits() &&
        !_confirm(this, QStringLiteral("Reload ") + QString::fromStdString(_project->name()) + QStringLiteral("?"),
                  QStringLiteral("Your changes that are not applied yet will be lost.")))
        return;
    _projects.reload(_project);
}

void ProjectSettingsForm::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        revertFocusedInput();
        return;
    }
    QWidget::keyPressEvent(event);
}

// Escape in an input puts back the value its setting had when it was read,
// for the side the input stands for.
void ProjectSettingsForm::revertFocusedInput()
{
    QWidget* input = focusWidget();
    const std::shared_ptr<const ValidProject> read = _project ? _projects.asRead(_project) : nullptr;
    if (!input || !read)
        return;
    const ShownValues values = shownValues(*read);
    const QString name = input->accessibleName();
    const bool android = name.endsWith(QStringLiteral(" (Android)"));
    const bool ios = name.endsWith(QStringLiteral(" (iOS)"));

    const auto revertLinked = [&](const ShownValues::PerPlatform& read, auto make) {
        if (!android && !ios && read.android && read.ios && *read.android == *read.ios) {
            edit(make(*read.android, EditTarget::both));
            return;
        }
        if (!ios && read.android)
            edit(make(*read.android, EditTarget::android));
        if (!android && read.ios)
            edit(make(*read.ios, EditTarget::ios));
    };
    if (_appName->isAncestorOf(input)) {
        revertLinked(values.appName, [](const std::string& v, EditTarget t) { return AppNameEdit{v, t}; });
    } else if (_applicationId->isAncestorOf(input)) {
        revertLinked(values.applicationId, [](const std::string& v, EditTarget t) { return ApplicationIdEdit{v, t}; });
    } else if (_visibleVersion->isAncestorOf(input)) {
        const ShownValues::Version& v = values.visibleVersion;
        if (android && v.android)
            edit(AppBuildGradleEdit{.versionName = *v.android});
        else if (ios && v.ios)
            edit(IosInfoPlistEdit{.versionName = *v.ios});
        else if (!android && !ios)
            edit(PubspecEdit{.versionName = v.pubspec});
    } else if (_internalVersion->isAncestorOf(input)) {
        const ShownValues::Version& v = values.internalVersion;
        if (android && v.android)
            edit(AppBuildGradleEdit{.versionCode = *v.android});
        else if (ios && v.ios)
            edit(IosInfoPlistEdit{.versionNumber = *v.ios});
        else if (!android && !ios)
            edit(PubspecEdit{.versionNumber = v.pubspec});
    }
}

void ProjectSettingsForm::setProject(std::shared_ptr<const ValidProject> project, const Status& status)
{
    _project = std::move(project);
    const ValidProject& p = *_project;
    const ShownValues values = shownValues(p);
    const std::vector<ValueProblem> problems = p.problems();

    _appName->setProps(
        {QStringLiteral("App Name"), sidesOf(p, Setting::appName, values.appName, problems,
                                             QStringLiteral("android:label"), QStringLiteral("Display Name"))});
    std::vector<LinkedTextField::Side> idSides = sidesOf(p, Setting::applicationId, values.applicationId, problems,
                                                         QStringLiteral("applicationId"), QStringLiteral("Bundle ID"));
    // Only the web and Windows: no platform has an id to show.
    _applicationId->setVisible(!idSides.empty());
    if (!idSides.empty())
        _applicationId->setProps({QStringLiteral("App ID"), std::move(idSides)});
    std::vector<FlavourList::Line> flavours;
    for (const ShownValues::Flavour& flavour : values.flavours)
        flavours.push_back({flavour.platform, QString::fromStdString(flavourLine(flavour))});
    _flavours->setLines(flavours);
    QStringList unreadable;
    for (const PlatformFailure& failure : p.unreadablePlatforms())
        unreadable << platformTitle(failure.platform) + QStringLiteral(" not read: ") +
                          QString::fromStdString(failure.reason);
    _unreadable->setText(unreadable.join(QLatin1Char('\n')));
    _unreadable->setVisible(!unreadable.isEmpty());
    const auto fileOf = [](const std::optional<ImageReference>& image) {
        return image ? std::optional(image->file) : std::nullopt;
    };
    // The icons as resolved from the project's own references, where they were found.
    const std::filesystem::path directory(p.directory());
    std::optional<std::filesystem::path> iosIcon = fileOf(p.iosIconImage());
    if (p.iosIconSet() && p.iosIconSet()->primary)
        iosIcon = directory / *p.iosIconSet()->primary;
    std::optional<std::filesystem::path> androidIcon = fileOf(p.androidIconImage());
    if (p.androidIcon() && p.androidIcon()->icon && p.androidIcon()->icon->legacy())
        androidIcon = directory / *p.androidIcon()->icon->legacy();
    std::vector<std::pair<SupportedPlatform, DesktopIconFile>> desktopIcons;
    for (const SupportedPlatform platform : p.supportedPlatforms()) {
        if (std::optional<DesktopIconFile> icon = p.desktopIcon(platform))
            desktopIcons.emplace_back(platform, std::move(*icon));
    }
    _icons->setProps({
        .iosIcon = iosIcon,
        .androidIcon = androidIcon,
        .previewIcon = fileOf(p.replacementPreviewImage()),
        .projectDir = directory,
        .android = p.androidIcon(),
        .ios = p.iosIconSet(),
        .variants = p.iconVariants(),
        .platforms = p.supportedPlatforms(),
        .desktopIcons = std::move(desktopIcons),
    });
    _visibleVersion->setProps({
        .ownPlatformValues = !values.visibleVersion.fromPubspec,
        .title = QStringLiteral("Visible version"),
        .pubspecValue = QString::fromStdString(values.visibleVersion.pubspec),
        .androidKey = QStringLiteral("versionName"),
        .androidValue = optionalText(values.visibleVersion.android),
        .iosKey = QStringLiteral("CFBundleShortVersionString"),
        .iosValue = optionalText(values.visibleVersion.ios),
        .pubspecProblem = problemOf(problems, Setting::visibleVersion, SettingSource::pubspec),
        .androidProblem = problemOf(problems, Setting::visibleVersion, SettingSource::android),
        .iosProblem = problemOf(problems, Setting::visibleVersion, SettingSource::ios),
        .pubspecHint = text(values.visibleVersion.pubspecHint),
    });
    _internalVersion->setProps({
        .ownPlatformValues = !values.internalVersion.fromPubspec,
        .title = QStringLiteral("Internal version"),
        .pubspecValue = QString::fromStdString(values.internalVersion.pubspec),
        .androidKey = QStringLiteral("versionCode"),
        .androidValue = optionalText(values.internalVersion.android),
        .iosKey = QStringLiteral("CFBundleVersion"),
        .iosValue = optionalText(values.internalVersion.ios),
        .pubspecProblem = problemOf(problems, Setting::internalVersion, SettingSource::pubspec),
        .androidProblem = problemOf(problems, Setting::internalVersion, SettingSource::android),
        .iosProblem = problemOf(problems, Setting::internalVersion, SettingSource::ios),
        .pubspecHint = text(values.internalVersion.pubspecHint),
    });

    // Apply saves only what can be written, and one save at a time.
    const bool canApply = p.hasEdits() && problems.empty() && !status.saving;
    // A disabled button hands its focus on to the next input, which would
    // select the whole of it for the next keystroke to replace: let go of it.
    for (QPushButton* button : {_apply, _review, _revert}) {
        const bool enabled = button == _revert ? p.hasEdits() && !status.saving : canApply;
        if (!enabled && button->hasFocus())
            button->clearFocus();
        button->setEnabled(enabled);
    }
    _apply->setText(status.saving ? QStringLiteral("Applying...") : QStringLiteral("Apply"));

    const QString changed = joined(status.changedOnDisk);
    _banner->setVisible(!changed.isEmpty() && !status.keepingEdits);
    _bannerText->setText(changed + QStringLiteral(" changed on disk"));
    _apply->setToolTip(!changed.isEmpty() && status.keepingEdits
                           ? changed + QStringLiteral(" changed on disk: Apply will not overwrite the new text. "
                                                      "Reload to work on it.")
                           : QString());

    QString saved;
    if (status.lastSave) {
        QStringList parts;
        if (status.lastSave->files > 0)
            parts << counted(status.lastSave->files, QStringLiteral("file"), QStringLiteral("files"));
        if (status.lastSave->icons > 0)
            parts << counted(status.lastSave->icons, QStringLiteral("icon"), QStringLiteral("icons"));
        saved = QStringLiteral("Saved ") + parts.join(QStringLiteral(" and "));
    }
    if (status.saveError) {
        _status->setText(QStringLiteral("Apply failed: ") + QString::fromStdString(*status.saveError));
        _status->setToolTip(_status->text());
    } else if (!saved.isEmpty()) {
        _status->setText(saved);
        _status->setToolTip({});
    }
    _status->setVisible(status.saveError.has_value() || !saved.isEmpty());
    _showFolder->setVisible(!status.saveError && !saved.isEmpty());
}

}  // namespace lockstep

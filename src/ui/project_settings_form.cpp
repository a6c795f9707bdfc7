#include "ui/project_settings_form.h"

#include "error.h"
#include "projects/available_projects.h"
#include "projects/shown_values.h"
#include "ui/app_icons_section.h"
#include "ui/linked_text_field.h"
#include "ui/separator.h"
#include "ui/tri_source_text_field.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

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
    return descriptor.platform() == SupportedPlatform::android ? EditTarget::android : EditTarget::ios;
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
    , _apply(new QPushButton(QStringLiteral("Apply")))
    , _status(new QLabel)
    , _appName(new LinkedTextField)
    , _applicationId(new LinkedTextField)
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

    auto* header = new QHBoxLayout;
    header->addSpacing(16);
    header->addWidget(title);
    header->addStretch();
    header->addWidget(_status, 0, Qt::AlignVCenter);
    header->addSpacing(8);
    header->addWidget(_apply);

    _appName->setObjectName(QStringLiteral("appName"));
    _applicationId->setObjectName(QStringLiteral("applicationId"));
    _visibleVersion->setObjectName(QStringLiteral("visibleVersion"));
    _internalVersion->setObjectName(QStringLiteral("internalVersion"));

    auto* column = new QVBoxLayout;
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(0);
    column->addLayout(header);
    addSeparator(column, 8, 8);
    column->addWidget(_appName);
    column->addSpacing(16);
    column->addWidget(_applicationId);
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

void ProjectSettingsForm::setProject(std::shared_ptr<const ValidProject> project, const Status& status)
{
    _project = std::move(project);
    const ValidProject& p = *_project;
    const ShownValues values = shownValues(p);
    const std::vector<ValueProblem> problems = p.problems();

    _appName->setProps({
        .title = QStringLiteral("App Name"),
        .android = PlatformDataDescriptor::android(text(values.appName.android), QStringLiteral("android:label")),
        .ios = PlatformDataDescriptor::ios(text(values.appName.ios), QStringLiteral("Display Name")),
        .androidProblem = problemOf(problems, Setting::appName, SettingSource::android),
        .iosProblem = problemOf(problems, Setting::appName, SettingSource::ios),
        .androidReadOnly = text(values.appName.androidReadOnly),
        .iosReadOnly = text(values.appName.iosReadOnly),
    });
    _applicationId->setProps({
        .title = QStringLiteral("App ID"),
        .android = PlatformDataDescriptor::android(text(values.applicationId.android), QStringLiteral("applicationId")),
        .ios = PlatformDataDescriptor::ios(text(values.applicationId.ios), QStringLiteral("Bundle ID")),
        .androidProblem = problemOf(problems, Setting::applicationId, SettingSource::android),
        .iosProblem = problemOf(problems, Setting::applicationId, SettingSource::ios),
        .androidReadOnly = text(values.applicationId.androidReadOnly),
        .iosReadOnly = text(values.applicationId.iosReadOnly),
    });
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
    _icons->setProps({
        .iosIcon = iosIcon,
        .androidIcon = androidIcon,
        .previewIcon = fileOf(p.replacementPreviewImage()),
        .projectDir = directory,
        .android = p.androidIcon(),
        .ios = p.iosIconSet(),
        .variants = p.iconVariants(),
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
    });

    // Apply saves only what can be written, and one save at a time.
    const bool canApply = p.hasEdits() && problems.empty() && !status.saving;
    // A disabled button hands its focus on to the next input, which would
    // select the whole of it for the next keystroke to replace: let go of it.
    if (!canApply && _apply->hasFocus())
        _apply->clearFocus();
    _apply->setEnabled(canApply);
    _apply->setText(status.saving ? QStringLiteral("Applying...") : QStringLiteral("Apply"));
    if (status.saveError) {
        _status->setText(QStringLiteral("Apply failed: ") + QString::fromStdString(*status.saveError));
        _status->setToolTip(_status->text());
    }
    _status->setVisible(status.saveError.has_value());
}

}  // namespace lockstep

/*
 * Builds and refreshes the settings pane of one valid project: a fixed header with its icon, name,
 * folder and the Apply, Review and Revert buttons, a banner area, and a scrolling column of name
 * and id fields, localized-name and flavour lists, icons, two version fields and a target list.
 * setProject redraws every part from a ValidProject snapshot and its Status. Each widget signal
 * becomes a ProjectEdit passed to AvailableProjects::edit against _project; saving, reverting,
 * undo and reload also go through that list, keyed by the project drawn last. _localizedNameRows
 * and _flavourRows map list rows to the edits their text fills in.
 */
#include "ui/project_settings_form.h"

#include "error.h"
#include "fs/access/text_file.h"
#include "projects/available_projects.h"
#include "projects/embedded_targets.h"
#include "projects/identity/identity_reader.h"
#include "projects/identity/identity_writer.h"
#include "projects/identity/project_identity.h"
#include "projects/shown_values.h"
#include "ui/app_icons_section.h"
#include "ui/appearance.h"
#include "ui/banner_area.h"
#include "ui/disclosed_input_list.h"
#include "ui/glyph.h"
#include "ui/icon_image_cache.h"
#include "ui/linked_text_field.h"
#include "ui/platform_label.h"
#include "ui/review_dialog.h"
#include "ui/separator.h"
#include "ui/target_list.h"
#include "ui/tri_source_text_field.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>

namespace lockstep {

namespace {

// An absent value becomes the null QString, which the inputs show as empty text.
QString text(const std::optional<std::string>& value)
{
    return value ? QString::fromStdString(*value) : QString();
}

// Unlike text, keeps an absent value apart from an empty one; the version inputs need the
// difference.
std::optional<QString> optionalText(const std::optional<std::string>& value)
{
    if (!value)
        return std::nullopt;
    return QString::fromStdString(*value);
}

// The reason a pending value of `setting` from `source` cannot be written, or
// the empty text. A problem of another file than the value's own (a listing
// the new name follows) names its file.
QString problemOf(const std::vector<ValueProblem>& problems, Setting setting, SettingSource source,
                  const std::string& ownFile = {})
{
    // Only problems without a flavour count here, and the first match wins. With ownFile
    // "a.gradle" and a problem reported in "b.xml" the text reads "b.xml: " followed by the
    // reason; with no ownFile the reason stands alone.
    for (const ValueProblem& problem : problems) {
        if (problem.setting == setting && problem.source == source && problem.flavour.empty())
            return QString::fromStdString(
                ownFile.empty() || problem.file == ownFile ? problem.reason : problem.file + ": " + problem.reason);
    }
    return {};
}

// The reason the pending `value` of `file` cannot be written, or the empty text.
QString problemInFile(const std::vector<ValueProblem>& problems, const PlatformValue& value)
{
    // Matched by file and shown text rather than by setting, since a localized name is told apart
    // by where it lives and what it says.
    for (const ValueProblem& problem : problems) {
        if (problem.file == value.file && problem.value == value.shown && problem.flavour.empty())
            return QString::fromStdString(problem.reason);
    }
    return {};
}

// A row for each value a flavour states: its id (or id suffix), its name and
// its version suffix; an iOS configuration's bundle id. `edits` gets, for
// each row, the edit that takes the row's text.
std::vector<DisclosedInputList::Row> flavourRows(const std::vector<ShownValues::Flavour>& flavours,
                                                 const std::vector<ValueProblem>& problems,
                                                 std::vector<FlavourEdit>& edits)
{
    using Flavour = ShownValues::Flavour;
    std::vector<DisclosedInputList::Row> rows;
    for (const Flavour& flavour : flavours) {
        const QString name = QString::fromStdString(flavour.name);
        // The noun used in accessible names: the flavour kind, the build type kind, and every
        // other kind as a configuration.
        const QString what = flavour.kind == Flavour::Kind::flavour     ? QStringLiteral("the flavour ")
                             : flavour.kind == Flavour::Kind::buildType ? QStringLiteral("the build type ")
                                                                        : QStringLiteral("the configuration ");
        // The row's tooltip, such as "free builds " followed by the flavour's id, or the fallback
        // words when the flavour states no id.
        const QString builds = name + QStringLiteral(" builds ") +
                               QString::fromStdString(flavour.applicationId.value_or("an id its script makes"));
        // A flavour without an id of its own but with an id suffix shows a suffix row; every other
        // flavour gets an id row, empty when it states none.
        const bool suffix = !flavour.ownId && flavour.applicationIdSuffix;
        const auto add = [&](FlavourValue which, const QString& caption, const QString& noun) {
            // iOS configurations keep their id under PRODUCT_BUNDLE_IDENTIFIER, so their problems
            // are matched by that key whichever value the row is for.
            const std::string key = flavour.platform == SupportedPlatform::ios ? "PRODUCT_BUNDLE_IDENTIFIER"
                                                                               : std::string(flavourValueKey(which));
            QString problem;
            // A later matching problem overwrites an earlier one, so the last match is the one
            // shown.
            for (const ValueProblem& p : problems) {
                if (p.flavour == flavour.name && p.source == settingSourceOf(flavour.platform) && p.key == key)
                    problem = QString::fromStdString(p.reason);
            }
            // A value marked read-only carries its reason, which the row shows instead of taking
            // typing.
            const auto readOnly = flavour.readOnly.find(which);
            rows.push_back({.platform = flavour.platform,
                            .key = QString::fromLatin1(platformName(flavour.platform)) + QLatin1Char(' ') + name +
                                   QLatin1Char(' ') + QString::fromLatin1(flavourValueKey(which)),
                            .caption = caption,
                            .accessibleName = platformTitle(flavour.platform) + QLatin1Char(' ') + noun +
                                              QStringLiteral(" of ") + what + name,
                            .value = QString::fromStdString(flavour.valueOf(which).value_or(std::string())),
                            .tip = builds,
                            .problem = problem,
                            .readOnly = readOnly == flavour.readOnly.end() ? QString()
                                                                           : QString::fromStdString(readOnly->second)});
            // One edit per row, pushed right after its row, so row i of the list maps to edits[i];
            // the text stays empty until the row's changed signal fills it in.
            edits.push_back({flavour.platform, flavour.name, which, {}});
        };
        if (suffix)
            add(FlavourValue::applicationIdSuffix, name + QStringLiteral(" id suffix"), QStringLiteral("id suffix"));
        else
            add(FlavourValue::applicationId, name, QStringLiteral("id"));
        // The name and version suffix rows appear only for flavours that state them.
        if (flavour.appName)
            add(FlavourValue::appName, name + QStringLiteral(" name"), QStringLiteral("name"));
        if (flavour.versionNameSuffix)
            add(FlavourValue::versionNameSuffix, name + QStringLiteral(" version suffix"),
                QStringLiteral("version suffix"));
    }
    return rows;
}

EditTarget targetOf(bool linked, const PlatformDataDescriptor& descriptor)
{
    // In linked mode the one value goes to every platform; expanded, only to the platform of the
    // input that changed.
    if (linked)
        return everyPlatform;
    return descriptor.platform();
}

bool isMobile(SupportedPlatform platform)
{
    return platformFacts(platform).isMobile;
}

// Where the project keeps an icon generator's settings, and the image they
// name: "Icon settings in pubspec.yaml name assets/icon/icon.png".
QString iconSettingsNote(const ValidProject& project)
{
    // One line per icon settings file, joined with newlines; a project without any gives the empty
    // text.
    QStringList lines;
    for (const IconSettings& settings : project.iconSettings()) {
        const IconSettings::Value* image = settings.mainImage();
        lines << QStringLiteral("Icon settings in ") + QString::fromStdString(settings.file) +
                     (image ? QStringLiteral(" name ") + QString::fromStdString(image->value)
                            : QStringLiteral(" name colours only"));
    }
    return lines.join(QLatin1Char('\n'));
}

// The reason shown under each input of a platform whose files could not be read.
QString couldNotBeRead(const PlatformFailure& failure)
{
    return platformTitle(failure.platform) + QStringLiteral(" could not be read: ") +
           QString::fromStdString(failure.reason);
}

// One side per platform: the phones' whenever the project has either (an
// absent one shows the empty text), then each other platform the project has
// that holds the setting.
std::vector<LinkedTextField::Side> sidesOf(const ValidProject& project, Setting setting,
                                           const ShownValues::PerPlatform& values,
                                           const std::vector<ValueProblem>& problems)
{
    std::vector<LinkedTextField::Side> sides;
    // Whether the project has any mobile platform decides whether the phone sides are shown at
    // all.
    const bool anyMobile =
        std::any_of(project.supportedPlatforms().begin(), project.supportedPlatforms().end(), isMobile);
    for (const SupportedPlatform platform : allPlatforms()) {
        const PlatformFacts& facts = platformFacts(platform);
        // For the id, platforms whose facts say they have no id get no side.
        if (setting == Setting::applicationId && !facts.hasId)
            continue;
        const PlatformValue* value = values.find(platform);
        // A side is kept either for a mobile platform when the project has any mobile one, or for
        // a platform that has a value and that the project supports. So a project with Android
        // only still gets an empty iOS side, while a desktop platform without a value is left out.
        if (!(facts.isMobile && anyMobile) && !(value && project.supports(platform)))
            continue;
        // The descriptor's caption is the key the value was read from; without a value it is
        // empty.
        const QString key = value ? QString::fromStdString(value->key) : QString();
        // The value's own file is passed so a problem raised in another file is shown with that
        // file's name.
        sides.push_back({PlatformDataDescriptor::forPlatform(platform, text(values.of(platform)), key),
                         problemOf(problems, setting, settingSourceOf(platform), value ? value->file : std::string()),
                         text(values.readOnly(platform))});
    }
    // A platform that could not be read keeps its place, read-only, with its reason.
    for (const PlatformFailure& failure : project.unreadablePlatforms()) {
        if (setting == Setting::applicationId && !platformFacts(failure.platform).hasId)
            continue;
        const QString reason = couldNotBeRead(failure);
        // A failed platform that already has a side becomes read-only with its reason; one without
        // is appended with an empty value and the caption "not read", after the sides built above.
        const auto held = std::find_if(sides.begin(), sides.end(), [&](const LinkedTextField::Side& side) {
            return side.descriptor.platform() == failure.platform;
        });
        if (held != sides.end())
            held->readOnly = reason;
        else
            sides.push_back(
                {PlatformDataDescriptor::forPlatform(failure.platform, QString(), QStringLiteral("not read")),
                 QString(), reason});
    }
    return sides;
}

// What "?" says of a name or id field: what it is, then per platform the key and the files it is written to.
QString helpOf(Setting setting, const std::vector<LinkedTextField::Side>& sides)
{
    // Any setting other than appName gets the id text.
    const bool name = setting == Setting::appName;
    QString help = name ? QStringLiteral("The name people see under the app's icon and on its window. "
                                         "Linked, one value is written to every platform; expanded, each its own.")
                        : QStringLiteral("The id that tells the app apart in the stores and on the device. "
                                         "Changing it makes a new app for the stores. Linked, one value is written "
                                         "to every platform that has an id; expanded, each its own.");
    help += QStringLiteral("\n\nWritten to:");
    // One bullet per side in the sides' order, naming the platform, the key from the side's
    // caption and a fixed description of the files it goes to.
    for (const LinkedTextField::Side& side : sides) {
        QString files;
        switch (side.descriptor.platform()) {
        case SupportedPlatform::android:
            files = name ? QStringLiteral("AndroidManifest.xml, or the string resource it names")
                         : QStringLiteral("the app's build.gradle (and the flavours that extend it)");
            break;
        case SupportedPlatform::ios:
            files =
                name ? QStringLiteral("ios/Runner/Info.plist") : QStringLiteral("ios/Runner.xcodeproj/project.pbxproj");
            break;
        case SupportedPlatform::macos:
            files = name ? QStringLiteral("macos/Runner/Configs/AppInfo.xcconfig and the lines of the Xcode project "
                                          "that name the product")
                         : QStringLiteral("macos/Runner/Configs/AppInfo.xcconfig and the Xcode project");
            break;
        case SupportedPlatform::web: files = QStringLiteral("web/manifest.json and web/index.html"); break;
        case SupportedPlatform::windows:
            files = QStringLiteral("windows/runner/Runner.rc and windows/runner/main.cpp");
            break;
        case SupportedPlatform::linuxDesktop:
            files = name ? QStringLiteral("linux/my_application.cc") : QStringLiteral("linux/CMakeLists.txt");
            break;
        }
        help += QStringLiteral("\n\u2022 ") + platformTitle(side.descriptor.platform()) + QStringLiteral(": ") +
                side.descriptor.label().caption() + QStringLiteral(" in ") + files;
    }
    return help;
}

// The note under a platform's version input when it is a reference the build fills in from the pubspec.
std::pair<QString, QString> referenceNote(bool fromPubspec, const std::optional<std::string>& reference,
                                          const std::string& pubspecValue, const QString& file)
{
    // Empty unless the platform's value is taken from the pubspec and a reference was read;
    // otherwise the pair is the note and its tooltip. An empty pubspec value shows as "(none) from
    // pubspec.yaml".
    if (!fromPubspec || !reference)
        return {};
    const QString resolved = pubspecValue.empty() ? QStringLiteral("(none)") : QString::fromStdString(pubspecValue);
    return {resolved + QStringLiteral(" from pubspec.yaml"),
            file + QStringLiteral(" holds ") + QString::fromStdString(*reference) +
                QStringLiteral(", which builds fill in from pubspec.yaml")};
}

bool askUser(QWidget* parent, const QString& question, const QString& detail)
{
    // Cancel is the default button so Enter keeps the edits; only the Reload button gives true,
    // and closing the box any other way gives false.
    QMessageBox box(QMessageBox::Question, question, question, QMessageBox::Cancel, parent);
    box.setInformativeText(detail);
    QPushButton* reload = box.addButton(QStringLiteral("Reload"), QMessageBox::DestructiveRole);
    box.setDefaultButton(QMessageBox::Cancel);
    box.exec();
    return box.clickedButton() == reload;
}

std::optional<std::filesystem::path> pickIdentityFile(QWidget* parent, bool save,
                                                      const std::filesystem::path& suggested)
{
    const QString start = QString::fromStdString(suggested.string());
    const QString filter = QStringLiteral("Identity files (*.yaml *.yml *.json);;All files (*)");
    const QString file = save ? QFileDialog::getSaveFileName(parent, QStringLiteral("Export Identity"), start, filter)
                              : QFileDialog::getOpenFileName(parent, QStringLiteral("Apply Identity"), start, filter);
    // A cancelled dialog returns the empty string, which becomes no file.
    if (file.isEmpty())
        return std::nullopt;
    return std::filesystem::path(file.toStdString());
}

QString joined(const std::vector<std::string>& files)
{
    // Joins names for a sentence: {a, b, c} gives "a, b and c", one name gives it alone, none
    // gives the empty text.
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
    // counted(1, "file", "files") gives "1 file"; counted(3, ...) gives "3 files".
    return QString::number(count) + QLatin1Char(' ') + (count == 1 ? one : many);
}

// A one-line label that shows as much of its text as fits, eliding in the
// middle (a path keeps its start and its end); the whole text is its tooltip.
class ElidedLabel final : public QLabel {
public:
    // The ignored horizontal policy lets the layout make the label narrower than its text, which
    // is what the eliding is for.
    ElidedLabel() { setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred); }
    void setFullText(const QString& text)
    {
        // The same text again skips resetting the tooltip and eliding.
        if (text == _full)
            return;
        _full = text;
        setToolTip(text);
        setAccessibleName(text);
        elide();
    }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QLabel::resizeEvent(event);
        elide();
    }

private:
    // Elides to the current width; qMax keeps a negative width from being passed before the label
    // is laid out.
    void elide() { setText(fontMetrics().elidedText(_full, Qt::ElideMiddle, qMax(0, width()))); }

    QString _full;
};

void addSeparator(QVBoxLayout* layout, int above, int below)
{
    layout->addSpacing(above);
    layout->addWidget(new Separator);
    layout->addSpacing(below);
}

}  // namespace

// _confirm and _pickFile start as the dialog helpers above and are called through the members, so
// another function can be put in their place.
ProjectSettingsForm::ProjectSettingsForm(AvailableProjects& projects, IconImageCache& icons, QWidget* parent)
    : QWidget(parent)
    , _projects(projects)
    , _iconCache(icons)
    , _confirm(askUser)
    , _pickFile(pickIdentityFile)
    , _apply(new QPushButton(QStringLiteral("Apply")))
    , _review(new QPushButton(QStringLiteral("Review\u2026")))
    , _revert(new QPushButton(QStringLiteral("Revert")))
    , _header(new QBoxLayout(QBoxLayout::LeftToRight))
    , _icon(new QLabel)
    , _name(new QLabel)
    , _folder(new ElidedLabel)
    , _banners(new BannerArea)
    , _appName(new LinkedTextField)
    , _localizedNames(new DisclosedInputList(QStringLiteral("localizedNamesToggle")))
    , _applicationId(new LinkedTextField)
    , _flavours(new DisclosedInputList(QStringLiteral("flavoursToggle")))
    , _icons(new AppIconsSection(icons))
    , _visibleVersion(new TriSourceTextField)
    , _internalVersion(new TriSourceTextField)
    , _targets(new TargetList)
{
    // The header: the project's icon, its name and its folder, and the buttons
    // that act on the whole project; in a narrow pane the buttons go below.
    QFont titleFont = _name->font();
    // The project's name as the pane's title: 15 points, bold.
    titleFont.setPointSizeF(15);
    titleFont.setBold(true);
    _name->setFont(titleFont);
    _name->setObjectName(QStringLiteral("projectName"));
    _name->setTextFormat(Qt::PlainText);
    _name->setWordWrap(true);
    // Ignored horizontally so a long name wraps instead of widening the pane.
    _name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    _name->setTextInteractionFlags(Qt::TextSelectableByMouse);
    _folder->setObjectName(QStringLiteral("projectFolder"));
    _folder->setFont(captionFont(_folder->font()));
    useDimmedText(_folder);
    _icon->setObjectName(QStringLiteral("projectIcon"));
    _icon->setFixedSize(32, 32);
    _icon->setScaledContents(true);

    _apply->setObjectName(QStringLiteral("apply"));
    _apply->setAccessibleName(QStringLiteral("Apply"));
    // The buttons start disabled; setProject enables them from the project's edits and status.
    _apply->setEnabled(false);
    _apply->setDefault(false);
    _review->setObjectName(QStringLiteral("review"));
    _review->setAccessibleName(QStringLiteral("Review"));
    _review->setEnabled(false);
    _revert->setObjectName(QStringLiteral("revert"));
    _revert->setToolTip(QStringLiteral("Drop every change not yet applied"));
    _revert->setEnabled(false);
    // Sets the tooltips without shortcut text; since _applyKeys is still empty, the early return
    // in setShortcutHints does not skip this first call.
    setShortcutHints({}, {});

    auto* identity = new QHBoxLayout;
    identity->setSpacing(10);
    identity->addWidget(_icon, 0, Qt::AlignVCenter);
    auto* names = new QVBoxLayout;
    names->setSpacing(0);
    names->addWidget(_name);
    names->addWidget(_folder);
    identity->addLayout(names, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(_revert);
    buttons->addWidget(_review);
    buttons->addWidget(_apply);
    _header->setContentsMargins(4, 0, 0, 0);
    _header->setSpacing(8);
    // The names take the spare width and the buttons keep their size; resizeEvent turns _header
    // vertical in a narrow pane.
    _header->addLayout(identity, 1);
    _header->addLayout(buttons, 0);

    // Every message of the pane, one banner area under the header.
    _banners->setObjectName(QStringLiteral("banners"));

    _appName->setObjectName(QStringLiteral("appName"));
    _localizedNames->setObjectName(QStringLiteral("localizedNames"));
    _applicationId->setObjectName(QStringLiteral("applicationId"));
    _flavours->setObjectName(QStringLiteral("flavours"));
    _visibleVersion->setObjectName(QStringLiteral("visibleVersion"));
    _internalVersion->setObjectName(QStringLiteral("internalVersion"));
    _targets->setObjectName(QStringLiteral("targets"));

    // The header and the messages stay in view; the fields scroll under them.
    auto* top = new QVBoxLayout;
    // The top part has no bottom margin and the column no top margin, so the gap between them is
    // the outer layout's spacing.
    top->setContentsMargins(12, 12, 12, 0);
    top->setSpacing(6);
    top->addLayout(_header);
    top->addWidget(_banners);

    auto* column = new QVBoxLayout;
    column->setContentsMargins(12, 0, 12, 12);
    column->setSpacing(0);
    addSeparator(column, 2, 8);
    column->addWidget(_appName);
    column->addWidget(_localizedNames);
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
    column->addWidget(_targets);
    column->addStretch();

    // The column scrolls when it is taller than the pane.
    auto* content = new QWidget;
    content->setLayout(column);
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("formScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // No horizontal scrolling: the column always takes the pane's width and its fields shrink to
    // it.
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The scroll area itself is no tab stop; focus goes straight to the inputs inside it.
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setWidget(content);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(6);
    outer->addLayout(top);
    outer->addWidget(scroll, 1);

    // The changed field's linked state and descriptor decide whether the value goes to every
    // platform or one.
    connect(_appName, &LinkedTextField::changed, this,
            [this](const QString& text, bool linked, const PlatformDataDescriptor& descriptor) {
                edit(AppNameEdit{text.toStdString(), targetOf(linked, descriptor)});
            });
    connect(_localizedNames, &DisclosedInputList::changed, this, [this](size_t row, const QString& text) {
        // The row index looks up the edit built for that row in setProject, in the same order as
        // the rows; at() throws if the row is beyond it.
        LocalizedNameEdit name = _localizedNameRows.at(row);
        name.appName = text.toStdString();
        edit(name);
    });
    connect(_applicationId, &LinkedTextField::changed, this,
            [this](const QString& text, bool linked, const PlatformDataDescriptor& descriptor) {
                edit(ApplicationIdEdit{text.toStdString(), targetOf(linked, descriptor)});
            });
    connect(_flavours, &DisclosedInputList::changed, this, [this](size_t row, const QString& text) {
        // A copy of the row's edit, so the stored template keeps its empty text.
        FlavourEdit value = _flavourRows.at(row);
        value.text = text.toStdString();
        edit(value);
    });
    // The target list's button carries nothing: the edit alone brings every target in step.
    connect(_targets, &TargetList::bringInStepRequested, this, [this] { edit(TargetsInStepEdit{}); });
    connect(_icons, &AppIconsSection::iconChosen, this,
            [this](const std::filesystem::path& file) { edit(AppIconEdit{file.string()}); });
    connect(_icons, &AppIconsSection::variantChosen, this,
            [this](IconVariant variant, const std::optional<std::string>& value) {
                edit(AppIconVariantEdit{variant, value});
            });
    connect(_visibleVersion, &TriSourceTextField::pubspecChanged, this,
            [this](const QString& text) { edit(PubspecEdit{.versionName = text.toStdString()}); });
    connect(_visibleVersion, &TriSourceTextField::platformChanged, this,
            [this](SupportedPlatform platform, const QString& text) {
                // The visible version sets only the name half of a platform's version; the
                // internal version below sets only the number half.
                edit(PlatformVersionEdit{platform, text.toStdString(), std::nullopt});
            });
    connect(_internalVersion, &TriSourceTextField::pubspecChanged, this,
            [this](const QString& text) { edit(PubspecEdit{.versionNumber = text.toStdString()}); });
    connect(_internalVersion, &TriSourceTextField::platformChanged, this,
            [this](SupportedPlatform platform, const QString& text) {
                edit(PlatformVersionEdit{platform, std::nullopt, text.toStdString()});
            });
    // Any decoded image prompts showIcon, which looks up the header's own file again in the cache.
    connect(&_iconCache, &IconImageCache::imageReady, this, [this] {
        if (_iconFile)
            showIcon();
    });
    connect(_apply, &QPushButton::clicked, this, &ProjectSettingsForm::apply);
    connect(_review, &QPushButton::clicked, this, &ProjectSettingsForm::review);
    connect(_revert, &QPushButton::clicked, this, &ProjectSettingsForm::revert);
}

ProjectSettingsForm::~ProjectSettingsForm() = default;

// edited is emitted before the list is changed, so it fires even when the edit then fails.
void ProjectSettingsForm::edit(const ProjectEdit& edit)
{
    // The list applies the edit to the current successor of the project
    // drawn last, so a keystroke that comes before the redraw is kept.
    emit edited();
    try {
        _projects.edit(_project, edit);
    } catch (const Error& error) {
        // Not expected; said where the user looks rather than lost.
        say(MessageKind::error, QStringLiteral("Edit failed: ") + QString::fromStdString(error.what()));
    }
}

void ProjectSettingsForm::say(MessageKind kind, const QString& text)
{
    // Keeps one form message, replacing the previous one, and redraws every banner.
    _formMessage = std::pair(kind, text);
    redrawMessages();
}

void ProjectSettingsForm::redrawMessages()
{
    // Redraws only while _project is still in the list, with the status stored under the key at
    // its position.
    if (const std::optional<size_t> position = _project ? _projects.positionOf(_project) : std::nullopt)
        showMessages(_projects.status(_projects.keys()[*position]));
}

void ProjectSettingsForm::exportIdentity()
{
    // Works on the list's present successor of the drawn project; when that is not a valid project
    // nothing happens.
    const auto shown = _project ? std::dynamic_pointer_cast<const ValidProject>(_projects.current(_project)) : nullptr;
    if (!shown)
        return;
    const std::optional<std::filesystem::path> file =
        _pickFile(this, true, std::filesystem::path(shown->directory()) / "identity.yaml");
    if (!file)
        return;
    const QString name = QString::fromStdString(file->string());
    // Refuses a file that is one of the project's own, before anything is written.
    if (const std::optional<std::string> own = projectFileAt(*shown, *file)) {
        say(MessageKind::error, QStringLiteral("Export failed: ") + name + QStringLiteral(" is the project's ") +
                                    QString::fromStdString(*own) + QStringLiteral("; choose a file of its own."));
        return;
    }
    try {
        // Image paths are written relative to the folder the file is kept in.
        const std::filesystem::path absolute = std::filesystem::absolute(*file);
        const IdentityDocument document = identityOf(*shown, absolute.parent_path());
        writeFileAtomically({}, absolute.string(),
                            absolute.extension() == ".json" ? identityJson(document) : identityYaml(document));
        say(MessageKind::info, QStringLiteral("Exported the identity to ") + name);
    } catch (const std::exception& error) {
        say(MessageKind::error, QStringLiteral("Export failed: ") + QString::fromStdString(error.what()));
    }
}

void ProjectSettingsForm::applyIdentity()
{
    if (!_project)
        return;
    const std::optional<std::filesystem::path> file =
        _pickFile(this, false, std::filesystem::path(_project->directory()));
    // What the list holds once the file is chosen: the project may have been read again meanwhile.
    const auto current = std::dynamic_pointer_cast<const ValidProject>(_projects.current(_project));
    // A cancelled pick, or a project that is no longer valid, ends without a message.
    if (!file || !current)
        return;
    const QString name = QString::fromStdString(file->filename().string());
    try {
        // Reading or comparing the file may throw; the edits are only made after both succeed, so
        // a failure leaves the project as it was.
        const IdentityEdits made = identityEdits(*current, readIdentityFile(file->string()));
        // A file that asks for nothing new says so and opens no review.
        if (made.edits.empty()) {
            say(MessageKind::info, QString::fromStdString(current->name()) + QStringLiteral(" already holds what ") +
                                       name + QStringLiteral(" states."));
            return;
        }
        // All the edits go to the list in one call.
        _projects.edit(_project, made.edits);
        // The review that opens is what was done; what the icon image gives to think of stays above the form.
        if (!made.warnings.empty()) {
            QStringList warnings;
            for (const std::string& warning : made.warnings)
                warnings << QString::fromStdString(warning);
            // Every warning is shown, one per line, in one warning banner.
            say(MessageKind::warning, warnings.join(QLatin1Char('\n')));
        }
    } catch (const std::exception& error) {
        say(MessageKind::error, QStringLiteral("Cannot apply ") + name + QStringLiteral(": ") +
                                    QString::fromStdString(error.what()) + QStringLiteral(". Nothing changed."));
        return;
    }
    // The list may draw the form again only later: the review is of what it holds now.
    showReview();
}

bool ProjectSettingsForm::canApply() const
{
    // The buttons' enabled state, set in setProject, is what the window's actions ask about.
    return _apply->isEnabled();
}

bool ProjectSettingsForm::canRevert() const
{
    return _revert->isEnabled();
}

void ProjectSettingsForm::setShortcutHints(const QString& apply, const QString& review)
{
    // Skips the work when both hints are unchanged, but only once some apply keys have been set.
    if (!_applyKeys.isEmpty() && apply == _applyKeys && review == _reviewKeys)
        return;
    _applyKeys = apply;
    _reviewKeys = review;
    const auto withKeys = [](const QString& text, const QString& keys) {
        return keys.isEmpty() ? text : text + QStringLiteral(" (") + keys + QLatin1Char(')');
    };
    _review->setToolTip(withKeys(QStringLiteral("See every change Apply will write"), review));
    // The Apply tooltip is replaced only while empty or still the default wording, so the
    // disk-change tooltip set by showMessages survives.
    if (_apply->toolTip().isEmpty() || _apply->toolTip().startsWith(QStringLiteral("Write every change")))
        _apply->setToolTip(withKeys(QStringLiteral("Write every change to the project's files"), apply));
}

void ProjectSettingsForm::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Below narrowWidth the header stacks the buttons under the name and the fields put their
    // titles above their inputs; at or above it both go back side by side.
    const bool narrow = event->size().width() < narrowWidth;
    _header->setDirection(narrow ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
    _appName->setTitleAbove(narrow);
    _localizedNames->setTitleAbove(narrow);
    _applicationId->setTitleAbove(narrow);
    _flavours->setTitleAbove(narrow);
    _icons->setTitleAbove(narrow);
    _visibleVersion->setTitleAbove(narrow);
    _internalVersion->setTitleAbove(narrow);
}

void ProjectSettingsForm::apply()
{
    // Checks the enabled state so a call from a shortcut or menu does nothing when the button
    // could not be pressed.
    if (_project && _apply->isEnabled())
        _projects.save(_project);
}

void ProjectSettingsForm::review()
{
    // Same rule for Review: it opens only when the button is enabled.
    if (_project && _review->isEnabled())
        showReview();
}

void ProjectSettingsForm::showReview()
{
    // What the list holds now, which a keystroke may have changed since the last redraw.
    const auto reviewed = std::dynamic_pointer_cast<const ValidProject>(_projects.current(_project));
    // Nothing to review without a valid project holding edits.
    if (!reviewed || !reviewed->hasEdits())
        return;
    // Deleted when closed, and parented to the form so it goes with it.
    auto* dialog = new ReviewDialog(reviewed, _iconCache, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &ReviewDialog::applyRequested, this, [this, reviewed] {
        // Apply saves what was reviewed, or nothing when the project changed
        // meanwhile (by an edit, or read again from disk).
        if (_projects.current(reviewed) == reviewed)
            _projects.save(reviewed);
    });
    // open() returns at once, so edits may still arrive while the dialog is up.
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
    // Asks only when the drawn project has unapplied edits; a cancelled question leaves everything
    // as it was.
    if (_project->hasEdits() &&
        !_confirm(this, QStringLiteral("Reload ") + QString::fromStdString(_project->name()) + QStringLiteral("?"),
                  QStringLiteral("Your changes that are not applied yet will be lost.")))
        return;
    _projects.reload(_project);
}

void ProjectSettingsForm::keyPressEvent(QKeyEvent* event)
{
    // Only a plain Escape reverts; Escape with modifiers and every other key go on to the base
    // handler.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        revertFocusedInput();
        return;
    }
    QWidget::keyPressEvent(event);
}

// Escape in an input puts back the value its setting had when it was read,
// for the side the input stands for and no other: a platform's own input
// reverts that platform only, the one input of a linked field the platforms
// it stands for.
void ProjectSettingsForm::revertFocusedInput()
{
    QWidget* input = focusWidget();
    // The project as it was read, whose values are what Escape puts back.
    const std::shared_ptr<const ValidProject> read = _project ? _projects.asRead(_project) : nullptr;
    if (!input || !read)
        return;
    const ShownValues values = shownValues(*read);

    const auto revertLinked = [&](LinkedTextField* field, const ShownValues::PerPlatform& read, auto make) {
        // sideOf tells which input of the field has focus; an input outside it reverts nothing.
        const std::optional<LinkedTextField::InputSide> side = field->sideOf(input);
        if (!side)
            return;
        if (!side->linked) {
            // An expanded platform input reverts its own platform only, and only when that
            // platform had a value when read.
            if (const std::optional<std::string> value = read.of(side->descriptor.platform()))
                edit(make(*value, side->descriptor.platform()));
            return;
        }
        // The one input of linked mode: one step when the platforms read alike, else each its own.
        std::vector<std::pair<SupportedPlatform, std::string>> readValues;
        // Walks the drawn project's supported platforms and keeps those with a read value.
        for (const SupportedPlatform platform : _project->supportedPlatforms()) {
            if (const std::optional<std::string> value = read.of(platform))
                readValues.emplace_back(platform, *value);
        }
        // Example: Android and iOS both read "Shop" gives one edit for every platform; "Shop" and
        // "Store" give two edits, one per platform. With no read values nothing is edited, though
        // all_of is true.
        const bool alike = std::all_of(readValues.begin(), readValues.end(),
                                       [&](const auto& value) { return value.second == readValues.front().second; });
        if (!readValues.empty() && alike) {
            edit(make(readValues.front().second, everyPlatform));
            return;
        }
        for (const auto& [platform, value] : readValues)
            edit(make(value, platform));
    };
    // A version input reverts its own value: the platform's, or the pubspec's.
    const auto revertVersion = [&](TriSourceTextField* field, const ShownValues::Version& read, bool name) {
        if (const std::optional<SupportedPlatform> platform = field->platformOf(input)) {
            if (const std::optional<std::string> value = read.of(*platform))
                edit(name ? PlatformVersionEdit{*platform, *value, std::nullopt}
                          : PlatformVersionEdit{*platform, std::nullopt, *value});
        } else {
            // An input that belongs to no platform is the pubspec's.
            edit(name ? PubspecEdit{.versionName = read.pubspec} : PubspecEdit{.versionNumber = read.pubspec});
        }
    };
    // The fields are checked top to bottom; the list rows are found by rowOf rather than by
    // ancestry.
    if (_appName->isAncestorOf(input)) {
        revertLinked(_appName, values.appName, [](const std::string& v, EditTarget t) { return AppNameEdit{v, t}; });
    } else if (const std::optional<size_t> row = _localizedNames->rowOf(input)) {
        // A language's input puts back that language's name as read.
        const LocalizedNameEdit& shown = _localizedNameRows.at(*row);
        for (const ShownValues::LocalizedName& name : values.localizedNames) {
            // Every read name with the row's platform, kind and locale is put back.
            if (name.platform == shown.target && name.kind == shown.kind && name.locale == shown.locale)
                edit(LocalizedNameEdit{name.locale, name.value.shown, name.platform, name.kind});
        }
    } else if (const std::optional<size_t> row = _flavours->rowOf(input)) {
        // A flavour's input puts back that value of the flavour as read.
        FlavourEdit value = _flavourRows.at(*row);
        for (const ShownValues::Flavour& flavour : values.flavours) {
            // Every read flavour with the row's platform and name sets the row's value back, empty
            // when it states none.
            if (flavour.platform == value.platform && flavour.name == value.flavour) {
                value.text = flavour.valueOf(value.value).value_or(std::string());
                edit(value);
            }
        }
    } else if (_applicationId->isAncestorOf(input)) {
        revertLinked(_applicationId, values.applicationId, [](const std::string& v, EditTarget t) {
            return ApplicationIdEdit{v, t};
        });
    } else if (_visibleVersion->isAncestorOf(input)) {
        revertVersion(_visibleVersion, values.visibleVersion, true);
    } else if (_internalVersion->isAncestorOf(input)) {
        revertVersion(_internalVersion, values.internalVersion, false);
    }
}

void ProjectSettingsForm::setProject(std::shared_ptr<const ValidProject> project, const Status& status)
{
    // Stored first: every helper below reads the project through _project.
    _project = std::move(project);
    const ValidProject& p = *_project;
    const ShownValues values = shownValues(p);
    const std::vector<ValueProblem> problems = p.problems();

    std::vector<LinkedTextField::Side> nameSides = sidesOf(p, Setting::appName, values.appName, problems);
    const QString nameHelp = helpOf(Setting::appName, nameSides);
    _appName->setProps({QStringLiteral("App Name"), std::move(nameSides)});
    _appName->setHelp(nameHelp);
    std::vector<DisclosedInputList::Row> names;
    _localizedNameRows.clear();
    for (const ShownValues::LocalizedName& name : values.localizedNames) {
        const QString locale = QString::fromStdString(name.locale);
        // A store listing's caption adds " store" to its locale, so it stays apart from the app's
        // own name in the same language.
        const QString caption = name.kind == LocalizedNameKind::listing ? locale + QStringLiteral(" store") : locale;
        names.push_back({.platform = name.platform,
                         .key = QString::fromLatin1(platformName(name.platform)) + QLatin1Char(' ') + caption,
                         .caption = caption,
                         .accessibleName = platformTitle(name.platform) + QStringLiteral(" name in ") + caption,
                         .value = QString::fromStdString(name.value.shown),
                         .tip = QString::fromStdString(name.value.file),
                         .problem = problemInFile(problems, name.value),
                         .readOnly = text(name.value.readOnly)});
        // The row's edit template, in the same order as the rows; its name is filled in when the
        // row changes.
        _localizedNameRows.push_back({name.locale, {}, name.platform, name.kind});
    }
    // The title carries the row count, such as "(3)".
    _localizedNames->setRows(QStringLiteral("Languages and store listings (%1)").arg(names.size()), names);
    std::vector<LinkedTextField::Side> idSides = sidesOf(p, Setting::applicationId, values.applicationId, problems);
    // Only the web and Windows: no platform has an id to show.
    _applicationId->setVisible(!idSides.empty());
    if (!idSides.empty()) {
        const QString idHelp = helpOf(Setting::applicationId, idSides);
        _applicationId->setProps({QStringLiteral("App ID"), std::move(idSides)});
        _applicationId->setHelp(idHelp);
    }
    // Cleared first, since flavourRows only appends to it.
    _flavourRows.clear();
    _flavours->setRows(QStringLiteral("Flavours and build configurations (%1)").arg(values.flavours.size()),
                       flavourRows(values.flavours, problems, _flavourRows));
    std::vector<TargetList::Line> targets;
    // One line per target, with its drift text.
    for (const TargetInStep& target : targetsInStep(p))
        targets.push_back(
            {target.platform, QString::fromStdString(targetLine(target)), QString::fromStdString(target.drift())});
    _targets->setLines(targets);
    const auto fileOf = [](const std::optional<ImageReference>& image) {
        return image ? std::optional(image->file) : std::nullopt;
    };
    // The icons as resolved from the project's own references, where they were found.
    const std::filesystem::path directory(p.directory());
    std::optional<std::filesystem::path> iosIcon = fileOf(p.iconImage(SupportedPlatform::ios));
    // The iOS icon set's primary image, relative to the project folder, replaces the referenced
    // image when there is one.
    if (p.iosIconSet() && p.iosIconSet()->primary)
        iosIcon = directory / *p.iosIconSet()->primary;
    std::optional<std::filesystem::path> androidIcon = fileOf(p.iconImage(SupportedPlatform::android));
    // Likewise the Android legacy icon replaces the referenced image.
    if (p.androidIcon() && p.androidIcon()->icon && p.androidIcon()->icon->legacy())
        androidIcon = directory / *p.androidIcon()->icon->legacy();
    std::vector<std::pair<SupportedPlatform, DesktopIconFile>> desktopIcons;
    // Desktop icons only for supported platforms that have one, in the project's platform order.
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
        .iconSettings = iconSettingsNote(p),
    });
    // A version input of a platform that could not be read, or whose value
    // the build sets, takes no typing: it says why instead.
    const auto readOnlyVersion = [&](SupportedPlatform platform, const std::optional<std::string>& byBuild) {
        // An unreadable platform's reason wins over the build's.
        for (const PlatformFailure& failure : p.unreadablePlatforms()) {
            if (failure.platform == platform)
                return couldNotBeRead(failure);
        }
        return text(byBuild);
    };
    // Both version fields: the pubspec's value, and an input for each platform
    // that can keep versions of its own (the phones' always, an absent one
    // empty), with the notes under a reference and the reasons an input
    // takes no typing.
    const auto versionProps = [&](const QString& title, Setting setting, const ShownValues::Version& version) {
        TriSourceTextField::Props props{
            .ownPlatformValues = !version.fromPubspec,
            .title = title,
            .pubspecValue = QString::fromStdString(version.pubspec),
            .pubspecProblem = problemOf(problems, setting, SettingSource::pubspec),
            .pubspecHint = text(version.pubspecHint),
        };
        for (const PlatformFacts& facts : platforms()) {
            const bool unreadable = std::ranges::any_of(
                p.unreadablePlatforms(), [&](const PlatformFailure& f) { return f.platform == facts.platform; });
            // Platforms without versions never get an input; a non-mobile one gets one only when
            // supported or unreadable, while mobile ones always do.
            if (!facts.hasVersions || (!facts.isMobile && !p.supports(facts.platform) && !unreadable))
                continue;
            const PlatformValue* own = version.find(facts.platform);
            // A note and its tooltip only when the platform has a value of its own; otherwise both
            // stay empty.
            const auto [note, noteTip] =
                own ? referenceNote(own->fromPubspec, own->shown, version.pubspec,
                                    QString::fromStdString(std::filesystem::path(own->file).filename().string()))
                    : std::pair<QString, QString>{};
            props.platforms.push_back({
                .platform = facts.platform,
                .key = own ? QString::fromStdString(own->key) : QString(),
                .value = optionalText(version.of(facts.platform)),
                .problem = problemOf(problems, setting, settingSourceOf(facts.platform)),
                .note = note,
                .noteTip = noteTip,
                .readOnly = readOnlyVersion(facts.platform, version.readOnly(facts.platform)),
            });
        }
        return props;
    };
    _visibleVersion->setProps(
        versionProps(QStringLiteral("Visible version"), Setting::visibleVersion, values.visibleVersion));
    _internalVersion->setProps(
        versionProps(QStringLiteral("Internal version"), Setting::internalVersion, values.internalVersion));

    // Apply saves only what can be written, and one save at a time.
    const bool canApply = p.hasEdits() && problems.empty() && !status.saving;
    // A disabled button hands its focus on to the next input, which would
    // select the whole of it for the next keystroke to replace: let go of it.
    for (QPushButton* button : {_apply, _review, _revert}) {
        // Review follows Apply; Revert needs only edits and no save in progress.
        const bool enabled = button == _revert ? p.hasEdits() && !status.saving : canApply;
        if (!enabled && button->hasFocus())
            button->clearFocus();
        button->setEnabled(enabled);
    }
    // The label reads "Applying..." while a save runs.
    _apply->setText(status.saving ? QStringLiteral("Applying...") : QStringLiteral("Apply"));
    showHeader(values);
    showMessages(status);
}

void ProjectSettingsForm::showHeader(const ShownValues& values)
{
    const ValidProject& p = *_project;
    // The name as a list of projects shows it: the folder's while none is resolved.
    const std::optional<std::string> name = appDisplayName(values);
    // The name a list of projects shows; the folder's name while none is resolved.
    const QString shown = QString::fromStdString(name ? *name : p.name());
    // Set only when changed, so an unchanged name does not relayout the header.
    if (_name->text() != shown)
        _name->setText(shown);
    // _folder is made as an ElidedLabel in the constructor, so the cast holds.
    static_cast<ElidedLabel*>(_folder)->setFullText(QDir::toNativeSeparators(QString::fromStdString(p.directory())));
    // The icon as the project has it now: Android's, else iOS's, else the first platform's.
    std::optional<std::filesystem::path> iconFile;
    for (const SupportedPlatform platform : allPlatforms()) {
        // The !iconFile check keeps the first platform's image found.
        if (const std::optional<ImageReference> image = p.iconImage(platform); image && !iconFile)
            iconFile = image->file;
    }
    // Looked up when the file changes, not at every keystroke; a decode that
    // arrives later shows through showIcon.
    if (iconFile != _iconFile || _icon->pixmap().isNull()) {
        _iconFile = iconFile;
        showIcon();
    }
}

void ProjectSettingsForm::showIcon()
{
    const QImage icon = _iconFile ? _iconCache.image(*_iconFile) : QImage();
    // The folder glyph stands in while there is no file or its image is not decoded yet.
    _icon->setPixmap(icon.isNull() ? glyphIcon(Glyph::folder).pixmap(32, 32) : QPixmap::fromImage(icon));
}

void ProjectSettingsForm::showMessages(const Status& status)
{
    using Message = BannerArea::Message;
    std::vector<Message> messages;
    // Banners in this order: disk changes, the save result, an interrupted save, unreadable
    // platforms, then the form's own message.
    const QString changed = joined(status.changedOnDisk);
    // The reload banner shows only until the user keeps the edits; from then on the warning moves
    // into Apply's tooltip.
    if (!changed.isEmpty() && !status.keepingEdits) {
        messages.push_back({
            .kind = MessageKind::warning,
            .text = changed + QStringLiteral(" changed on disk"),
            .name = QStringLiteral("reloadBanner"),
            .textName = QStringLiteral("reloadBannerText"),
            .actions = {{QStringLiteral("Reload"), QStringLiteral("reloadFromDisk"),
                         QStringLiteral("Drop your edits and read the files again"), [this] { reloadFromDisk(); }},
                        {QStringLiteral("Keep my edits"),
                         QStringLiteral("keepEdits"),
                         {},
                         [this] { _projects.keepEdits(_project); }}},
        });
    }
    // Rewritten on every redraw, with the shortcut keys in the default wording.
    _apply->setToolTip(
        !changed.isEmpty() && status.keepingEdits
            ? changed + QStringLiteral(" changed on disk: Apply will not overwrite the new text. "
                                       "Reload to work on it.")
            : QStringLiteral("Write every change to the project's files") +
                  (_applyKeys.isEmpty() ? QString() : QStringLiteral(" (") + _applyKeys + QLatin1Char(')')));

    const auto showFolder = [this] {
        QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(_project->directory())));
    };
#ifdef Q_OS_MACOS
    const QString showText = QStringLiteral("Show in Finder");
#else
    const QString showText = QStringLiteral("Show in Files");
#endif
    // A failed save is shown instead of the last save's summary, never both.
    if (status.saveError) {
        messages.push_back({
            .kind = MessageKind::error,
            .text = QStringLiteral("Apply failed: ") + QString::fromStdString(*status.saveError),
            .name = QStringLiteral("saveBanner"),
            .textName = QStringLiteral("saveStatus"),
            .actions = {{QStringLiteral("Retry"), QStringLiteral("retryApply"), QStringLiteral("Apply again"),
                         [this] { apply(); }},
                        {showText, QStringLiteral("showFolder"), {}, showFolder}},
        });
    } else if (status.lastSave) {
        QStringList parts;
        // Zero counts are left out: 2 files and 1 icon give "Saved 2 files and 1 icon".
        if (status.lastSave->files > 0)
            parts << counted(status.lastSave->files, QStringLiteral("file"), QStringLiteral("files"));
        if (status.lastSave->icons > 0)
            parts << counted(status.lastSave->icons, QStringLiteral("icon"), QStringLiteral("icons"));
        // What the save has to say (a platform that keeps its own version)
        // stands under the count, and makes the row a warning.
        QString text = parts.isEmpty() ? QString() : QStringLiteral("Saved ") + parts.join(QStringLiteral(" and "));
        for (const std::string& message : status.lastSave->messages)
            text += (text.isEmpty() ? QString() : QStringLiteral("\n")) + QString::fromStdString(message);
        // No banner when the save wrote nothing and had nothing to say.
        if (!text.isEmpty())
            messages.push_back({
                .kind = status.lastSave->messages.empty() ? MessageKind::info : MessageKind::warning,
                .text = text,
                .name = QStringLiteral("saveBanner"),
                .textName = QStringLiteral("saveStatus"),
                .actions = {{showText, QStringLiteral("showFolder"), {}, showFolder}},
            });
    }
    // A save of the folder cut short before it opened: finished or undone, or
    // why neither could be done.
    if (const std::optional<SaveRecovery>& recovery = _project->interruptedSave())
        messages.push_back({.kind = recovery->resolved ? MessageKind::info : MessageKind::error,
                            .text = QString::fromStdString(recovery->message),
                            .name = QStringLiteral("interruptedSaveBanner"),
                            .textName = QStringLiteral("interruptedSave")});
    // Platforms whose files could not be read: named with the reason, since
    // what is meant for every platform cannot be applied while they are so.
    QStringList unreadable;
    for (const PlatformFailure& failure : _project->unreadablePlatforms())
        unreadable << platformTitle(failure.platform) + QStringLiteral(" not read: ") +
                          QString::fromStdString(failure.reason);
    if (!unreadable.isEmpty())
        messages.push_back({
            .kind = MessageKind::warning,
            .text = unreadable.join(QLatin1Char('\n')),
            .name = QStringLiteral("unreadableBanner"),
            .textName = QStringLiteral("unreadablePlatforms"),
            .actions = {{QStringLiteral("Retry"), QStringLiteral("retryRead"), QStringLiteral("Read the files again"),
                         [this] { reloadFromDisk(); }}},
        });
    // The form's message stays across redraws until dismissed or replaced by say.
    if (_formMessage)
        messages.push_back({.kind = _formMessage->first,
                            .text = _formMessage->second,
                            .name = QStringLiteral("formBanner"),
                            .textName = QStringLiteral("formMessage"),
                            .actions = {{QStringLiteral("Dismiss"), QStringLiteral("dismissMessage"), {}, [this] {
                                             // Drops the message and redraws from the current
                                             // status.
                                             _formMessage.reset();
                                             redrawMessages();
                                         }}}});
    _banners->setMessages(std::move(messages));
}

std::vector<QWidget*> ProjectSettingsForm::focusOrder() const
{
    // Header buttons first, then banner buttons, then the fields from top to bottom; the filter at
    // the end drops what cannot take focus.
    std::vector<QWidget*> order{_revert, _review, _apply};
    for (QPushButton* button : _banners->findChildren<QPushButton*>())
        order.push_back(button);
    for (QWidget* widget : _appName->focusOrder())
        order.push_back(widget);
    for (QWidget* widget : _localizedNames->focusOrder())
        order.push_back(widget);
    // The id field is left out while it is hidden.
    if (_applicationId->isVisibleTo(this))
        for (QWidget* widget : _applicationId->focusOrder())
            order.push_back(widget);
    for (QWidget* widget : _flavours->focusOrder())
        order.push_back(widget);
    // The icons section is walked child by child, skipping widgets that pass their focus to a
    // proxy.
    for (QWidget* widget : _icons->findChildren<QWidget*>()) {
        if ((widget->focusPolicy() & Qt::TabFocus) && widget->isVisibleTo(this) && !widget->focusProxy())
            order.push_back(widget);
    }
    for (QWidget* widget : _visibleVersion->focusOrder())
        order.push_back(widget);
    for (QWidget* widget : _internalVersion->focusOrder())
        order.push_back(widget);
    if (QWidget* button = _targets->findChild<QPushButton*>(QStringLiteral("bringTargetsInStep")))
        order.push_back(button);
    // Drops hidden, disabled and non-Tab widgets, so disabled header buttons leave the order.
    std::erase_if(order, [this](QWidget* widget) {
        return !widget->isVisibleTo(this) || !widget->isEnabled() || !(widget->focusPolicy() & Qt::TabFocus);
    });
    return order;
}

}  // namespace lockstep

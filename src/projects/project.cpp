#include "projects/project.h"

#include "error.h"
#include "fs/access/android_manifest.h"
#include "fs/access/app_build_gradle.h"
#include "fs/access/config_store.h"
#include "fs/access/ios_info_plist.h"
#include "fs/access/ios_xcode_project.h"
#include "fs/access/line_text.h"
#include "fs/access/not_found_error.h"
#include "fs/access/pubspec_yaml.h"
#include "fs/access/text_file.h"
#include "fs/access/value_escaping.h"
#include "fs/access/xcode_project_structure.h"
#include "fs/icons/icon_store.h"
#include "projects/save.h"

#include <algorithm>

namespace lockstep {

namespace {

// Only a file known to be absent: one whose existence cannot be told is read,
// so that the read says why it failed.
bool isMissing(const std::filesystem::path& file)
{
    std::error_code ec;
    return !std::filesystem::exists(file, ec) && !ec;
}

// The elements of a path split at "/": empty elements are dropped, and an
// absolute path yields "/" as its first element.
std::vector<std::string> pathElements(const std::string& path)
{
    std::vector<std::string> elements;
    if (path.starts_with('/'))
        elements.emplace_back("/");
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos)
            end = path.size();
        if (end > start)
            elements.push_back(path.substr(start, end - start));
        start = end + 1;
    }
    return elements;
}

bool isBlank(const std::string& text)
{
    return std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isspace(c); });
}

std::string validName(const std::string& directory)
{
    const std::vector<std::string> elements = pathElements(directory);
    return elements.empty() ? directory : elements.back();
}

std::string invalidName(const std::string& path)
{
    const std::vector<std::string> elements = pathElements(path);
    for (auto it = elements.rbegin(); it != elements.rend(); ++it) {
        if (!isBlank(*it))
            return *it;
    }
    // A relative path with nothing but blanks still gets an entry: its name
    // is the path as given.
    return path;
}

std::optional<ImageReference> reference(const std::optional<std::filesystem::path>& file)
{
    if (!file)
        return std::nullopt;
    return ImageReference{*file};
}

// The platforms whose folders are direct entries of `directory` (links followed).
std::vector<SupportedPlatform> supportedPlatformsIn(const std::string& directory)
{
    namespace fs = std::filesystem;
    std::vector<SupportedPlatform> platforms;
    auto add = [&](SupportedPlatform platform) {
        if (std::find(platforms.begin(), platforms.end(), platform) == platforms.end())
            platforms.push_back(platform);
    };
    std::error_code ec;
    fs::directory_iterator it(fs::path(directory), ec);
    for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
        std::error_code statError;
        // is_directory follows links; a broken link is not a folder.
        if (!it->is_directory(statError))
            continue;
        const std::string element = it->path().filename().string();
        for (const SupportedPlatform platform : allPlatforms) {
            // A web folder of another kind of site is no platform of the app.
            if (element == platformName(platform) && (platform != SupportedPlatform::web || isAppWebFolder(directory)))
                add(platform);
        }
    }
    if (ec)
        throw Error("cannot open " + directory + ": " + ec.message());
    std::sort(platforms.begin(), platforms.end());
    return platforms;
}

// The Xcode project's bundle ids as written, when none is one Lockstep reads:
// a build setting set only from others ("$(APP_BUNDLE_ID)") says so and what
// the user can do.
std::string bundleIdNotFound(const std::string& directory, const NotFoundError& error)
{
    std::vector<std::string> references;
    try {
        const std::string text = readTextFile(directory, IosXcodeProject::filePath);
        forEachLineContaining(text, "PRODUCT_BUNDLE_IDENTIFIER", [&](size_t, std::string_view line) {
            const size_t equals = line.find('=', line.find("PRODUCT_BUNDLE_IDENTIFIER"));
            const size_t end = line.find(';', equals);
            if (equals == std::string_view::npos || end == std::string_view::npos)
                return true;
            std::string value(line.substr(equals + 1, end - equals - 1));
            value.erase(0, value.find_first_not_of(" \t\""));
            value.erase(value.find_last_not_of(" \t\"") + 1);
            if (value.find('$') != std::string::npos &&
                std::find(references.begin(), references.end(), value) == references.end())
                references.push_back(value);
            return true;
        });
    } catch (const Error&) {
    }
    if (references.empty())
        return error.detail();
    std::string list;
    for (size_t i = 0; i < references.size(); ++i)
        list += (i ? ", " : "") + references[i];
    return std::string(IosXcodeProject::filePath) +
           ": PRODUCT_BUNDLE_IDENTIFIER is set only from other build settings (" + list +
           "), which Lockstep does not follow: write the id itself in the Runner target's build settings to "
           "edit it here";
}

// A build script whose default config has no application id while its
// flavours have ids of their own says so, and what the user can do.
std::string appIdNotFound(const std::string& directory, const NotFoundError& error)
{
    if (error.detail().find("applicationId") == std::string::npos)
        return error.detail();
    for (const std::string_view path : {AppBuildGradle::filePath, AppBuildGradle::groovyFilePath}) {
        if (isMissing(std::filesystem::path(directory) / path))
            continue;
        std::vector<std::string> names;
        try {
            for (const AndroidFlavour& flavour : readAndroidFlavours(readTextFile(directory, path))) {
                if (flavour.applicationId)
                    names.push_back(flavour.name);
            }
        } catch (const Error&) {
        }
        if (names.empty())
            return error.detail();
        std::string list;
        for (size_t i = 0; i < names.size(); ++i)
            list += (i == 0 ? "" : i + 1 == names.size() ? " and " : ", ") + names[i];
        return std::string(path) + ": applicationId not found outside the flavours (" + list +
               " set their own); Lockstep edits the default one: add applicationId to defaultConfig";
    }
    return error.detail();
}

}  // namespace

InvalidProject::InvalidProject(std::string path, std::string reason)
    : _path(std::move(path))
    , _name(invalidName(_path))
    , _reason(std::move(reason))
{}

ValidProject::ValidProject(Fields fields) : _fields(std::move(fields)), _name(validName(_fields.directory))
{}

std::shared_ptr<const ValidProject> ValidProject::fromDir(const std::string& directory)
{
    const std::vector<SupportedPlatform> platforms = supportedPlatformsIn(directory);
    if (platforms.empty())
        throw Error("No supported platforms");
    removeLeftoversOfKilledSaves(directory);
    const auto has = [&](SupportedPlatform p) {
        return std::find(platforms.begin(), platforms.end(), p) != platforms.end();
    };

    const ConfigStore store{std::filesystem::path(directory)};
    Fields fields;
    fields.directory = directory;
    // A desktop or web platform that cannot be read is set aside with its
    // reason; the mobile ones fail the whole folder, as they always did.
    for (const SupportedPlatform platform : platforms) {
        if (platform == SupportedPlatform::ios || platform == SupportedPlatform::android) {
            fields.supportedPlatforms.push_back(platform);
            continue;
        }
        try {
            loadDesktopPlatform(directory, platform, fields.desktop);
            fields.supportedPlatforms.push_back(platform);
        } catch (const NotFoundError& error) {
            fields.unreadablePlatforms.push_back({platform, error.detail()});
        } catch (const std::exception& error) {
            fields.unreadablePlatforms.push_back({platform, error.what()});
        }
    }
    if (fields.supportedPlatforms.empty())
        throw Error(fields.unreadablePlatforms.front().reason);
    if (has(SupportedPlatform::android) && isMissing(std::filesystem::path(directory) / "android/app"))
        throw Error("android has no app folder: Lockstep edits the app module, android/app, and its build.gradle or "
                    "build.gradle.kts");
    if (has(SupportedPlatform::android))
        fields.androidManifest = store.loadAndroidManifest();
    if (has(SupportedPlatform::ios) && !isMissing(std::filesystem::path(directory) / IosInfoPlist::filePath))
        fields.iosInfoPlist = store.loadIosInfoPlist();
    if (has(SupportedPlatform::android)) {
        try {
            fields.appBuildGradle = store.loadAppBuildGradle();
        } catch (const NotFoundError& error) {
            throw NotFoundError(error.what(), appIdNotFound(directory, error));
        }
    }
    if (has(SupportedPlatform::ios)) {
        try {
            fields.iosXcodeProject = store.loadIosXcodeProject();
        } catch (const NotFoundError& error) {
            throw NotFoundError(error.what(), bundleIdNotFound(directory, error));
        }
    }
    if (fields.iosXcodeProject)
        fields.iosConfigurations = std::make_shared<const std::vector<IosConfiguration>>(
            flavourConfigurations(fields.iosXcodeProject->structure()));
    if (fields.appBuildGradle) {
        fields.androidFlavours = std::make_shared<const std::vector<AndroidFlavour>>(readAndroidFlavours(
            fields.appBuildGradle->content(), fields.appBuildGradle->language() == AppBuildGradle::Language::kotlin
                                                  ? CommentSyntax::kotlin
                                                  : CommentSyntax::groovy));
    }
    if (has(SupportedPlatform::ios) && !fields.iosInfoPlist) {
        // One property list per build configuration, named by the app target.
        const std::vector<std::string> files = xcode::appInfoPlistFiles(fields.iosXcodeProject->structure());
        if (files.empty())
            throw Error("cannot read ios/Runner/Info.plist: No such file or directory, and the Runner target's "
                        "configurations name no other INFOPLIST_FILE");
        fields.iosInfoPlist = store.loadIosInfoPlist(files.front());
        for (size_t i = 1; i < files.size(); ++i)
            fields.iosConfigurationPlists.push_back(store.loadIosInfoPlist(files[i]));
    }
    fields.pubspecYaml = store.loadPubspecYaml();
    if (fields.androidManifest && fields.appBuildGradle) {
        // A label that names a string resource is the string's text.
        if (const std::optional<std::string> name =
                stringResourceName(decodeXmlText(fields.androidManifest->value(0).raw))) {
            AndroidLabelString label =
                findLabelString(directory, *name, fields.appBuildGradle->content(), fields.appBuildGradle->path());
            fields.androidLabelString = std::move(label.resource);
            fields.androidLabelTranslations = std::move(label.translations);
            if (label.readOnlyReason)
                fields.androidManifest = fields.androidManifest->withReadOnlyLabel(std::move(*label.readOnlyReason));
        }
    }

    const IconStore icons{std::filesystem::path(directory)};
    fields.iosIconImage = reference(icons.iosIconImage());
    fields.androidIconImage = reference(icons.androidIconImage());
    if (has(SupportedPlatform::android)) {
        fields.androidIcon = std::make_shared<const AndroidIconResolution>(resolveAndroidIcon(directory));
        // Icons only in the source sets of flavours are shown from there.
        const std::optional<AndroidLauncherIcon>& icon = fields.androidIcon->icon;
        if (!fields.androidIconImage && icon && icon->legacy())
            fields.androidIconImage = ImageReference{std::filesystem::path(directory) / *icon->legacy()};
    }
    if (has(SupportedPlatform::ios))
        // The project file is read once: the record's structure names the set.
        fields.iosIconSet = std::make_shared<const IosIconSet>(
            resolveIosIconSet(directory, fields.iosXcodeProject ? &fields.iosXcodeProject->structure() : nullptr));
    for (const SupportedPlatform platform : fields.supportedPlatforms) {
        if (std::optional<DesktopIconFile> icon = desktopIconFile(directory, platform, &fields.desktop))
            fields.desktopIcons.emplace_back(platform, std::move(*icon));
    }
    return std::make_shared<const ValidProject>(std::move(fields));
}

const std::string& folderOf(const Project& project)
{
    if (const auto* valid = dynamic_cast<const ValidProject*>(&project))
        return valid->directory();
    return static_cast<const InvalidProject&>(project).path();
}

ProjectPtr projectFromDir(const std::string& directory)
{
    try {
        return ValidProject::fromDir(directory);
    } catch (const NotFoundError& error) {
        // Names the file and what was not found in it.
        return std::make_shared<const InvalidProject>(directory, error.detail());
    } catch (const std::exception& error) {
        return std::make_shared<const InvalidProject>(directory, error.what());
    } catch (...) {
        return std::make_shared<const InvalidProject>(directory, "unknown error");
    }
}

const std::vector<AndroidFlavour>& ValidProject::androidFlavours() const
{
    static const std::vector<AndroidFlavour> none;
    return _fields.androidFlavours ? *_fields.androidFlavours : none;
}

const std::vector<IosConfiguration>& ValidProject::iosConfigurations() const
{
    static const std::vector<IosConfiguration> none;
    return _fields.iosConfigurations ? *_fields.iosConfigurations : none;
}

bool ValidProject::supports(SupportedPlatform platform) const
{
    const auto& platforms = _fields.supportedPlatforms;
    return std::find(platforms.begin(), platforms.end(), platform) != platforms.end();
}

std::vector<const SettingsRecord*> ValidProject::settingsFiles() const
{
    std::vector<const SettingsRecord*> files;
    for (const SettingsRecord* file : std::initializer_list<const SettingsRecord*>{
             androidManifest().get(), androidLabelString().get(), iosInfoPlist().get()}) {
        if (file)
            files.push_back(file);
    }
    for (const auto& plist : iosConfigurationPlists())
        files.push_back(plist.get());
    for (const SettingsRecord* file :
         std::initializer_list<const SettingsRecord*>{appBuildGradle().get(), iosXcodeProject().get()}) {
        if (file)
            files.push_back(file);
    }
    for (const SettingsRecord* file : desktop().records())
        files.push_back(file);
    if (pubspecYaml())
        files.push_back(pubspecYaml().get());
    return files;
}

std::optional<ImageReference> ValidProject::iconImage(SupportedPlatform platform) const
{
    if (platform == SupportedPlatform::ios)
        return iosIconImage();
    if (platform == SupportedPlatform::android)
        return androidIconImage();
    const std::optional<DesktopIconFile> icon = desktopIcon(platform);
    if (!icon || !icon->exists)
        return std::nullopt;
    return ImageReference{std::filesystem::path(directory()) / icon->path};
}

std::optional<DesktopIconFile> ValidProject::desktopIcon(SupportedPlatform platform) const
{
    for (const auto& [p, icon] : _fields.desktopIcons) {
        if (p == platform)
            return icon;
    }
    return std::nullopt;
}

bool ValidProject::hasEdits() const
{
    const std::vector<const SettingsRecord*> files = settingsFiles();
    return replacementIconPath().has_value() ||
           std::any_of(files.begin(), files.end(), [](const SettingsRecord* file) { return file->isModified(); });
}

bool ValidProject::isVisibleVersionFromPubspec() const
{
    return appBuildGradle() && appBuildGradle()->isVersionNameFromPubspec() && iosInfoPlist() &&
           iosInfoPlist()->isVersionNameFromPubspec();
}

bool ValidProject::isInternalVersionFromPubspec() const
{
    return appBuildGradle() && appBuildGradle()->isVersionCodeFromPubspec() && iosInfoPlist() &&
           iosInfoPlist()->isVersionNumberFromPubspec();
}

std::optional<ImageReference> ValidProject::replacementPreviewImage() const
{
    if (!replacementIconPath())
        return std::nullopt;
    return ImageReference{*replacementIconPath()};
}

std::vector<ValueProblem> ValidProject::problems() const
{
    std::vector<ValueProblem> all;
    for (const SettingsRecord* file : settingsFiles()) {
        std::vector<ValueProblem> found = file->problems();
        all.insert(all.end(), std::make_move_iterator(found.begin()), std::make_move_iterator(found.end()));
    }
    return all;
}

}  // namespace lockstep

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
#include "fs/access/xcconfig_file.h"
#include "fs/access/xcode_project_structure.h"
#include "fs/icons/icon_store.h"
#include "projects/platform_loading.h"
#include "projects/save.h"

#include <algorithm>

namespace lockstep {

namespace {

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

}  // namespace

InvalidProject::InvalidProject(std::string path, std::string reason, std::optional<SaveRecovery> interruptedSave)
    : Project(std::move(interruptedSave))
    , _path(std::move(path))
    , _name(invalidName(_path))
    , _reason(std::move(reason))
{}

ValidProject::ValidProject(Fields fields, std::optional<SaveRecovery> interruptedSave)
    : Project(std::move(interruptedSave))
    , _fields(std::move(fields))
    , _name(validName(_fields.directory))
{}

std::shared_ptr<const ValidProject> ValidProject::fromDir(const std::string& directory)
{
    return fromDir(directory, recoverInterruptedSave(directory));
}

std::shared_ptr<const ValidProject> ValidProject::fromDir(const std::string& directory,
                                                          std::optional<SaveRecovery> interruptedSave)
{
    const std::vector<SupportedPlatform> platforms = supportedPlatformsIn(directory);
    if (platforms.empty())
        throw Error("No supported platforms");

    Fields fields;
    fields.directory = directory;
    // A platform that cannot be read is set aside with its reason; the
    // others open and stay editable.
    for (const SupportedPlatform platform : platforms) {
        try {
            loadPlatform(directory, platform, fields);
            fields.supportedPlatforms.push_back(platform);
        } catch (const std::exception& error) {
            fields.unreadablePlatforms.push_back({platform, error.what()});
        }
    }
    if (fields.supportedPlatforms.empty())
        throw Error(fields.unreadablePlatforms.front().reason);
    fields.pubspecYaml = ConfigStore{std::filesystem::path(directory)}.loadPubspecYaml();
    for (const SupportedPlatform platform : fields.supportedPlatforms) {
        if (std::optional<DesktopIconFile> icon = desktopIconFile(directory, platform, &fields.desktop))
            fields.desktopIcons.emplace_back(platform, std::move(*icon));
    }
    return std::make_shared<const ValidProject>(std::move(fields), std::move(interruptedSave));
}

const std::string& folderOf(const Project& project)
{
    if (const auto* valid = dynamic_cast<const ValidProject*>(&project))
        return valid->directory();
    return static_cast<const InvalidProject&>(project).path();
}

ProjectPtr projectFromDir(const std::string& directory)
{
    std::optional<SaveRecovery> interruptedSave = recoverInterruptedSave(directory);
    try {
        return ValidProject::fromDir(directory, interruptedSave);
    } catch (const NotFoundError& error) {
        // Names the file and what was not found in it.
        return std::make_shared<const InvalidProject>(directory, error.detail(), std::move(interruptedSave));
    } catch (const std::exception& error) {
        return std::make_shared<const InvalidProject>(directory, error.what(), std::move(interruptedSave));
    } catch (...) {
        return std::make_shared<const InvalidProject>(directory, "unknown error", std::move(interruptedSave));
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
    for (const auto& xcconfig : _fields.iosXcconfigFiles)
        files.push_back(xcconfig.get());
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
    // A build number that Android's versionCode takes over must be one
    // Android accepts, which the pubspec alone does not require.
    const PubspecYaml& pubspec = *pubspecYaml();
    const bool numberRefused = std::any_of(all.begin(), all.end(), [](const ValueProblem& problem) {
        return problem.source == SettingSource::pubspec && problem.setting == Setting::internalVersion;
    });
    if (pubspec.newVersionNumber() && pubspec.versionNumber() != pubspec.loadedVersionNumber() &&
        !pubspec.versionNumber().empty() && !numberRefused && appBuildGradle() &&
        appBuildGradle()->isVersionCodeFromPubspec()) {
        if (std::optional<std::string> broken = androidVersionCodeRule(pubspec.versionNumber()))
            all.push_back(ValueProblem{Setting::internalVersion, SettingSource::pubspec,
                                       std::string(PubspecYaml::filePath), "version", pubspec.versionNumber(),
                                       *broken + ": Android's versionCode takes it"});
    }
    return all;
}

}  // namespace lockstep

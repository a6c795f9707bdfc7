/*
 * Loads one platform's settings records and current icon into the project's fields, and lists the
 * files each platform is read from. Android and iOS are read here, and the desktop platforms by
 * loadDesktopPlatform. A NotFoundError raised while reading becomes an Error naming the file and
 * key. For an iOS bundle id that is set only from other build settings, that Error lists the
 * references found instead. Android checks its app folder, then reads the manifest, build script,
 * label string and icon. iOS reads the Info.plist (or the ones the app target names), the Xcode
 * project, configurations and icon set, then resolves build setting references.
 */
#include "projects/platform_loading.h"

#include "error.h"
#include "fs/access/android_manifest.h"
#include "fs/access/android_string_resources.h"
#include "fs/access/app_build_gradle.h"
#include "fs/access/config_store.h"
#include "fs/access/ios_info_plist.h"
#include "fs/access/ios_xcode_project.h"
#include "fs/access/line_text.h"
#include "fs/access/not_found_error.h"
#include "fs/access/string_resource.h"
#include "fs/access/text_file.h"
#include "fs/access/value_escaping.h"
#include "fs/access/xcode_project_structure.h"
#include "fs/icons/icon_store.h"
#include "projects/ios_build_settings.h"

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

std::optional<ImageReference> reference(const std::optional<std::filesystem::path>& file)
{
    if (!file)
        return std::nullopt;
    return ImageReference{*file};
}

// The Xcode project's bundle ids as written, when none is one Lockstep reads:
// a build setting set only from others ("$(APP_BUNDLE_ID)") says so and what
// the user can do.
std::string bundleIdNotFound(const std::string& directory, const NotFoundError& error)
{
    // Scans the project file for lines that set PRODUCT_BUNDLE_IDENTIFIER and collects each
    // distinct value containing a '$'. For example, a line PRODUCT_BUNDLE_IDENTIFIER =
    // "$(APP_BUNDLE_ID)"; yields $(APP_BUNDLE_ID).
    std::vector<std::string> references;
    try {
        const std::string text = readTextFile(directory, IosXcodeProject::filePath);
        forEachLineContaining(text, "PRODUCT_BUNDLE_IDENTIFIER", [&](size_t, std::string_view line) {
            const size_t equals = line.find('=', line.find("PRODUCT_BUNDLE_IDENTIFIER"));
            const size_t end = line.find(';', equals);
            // A line with no '=' or ';' after the key is skipped, and returning true keeps the
            // scan going.
            if (equals == std::string_view::npos || end == std::string_view::npos)
                return true;
            std::string value(line.substr(equals + 1, end - equals - 1));
            // Trims spaces, tabs and quotes from both ends of the text between '=' and ';'.
            value.erase(0, value.find_first_not_of(" \t\""));
            value.erase(value.find_last_not_of(" \t\"") + 1);
            if (value.find('$') != std::string::npos &&
                std::find(references.begin(), references.end(), value) == references.end())
                references.push_back(value);
            return true;
        });
    } catch (const Error&) {
    }
    // A file that cannot be read, or ids that hold no reference, fall back to the error's own
    // detail.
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

// A value a settings file lacks is told by the file and the key, as a folder
// that cannot be opened tells it.
template <typename Load>
auto withDetail(Load load, std::string (*explain)(const std::string&, const NotFoundError&),
                const std::string& directory)
{
    // Only NotFoundError is translated, and any other exception passes through unchanged. A null
    // explain uses the error's own detail.
    try {
        return load();
    } catch (const NotFoundError& error) {
        throw Error(explain ? explain(directory, error) : error.detail());
    }
}

void loadAndroid(const std::string& directory, ValidProject::Fields& fields)
{
    // The folder is checked first, so a project without the app module gets this message instead
    // of a manifest read failure.
    if (isMissing(std::filesystem::path(directory) / "android/app"))
        throw Error("android has no app folder: Lockstep edits the app module, android/app, and its build.gradle or "
                    "build.gradle.kts");
    const ConfigStore store{std::filesystem::path(directory)};
    auto manifest = withDetail([&] { return store.loadAndroidManifest(); }, nullptr, directory);
    auto script = withDetail([&] { return store.loadAppBuildGradle(); }, nullptr, directory);
    // Flavours are parsed with the Kotlin or Groovy comment rules that match the script's
    // language.
    auto flavours = std::make_shared<const std::vector<AndroidFlavour>>(readAndroidFlavours(
        script->content(),
        script->language() == AppBuildGradle::Language::kotlin ? CommentSyntax::kotlin : CommentSyntax::groovy));
    AndroidLabelString label;
    // A label that names a string resource is the string's text.
    if (const std::optional<std::string> name = stringResourceName(decodeXmlText(manifest->value(0).raw))) {
        label = findLabelString(directory, *name, script->content(), script->path());
        // A label string that cannot be edited marks the manifest's label read-only, with that
        // reason.
        if (label.readOnlyReason)
            manifest = manifest->withReadOnlyLabel(std::move(*label.readOnlyReason));
    }
    auto icon = std::make_shared<const AndroidIconResolution>(resolveAndroidIcon(directory));
    std::optional<ImageReference> image = reference(IconStore{std::filesystem::path(directory)}.androidIconImage());
    // Icons only in the source sets of flavours are shown from there.
    if (!image && icon->icon && icon->icon->legacy())
        image = ImageReference{std::filesystem::path(directory) / *icon->icon->legacy()};

    // Every read that can throw comes before these assignments, so a failure leaves the Android
    // fields as they were.
    fields.androidManifest = std::move(manifest);
    fields.appBuildGradle = std::move(script);
    fields.androidFlavours = std::move(flavours);
    fields.androidLabelString = std::move(label.resource);
    fields.androidLabelTranslations = std::move(label.translations);
    fields.androidIcon = std::move(icon);
    fields.androidIconImage = std::move(image);
}

void loadIos(const std::string& directory, ValidProject::Fields& fields)
{
    const ConfigStore store{std::filesystem::path(directory)};
    std::shared_ptr<const IosInfoPlist> plist;
    std::vector<std::shared_ptr<const IosInfoPlist>> configurationPlists;
    // Only a file known to be absent sends the load to the app target's property lists. One whose
    // existence cannot be checked is read, and its error is reported.
    if (!isMissing(std::filesystem::path(directory) / IosInfoPlist::filePath))
        plist = withDetail([&] { return store.loadIosInfoPlist(); }, nullptr, directory);
    // A NotFoundError here is explained through bundleIdNotFound, which can list the references
    // the ids are built from.
    auto xcodeProject = withDetail([&] { return loadIosXcodeProject(directory); }, bundleIdNotFound, directory);
    if (!plist) {
        // One property list per build configuration, named by the app target.
        const std::vector<std::string> files = xcode::appInfoPlistFiles(xcodeProject->structure());
        if (files.empty())
            throw Error("cannot read ios/Runner/Info.plist: No such file or directory, and the Runner target's "
                        "configurations name no other INFOPLIST_FILE");
        // The first file named becomes the main Info.plist, and each remaining one is kept as a
        // configuration's list.
        plist = withDetail([&] { return store.loadIosInfoPlist(files.front()); }, nullptr, directory);
        for (size_t i = 1; i < files.size(); ++i)
            configurationPlists.push_back(
                withDetail([&] { return store.loadIosInfoPlist(files[i]); }, nullptr, directory));
    }
    auto configurations =
        std::make_shared<const std::vector<IosConfiguration>>(flavourConfigurations(xcodeProject->structure()));
    // The project file is read once: the record's structure names the set.
    auto iconSet = std::make_shared<const IosIconSet>(resolveIosIconSet(directory, &xcodeProject->structure()));
    // The icon shown is the set the Release configuration builds; the
    // default set's image is looked for by name only when that set is it.
    std::optional<ImageReference> image;
    // Example: a set with a primary image shows that image. A set with another name and no primary
    // shows no image at all.
    if (iconSet->primary)
        image = ImageReference{std::filesystem::path(directory) / *iconSet->primary};
    else if (iconSet->name == "AppIcon")
        image = reference(IconStore{std::filesystem::path(directory)}.iosIconImage());

    fields.iosInfoPlist = std::move(plist);
    fields.iosConfigurationPlists = std::move(configurationPlists);
    fields.iosXcodeProject = std::move(xcodeProject);
    fields.iosConfigurations = std::move(configurations);
    fields.iosIconSet = std::move(iconSet);
    fields.iosIconImage = std::move(image);
    // Runs last, over the records stored just above, so the resolved records replace them.
    resolveIosBuildSettings(directory, fields);
}

}  // namespace

void loadPlatform(const std::string& projectDir, SupportedPlatform platform, ValidProject::Fields& fields)
{
    // The desktop platforms share one loader, and its NotFoundError becomes an Error with the same
    // detail.
    switch (platform) {
    case SupportedPlatform::android: return loadAndroid(projectDir, fields);
    case SupportedPlatform::ios: return loadIos(projectDir, fields);
    case SupportedPlatform::macos:
    case SupportedPlatform::web:
    case SupportedPlatform::windows:
    case SupportedPlatform::linuxDesktop: try { return loadDesktopPlatform(projectDir, platform, fields.desktop);
        } catch (const NotFoundError& error) {
            throw Error(error.detail());
        }
    }
}

std::vector<std::string> platformFiles(SupportedPlatform platform)
{
    switch (platform) {
    case SupportedPlatform::android:
        // Both the Kotlin and Groovy build script paths are listed, since either may be the
        // module's.
        return {std::string(AndroidManifest::filePath), std::string(AppBuildGradle::filePath),
                std::string(AppBuildGradle::groovyFilePath), std::string(androidResourcesDir) + "/values/strings.xml"};
    case SupportedPlatform::ios: return {std::string(IosInfoPlist::filePath), std::string(IosXcodeProject::filePath)};
    case SupportedPlatform::macos:
    case SupportedPlatform::web:
    case SupportedPlatform::windows:
    case SupportedPlatform::linuxDesktop: return desktopPlatformFiles(platform);
    }
    // Reached only for a value outside the enumeration.
    return {};
}

}  // namespace lockstep

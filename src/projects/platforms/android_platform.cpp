/*
 * Reads and edits Android's app name, application id and versions across the manifest, the label's
 * string resource and the module's build scripts. AndroidPlatform::load builds an AndroidFiles
 * from disk. value reports each setting from the record that holds it, and with returns a copy
 * carrying an edit, placed in the record value reads from. Flavour values set on their own are
 * kept in flavourEdits with any rule they break, and are applied only when a build script's text
 * is completed. completedText first lets flavour ids and names follow the app's new ones, then
 * lays each flavour's own edit over them.
 */
#include "projects/platforms/android_platform.h"

#include "error.h"
#include "fs/access/android_manifest.h"
#include "fs/access/app_build_gradle.h"
#include "fs/access/config_store.h"
#include "fs/access/not_found_error.h"
#include "fs/access/string_resource.h"
#include "fs/access/value_escaping.h"
#include "fs/access/value_rules.h"
#include "fs/icons/icon_store.h"
#include "projects/platforms/platform_records.h"

namespace lockstep {

namespace {

// The string the manifest's label names ("app_name" for "@string/app_name"),
// or app_name when it names none.
std::string labelStringName(const AndroidManifest& manifest)
{
    return stringResourceName(decodeXmlText(manifest.value(0).raw)).value_or("app_name");
}

}  // namespace

std::vector<const SettingsRecord*> AndroidFiles::records() const
{
    // The main build script comes before each flavour's own script.
    std::vector<const SettingsRecord*> records = presentRecords({manifest.get(), labelString.get(), buildScript.get()});
    for (const auto& script : otherScripts)
        records.push_back(script.get());
    return records;
}

std::optional<PlatformValue> AndroidFiles::value(Setting setting) const
{
    switch (setting) {
    case Setting::appName: {
        // A label that names a string the build script defines by resValue
        // is the script's value.
        if (buildScript->hasLabel()) {
            PlatformValue name =
                recordValue(*buildScript, AppBuildGradle::labelIndex, "resValue " + labelStringName(*manifest));
            return name;
        }
        // A label that names a string resource is the string's text; a label
        // that cannot be edited says why in the manifest.
        PlatformValue name =
            labelString ? recordValue(*labelString, 0, "name") : recordValue(*manifest, 0, "android:label");
        // The read-only reason always comes from the manifest, whichever record the name was read
        // from.
        name.readOnly = manifest->readOnlyReason(0);
        return name;
    }
    case Setting::applicationId: {
        PlatformValue appId = recordValue(*buildScript, AppBuildGradle::appIdIndex, "applicationId");
        // Marked absent when the script has no default application id.
        appId.absent = !buildScript->hasDefaultAppId();
        return appId;
    }
    case Setting::visibleVersion: {
        PlatformValue version = recordValue(*buildScript, AppBuildGradle::versionNameIndex, "versionName");
        version.fromPubspec = buildScript->isVersionNameFromPubspec();
        return version;
    }
    case Setting::internalVersion: {
        PlatformValue version = recordValue(*buildScript, AppBuildGradle::versionCodeIndex, "versionCode");
        version.fromPubspec = buildScript->isVersionCodeFromPubspec();
        return version;
    }
    }
    // Reached only for a value outside the enumeration.
    return std::nullopt;
}

std::shared_ptr<const PlatformFiles> AndroidFiles::with(Setting setting, const std::string& value) const
{
    // The copy shares the unchanged records. Each edit replaces only the pointer it touches, so
    // this object is left as it was.
    auto files = std::make_shared<AndroidFiles>(*this);
    // Every script of the module takes the edit: one, or each flavour's.
    const auto editScripts = [&](const AppBuildGradle::Changes& changes) {
        files->buildScript = buildScript->edit(changes);
        for (auto& script : files->otherScripts)
            script = script->edit(changes);
    };
    switch (setting) {
    // A label that refers to a string is renamed in the string: the reference
    // and every translation stay.
    case Setting::appName:
        // The edit goes to the record value() reads the name from: first the script's resValue
        // label, then the string resource, then the manifest's attribute.
        if (buildScript->hasLabel())
            editScripts({.label = value});
        else if (labelString)
            files->labelString = labelString->edit(value);
        else
            files->manifest = manifest->edit(value);
        break;
    case Setting::applicationId: editScripts({.appId = value}); break;
    case Setting::visibleVersion: editScripts({.versionName = value}); break;
    case Setting::internalVersion: editScripts({.versionCode = value}); break;
    }
    return files;
}

std::string AndroidFiles::completedText(const SettingsRecord& record, std::string text,
                                        std::vector<std::string>& messages) const
{
    // Only build scripts are completed, and any other record's text is returned as given.
    const AppBuildGradle* script = dynamic_cast<const AppBuildGradle*>(&record);
    if (!script)
        return text;
    const CommentSyntax syntax =
        script->language() == AppBuildGradle::Language::kotlin ? CommentSyntax::kotlin : CommentSyntax::groovy;
    // The flavours of this script as read (a flavour's own script may have some).
    const std::string name = labelStringName(*manifest);
    // Flavours are read from this script's own text, so a flavour's script completes only the
    // flavours it declares.
    const std::vector<AndroidFlavour> flavours = readAndroidFlavours(script->content(), syntax, name);
    if (flavours.empty())
        return text;
    text = followingText(*script, std::move(text), flavours, syntax, name, messages);
    // A flavour's value edited on its own wins over the one it followed.
    // A flavour the script does not have is another script's.
    for (const FlavourValueEdit& edit : flavourEdits) {
        // Flavours are re-read before each edit because the previous step changed the text. An
        // edit is applied here only when this script's flavour states that value.
        const std::vector<AndroidFlavour> now = readAndroidFlavours(text, syntax, name);
        const bool here = std::any_of(now.begin(), now.end(), [&](const AndroidFlavour& f) {
            return f.name == edit.flavour && f.stated(edit.value);
        });
        if (here)
            text = lockstep::withFlavourValue(text, script->path(), edit.flavour, edit.value, edit.text, syntax, name);
    }
    return text;
}

std::string AndroidFiles::followingText(const AppBuildGradle& record, std::string text,
                                        const std::vector<AndroidFlavour>& flavours, CommentSyntax syntax,
                                        const std::string& name, std::vector<std::string>& messages) const
{
    const AppBuildGradle* script = &record;
    // Flavour ids follow only when this script's app id was edited.
    if (script->newAppId()) {
        const std::string& oldId = script->loadedAppId();
        const std::string& newId = script->appId();
        std::vector<AndroidFlavour> unrelated;
        // Flavour ids that extend the old id are rewritten onto the new one, and the others are
        // returned in unrelated.
        std::string followed =
            withFlavourIdsFollowing(flavours, text, script->path(), oldId, newId, &unrelated, syntax);
        const std::vector<AndroidFlavour> before = readAndroidFlavours(text, syntax, name);
        const std::vector<AndroidFlavour> after = readAndroidFlavours(followed, syntax, name);
        // Each flavour whose id reads the same in the given text is checked after rewriting.
        // Example: old id com.example.app, new id com.acme.app, flavour id com.example.app.dev
        // must read back as com.acme.app.dev. An id that does not extend the old one must read
        // back unchanged. A mismatch throws before the text is used.
        for (size_t i = 0; i < flavours.size() && i < before.size(); ++i) {
            const std::optional<std::string>& own = flavours[i].applicationId;
            if (!own || before[i].applicationId != own)
                continue;
            const std::string expected = extendsId(*own, oldId) ? newId + own->substr(oldId.size()) : *own;
            if (i >= after.size() || after[i].applicationId != expected)
                throw Error("cannot write applicationId \"" + expected + "\" of the flavour " + flavours[i].name +
                            " to " + std::string(script->path()) + ": it would not read back");
        }
        // A flavour whose own value is edited is not one that keeps it.
        for (const AndroidFlavour& flavour : unrelated)
            if (!pendingFlavourValue(flavour.name, FlavourValue::applicationId))
                messages.push_back("The flavour " + flavour.name + " keeps its application id " +
                                   *flavour.applicationId + ": it does not extend " + oldId + ".");
        text = std::move(followed);
    }
    // The flavours that had the old name take the new one.
    if (const std::optional<std::pair<std::string, std::string>> rename = pendingRename()) {
        std::vector<AndroidFlavour> kept;
        // Flavours named like the old app name take the new one. Those that kept another name are
        // reported, unless an edit of that flavour's own name is pending.
        text = withFlavourNamesFollowing(flavours, text, script->path(), rename->first, rename->second, &kept, syntax,
                                         name);
        for (const AndroidFlavour& flavour : kept)
            if (!pendingFlavourValue(flavour.name, FlavourValue::appName))
                messages.push_back("The flavour " + flavour.name + " keeps its name \"" + *flavour.appName +
                                   "\": it was not the old name \"" + rename->first + "\".");
    }
    return text;
}

std::optional<std::pair<std::string, std::string>> AndroidFiles::pendingRename() const
{
    // With a resValue label, a rename is pending only when the script's label was edited to
    // something other than what was loaded.
    if (buildScript->hasLabel()) {
        if (!buildScript->newLabel() || buildScript->label() == buildScript->loadedLabel())
            return std::nullopt;
        return std::pair(buildScript->loadedLabel(), buildScript->label());
    }
    if (!labelString || !labelString->value(0).isModified())
        return std::nullopt;
    // Returns the loaded text and the shown one, e.g. ("Shop", "Shop Pro"), so followingText
    // renames flavours named "Shop".
    return std::pair(labelString->value(0).loaded, labelString->value(0).shown());
}

bool AndroidFiles::completes(const SettingsRecord& record) const
{
    if (!dynamic_cast<const AppBuildGradle*>(&record))
        return false;
    // A rename through the string resource leaves the script's own values
    // as they are, but its flavours' names may follow.
    const bool namedFlavours = flavours && std::any_of(flavours->begin(), flavours->end(),
                                                       [](const AndroidFlavour& f) { return f.appName.has_value(); });
    // Scripts also need completing when a rename is pending and some flavour states a name of its
    // own, even with no flavour edit.
    return !flavourEdits.empty() || (namedFlavours && pendingRename());
}

std::shared_ptr<const PlatformFiles> AndroidFiles::withFlavourValue(const std::string& flavour, FlavourValue value,
                                                                    const std::string& text) const
{
    static const std::vector<AndroidFlavour> none;
    // An empty list is used when no flavours were read, so the refusal check runs either way.
    const std::vector<AndroidFlavour>& read = flavours ? *flavours : none;
    // A refusal throws at once, echoing the value, and no edit is stored.
    if (const std::optional<std::string> refusal = flavourValueRefusal(read, buildScript->path(), flavour, value))
        throw Error("cannot set the " + std::string(flavourValueKey(value)) + " \"" + echoedValue(text) +
                    "\": " + *refusal);
    std::optional<std::string> broken;
    Setting setting = Setting::applicationId;
    switch (value) {
    case FlavourValue::applicationId: broken = androidApplicationIdRule(text); break;
    case FlavourValue::applicationIdSuffix:
        // A suffix is checked as the id it makes: app id com.example.app with suffix .dev is
        // checked as com.example.app.dev.
        if ((broken = androidApplicationIdRule(buildScript->appId() + text)))
            *broken += " (the id would be " + buildScript->appId() + text + ")";
        break;
    case FlavourValue::versionNameSuffix:
        setting = Setting::visibleVersion;
        // An empty version suffix passes with no check, but an empty flavour name is a problem.
        broken = text.empty() ? std::nullopt : appNameRule(text);
        break;
    case FlavourValue::appName:
        setting = Setting::appName;
        broken = text.empty() ? "must not be empty" : appNameRule(text);
        break;
    }
    auto files = std::make_shared<AndroidFiles>(*this);
    // At most one edit is kept per flavour and value, so a new one replaces the earlier.
    std::erase_if(files->flavourEdits,
                  [&](const FlavourValueEdit& e) { return e.flavour == flavour && e.value == value; });
    files->flavourEdits.push_back({flavour, value, text});
    // A value that breaks its rule is still stored, with the problem attached, instead of throwing
    // here.
    if (broken)
        files->flavourEdits.back().problem = ValueProblem{setting,
                                                          SettingSource::android,
                                                          std::string(buildScript->path()),
                                                          std::string(flavourValueKey(value)),
                                                          text,
                                                          *broken,
                                                          flavour};
    return files;
}

std::shared_ptr<const PlatformFiles> AndroidPlatform::load(const std::string& directory) const
{
    if (isMissing(std::filesystem::path(directory) / "android/app"))
        throw Error("android has no app folder: Lockstep edits the app module, android/app, and its build.gradle or "
                    "build.gradle.kts");
    const ConfigStore store{std::filesystem::path(directory)};
    auto files = std::make_shared<AndroidFiles>();
    files->manifest = withDetail([&] { return store.loadAndroidManifest(); });
    // The module's script, or each of its flavours' scripts.
    std::vector<std::shared_ptr<const AppBuildGradle>> scripts =
        withDetail([&] { return store.loadAppBuildGradles(); });
    // The flavours and the label string are looked up from the first script.
    const AppBuildGradle& script = *scripts.front();
    const std::string labelName = labelStringName(*files->manifest);
    files->flavours = std::make_shared<const std::vector<AndroidFlavour>>(readAndroidFlavours(
        script.content(),
        script.language() == AppBuildGradle::Language::kotlin ? CommentSyntax::kotlin : CommentSyntax::groovy,
        labelName));
    // A label that names a string resource is the string's text, or the
    // value the build script gives it by resValue.
    std::vector<LocalizedNameFile> translations;
    if (const std::optional<std::string> name = stringResourceName(decodeXmlText(files->manifest->value(0).raw))) {
        AndroidLabelString label = findLabelString(directory, *name, script.content(), script.path());
        // When no string resource defines the label, each script is given the string's name. If
        // any script then has the label, it is editable there and the read-only reason is dropped.
        if (!label.resource) {
            bool inScript = false;
            for (auto& one : scripts) {
                one = one->withLabelString(*name);
                inScript = inScript || one->hasLabel();
            }
            if (inScript)
                label.readOnlyReason.reset();
        }
        if (label.readOnlyReason)
            files->manifest = files->manifest->withReadOnlyLabel(std::move(*label.readOnlyReason));
        files->labelString = std::move(label.resource);
        translations = std::move(label.translations);
    }
    files->names = localizedNamesOf(std::move(translations), directory, SupportedPlatform::android);
    // The scripts pass through sharedScriptValues before the first becomes buildScript and the
    // rest become otherScripts.
    scripts = sharedScriptValues(std::move(scripts));
    files->buildScript = scripts.front();
    files->otherScripts.assign(scripts.begin() + 1, scripts.end());
    files->icon = std::make_shared<const AndroidIconResolution>(resolveAndroidIcon(directory));
    if (std::optional<std::filesystem::path> image = IconStore{std::filesystem::path(directory)}.androidIconImage())
        files->image = ImageReference{*image};
    // Icons only in the source sets of flavours are shown from there.
    else if (files->icon->icon && files->icon->icon->legacy())
        files->image = ImageReference{std::filesystem::path(directory) / *files->icon->icon->legacy()};
    return files;
}

std::vector<std::string> AndroidPlatform::watchedFiles() const
{
    // The same files platformFiles lists for Android.
    return {std::string(AndroidManifest::filePath), std::string(AppBuildGradle::filePath),
            std::string(AppBuildGradle::groovyFilePath), std::string(androidResourcesDir) + "/values/strings.xml"};
}

}  // namespace lockstep

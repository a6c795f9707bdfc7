#pragma once

#include "fs/access/line_settings_file.h"
#include "fs/access/owned_description.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lockstep {

// The Android app module's build script: applicationId, versionName and
// versionCode, each taken from the first line its pattern finds (a line feeds
// one setting at most, in that order). Immutable; held by shared_ptr<const>.
//
// The version name has two forms: the raw form is the text after the equals
// sign as written (a quoted string with its quotes and Kotlin escapes, or a
// reference such as flutter.versionName); the semantic form, shown and typed,
// is a quoted string without quotes and with its escapes decoded, or the
// reference unchanged.
//
// A project without the Kotlin script may have a Groovy one, build.gradle,
// read by the same rules with the Groovy forms: with "=" or without it
// (applicationId "a.b", versionCode 12), values in double or single quotes.
// A save keeps the script's own form: the "=" or its absence, and the quote
// character (a version name that had none takes the application id's).
//
// A script of a flavour (build.gradle.dev.kts, where the module has no script
// of its own) is read by the same rules; its messages name it.
//
// The app's name, when the manifest's label names a string that the script
// defines by resValue("string", "app_name", "My App") (or resValue "string",
// 'app_name', 'My App'), is read from the default config's line by
// withLabelString and written there, in the quotes it stands in. When only
// flavours define it, it is read-only and lists them.
//
// An application id that is not a string (applicationId = packageName) is
// taken from the variable it names when the script defines that variable by a
// string (def packageName = "com.example.app", val packageName = "..."): the
// id is shown, edited and written there. Any other value (an if expression, a
// property of another object, a variable defined elsewhere) is shown as
// written and read-only: it is set by code.
class AppBuildGradle final : private OwnedDescription, public LineSettingsFile {
    struct Passkey {};

public:
    // The values' places, in the order of the record's values; the label,
    // when read, comes last: a line holds it alone.
    enum : size_t { appIdIndex, versionNameIndex, versionCodeIndex, labelIndex };
    static constexpr std::string_view filePath = "android/app/build.gradle.kts";
    static constexpr std::string_view groovyFilePath = "android/app/build.gradle";

    enum class Language { kotlin, groovy };
    static const FileDescription& description(Language language);

    // The values an edit sets; an absent one keeps what the record holds.
    struct Changes {
        std::optional<std::string> appId = std::nullopt;
        std::optional<std::string> versionCode = std::nullopt;
        std::optional<std::string> versionName = std::nullopt;  // semantic form
        std::optional<std::string> label = std::nullopt;        // taken only when hasLabel()
    };

    // Throws lockstep::Error "android/app/build.gradle.kts: <key> not found",
    // naming the first of applicationId, versionName, versionCode missing.
    static std::shared_ptr<const AppBuildGradle> fromKts(std::shared_ptr<const std::string> content);
    // The same for a Groovy script; the messages name android/app/build.gradle.
    static std::shared_ptr<const AppBuildGradle> fromGroovy(std::shared_ptr<const std::string> content);
    // A script at another path (a flavour's script); the messages name `path`.
    static std::shared_ptr<const AppBuildGradle> read(Language language, std::string_view path,
                                                      std::shared_ptr<const std::string> content);
    // The very same record when every given value equals the shown one.
    std::shared_ptr<const AppBuildGradle> edit(const Changes& changes) const;

    // The record that also reads the app's name from the resValue that
    // defines string `name` in the default config; read-only, listing them,
    // when only flavours define it; the very same record when nothing does.
    std::shared_ptr<const AppBuildGradle> withLabelString(std::string_view name) const;
    // The record with the value of `setting` read-only for `reason`.
    std::shared_ptr<const AppBuildGradle> withReadOnly(Setting setting, std::string reason) const;

    const std::string& loadedAppId() const { return value(appIdIndex).loaded; }
    const std::optional<std::string>& newAppId() const { return value(appIdIndex).pending; }
    const std::string& appId() const { return value(appIdIndex).shown(); }
    // Why the application id cannot be edited: it is set by code.
    const std::optional<std::string>& appIdReadOnly() const { return readOnlyReason(appIdIndex); }
    // The default config gives an id (not only the flavours).
    bool hasDefaultAppId() const { return value(appIdIndex).isFound(); }

    const std::string& loadedRawVersionName() const { return value(versionNameIndex).raw; }
    // The raw form of the pending version name, when there is one.
    std::optional<std::string> newRawVersionName() const;
    // The raw form a save writes: as read when the shown value is unchanged.
    std::string rawVersionName() const { return value(versionNameIndex).written(); }
    const std::string& loadedVersionName() const { return value(versionNameIndex).loaded; }
    const std::optional<std::string>& newVersionName() const { return value(versionNameIndex).pending; }
    const std::string& versionName() const { return value(versionNameIndex).shown(); }

    const std::string& loadedVersionCode() const { return value(versionCodeIndex).loaded; }
    const std::optional<std::string>& newVersionCode() const { return value(versionCodeIndex).pending; }
    const std::string& versionCode() const { return value(versionCodeIndex).shown(); }

    // Judged on the values as read, never on pending values: flutter.versionName
    // or flutterVersionName; flutter.versionCode, or flutterVersionCode.toInt()
    // in Kotlin, flutterVersionCode.toInteger() in Groovy.
    bool isVersionNameFromPubspec() const { return isFromPubspec(versionNameIndex); }
    bool isVersionCodeFromPubspec() const { return isFromPubspec(versionCodeIndex); }

    // The script holds the app's name (withLabelString found it).
    bool hasLabel() const { return values().size() > labelIndex; }
    const std::string& loadedLabel() const { return value(labelIndex).loaded; }
    const std::optional<std::string>& newLabel() const { return value(labelIndex).pending; }
    const std::string& label() const { return value(labelIndex).shown(); }
    const std::optional<std::string>& labelReadOnly() const { return readOnlyReason(labelIndex); }

    Language language() const { return _language; }

    // The variable the application id is read from, when it is one.
    const std::optional<std::string>& appIdVariable() const { return _appIdVariable; }

    AppBuildGradle(Passkey, Language language, std::shared_ptr<const std::string> content);
    // A script whose application id is found by a description of its own.
    AppBuildGradle(Passkey, Language language, std::shared_ptr<const Storage> storage,
                   std::shared_ptr<const std::string> content, std::optional<std::string> appIdVariable);
    AppBuildGradle(const AppBuildGradle&) = default;

private:
    // The settings in scan order: a line feeds the first of them, not yet
    // found, whose pattern it holds.

    // The script read again when its application id is not a string.
    // A script whose default config gives no id while its flavours give
    // their own: the id is read-only ("set per flavour: ..."), every other
    // value is read as usual. Null when no flavour has an id of its own.
    static std::shared_ptr<const AppBuildGradle> withAppIdPerFlavour(Language language, const FileDescription& plain,
                                                                     std::shared_ptr<const std::string> content);
    static std::shared_ptr<const AppBuildGradle> withAppIdByCode(Language language, const FileDescription& plain,
                                                                 std::shared_ptr<const std::string> content);

    Language _language = Language::kotlin;
    std::optional<std::string> _appIdVariable;
};

// The scripts of an app module's flavours (build.gradle.dev.kts and
// build.gradle.prod.kts, where the module has no script of its own), each
// read as that flavour's: a value that is the same in every one is shown and
// edited in all; one that differs between them, or that one of them cannot
// take, is read-only in all, with the scripts and their values listed. A
// single script is returned as it is.
std::vector<std::shared_ptr<const AppBuildGradle>>
sharedScriptValues(std::vector<std::shared_ptr<const AppBuildGradle>> scripts);

}  // namespace lockstep

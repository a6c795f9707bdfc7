#pragma once

#include "fs/access/value_problem.h"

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
class AppBuildGradle final : public std::enable_shared_from_this<AppBuildGradle> {
    struct Passkey {};

public:
    static constexpr std::string_view filePath = "android/app/build.gradle.kts";
    static constexpr std::string_view groovyFilePath = "android/app/build.gradle";

    enum class Language { kotlin, groovy };

    // The values an edit sets; an absent one keeps what the record holds.
    struct Changes {
        std::optional<std::string> appId = std::nullopt;
        std::optional<std::string> versionCode = std::nullopt;
        std::optional<std::string> versionName = std::nullopt;  // semantic form
    };

    // Throws lockstep::Error "android/app/build.gradle.kts: <key> not found",
    // naming the first of applicationId, versionName, versionCode missing.
    static std::shared_ptr<const AppBuildGradle> fromKts(std::shared_ptr<const std::string> content);
    // The same for a Groovy script; the messages name android/app/build.gradle.
    static std::shared_ptr<const AppBuildGradle> fromGroovy(std::shared_ptr<const std::string> content);
    // The very same record when every given value equals the shown one.
    std::shared_ptr<const AppBuildGradle> edit(const Changes& changes) const;

    const std::string& loadedAppId() const { return _loadedAppId; }
    const std::optional<std::string>& newAppId() const { return _newAppId; }
    const std::string& appId() const { return _newAppId ? *_newAppId : _loadedAppId; }

    const std::string& loadedRawVersionName() const { return _loadedRawVersionName; }
    // The raw form of the pending version name, when there is one.
    std::optional<std::string> newRawVersionName() const;
    // The raw form a save writes: as read when the shown value is unchanged.
    std::string rawVersionName() const;
    const std::string& loadedVersionName() const { return _loadedVersionName; }
    const std::optional<std::string>& newVersionName() const { return _newVersionName; }
    const std::string& versionName() const { return _newVersionName ? *_newVersionName : _loadedVersionName; }

    const std::string& loadedVersionCode() const { return _loadedVersionCode; }
    const std::optional<std::string>& newVersionCode() const { return _newVersionCode; }
    const std::string& versionCode() const { return _newVersionCode ? *_newVersionCode : _loadedVersionCode; }

    // Judged on the values as read, never on pending values: flutter.versionName
    // or flutterVersionName; flutter.versionCode, or flutterVersionCode.toInt()
    // in Kotlin, flutterVersionCode.toInteger() in Groovy.
    bool isVersionNameFromPubspec() const;
    bool isVersionCodeFromPubspec() const;
    bool isModified() const;

    Language language() const { return _language; }
    // The file the record was read from, relative to the project folder.
    std::string_view path() const { return _language == Language::kotlin ? filePath : groovyFilePath; }

    const std::string& content() const { return *_content; }
    const std::shared_ptr<const std::string>& sharedContent() const { return _content; }
    // The text a save writes: the three value lines rewritten, every other byte as read.
    std::string updatedContent() const;
    // Pending values that would not read back; cheap: looks at the three value lines only.
    std::vector<ValueProblem> problems() const;
    // The full check: `updated` parsed again must show every value as this record does.
    std::vector<ValueProblem> readBackProblems(std::string_view updated) const;

    AppBuildGradle(Passkey, Language language, std::shared_ptr<const std::string> content, std::string loadedAppId,
                   std::string loadedRawVersionName, std::string loadedVersionCode, size_t appIdLine,
                   size_t versionNameLine, size_t versionCodeLine);

private:
    static std::shared_ptr<const AppBuildGradle> parse(Language language, std::shared_ptr<const std::string> content);
    // The semantic form of a raw version name, and the raw form a new one is written in.
    std::string rawToSemantic(std::string_view raw) const;
    std::string semanticToRaw(std::string_view semantic) const;
    // The reason a shown value would not read back, for the setting in `slot`.
    std::optional<std::string> slotRule(size_t slot, std::string_view value) const;
    ValueProblem problem(size_t slot, const std::string& value, const std::string* readBack) const;

    Language _language = Language::kotlin;
    std::shared_ptr<const std::string> _content;
    std::string _loadedAppId;
    std::optional<std::string> _newAppId;
    std::string _loadedRawVersionName;
    std::string _loadedVersionName;  // semantic form of _loadedRawVersionName
    std::optional<std::string> _newVersionName;  // semantic form
    std::string _loadedVersionCode;
    std::optional<std::string> _newVersionCode;
    // The quote characters of the application id and, when quoted, of the version name.
    char _appIdQuote = '"';
    char _versionNameQuote = 0;
    // Byte offsets of the lines the values were read from.
    size_t _appIdLine = 0;
    size_t _versionNameLine = 0;
    size_t _versionCodeLine = 0;
};

}  // namespace lockstep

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
class AppBuildGradle final : public std::enable_shared_from_this<AppBuildGradle> {
    struct Passkey {};

public:
    static constexpr std::string_view filePath = "android/app/build.gradle.kts";

    // The values an edit sets; an absent one keeps what the record holds.
    struct Changes {
        std::optional<std::string> appId = std::nullopt;
        std::optional<std::string> versionCode = std::nullopt;
        std::optional<std::string> versionName = std::nullopt;  // semantic form
    };

    // Throws lockstep::Error "android/app/build.gradle.kts: <key> not found",
    // naming the first of applicationId, versionName, versionCode missing.
    static std::shared_ptr<const AppBuildGradle> fromKts(std::shared_ptr<const std::string> content);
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

    // Judged on the values as read, never on pending values.
    bool isVersionNameFromPubspec() const { return _loadedRawVersionName == "flutter.versionName"; }
    bool isVersionCodeFromPubspec() const { return _loadedVersionCode == "flutter.versionCode"; }
    bool isModified() const;

    const std::string& content() const { return *_content; }
    const std::shared_ptr<const std::string>& sharedContent() const { return _content; }
    // The text a save writes: the three value lines rewritten, every other byte as read.
    std::string updatedContent() const;
    // Pending values that would not read back; cheap: looks at the three value lines only.
    std::vector<ValueProblem> problems() const;
    // The full check: `updated` parsed again must show every value as this record does.
    std::vector<ValueProblem> readBackProblems(std::string_view updated) const;

    AppBuildGradle(Passkey, std::shared_ptr<const std::string> content, std::string loadedAppId,
                   std::string loadedRawVersionName, std::string loadedVersionCode, size_t appIdLine,
                   size_t versionNameLine, size_t versionCodeLine);

private:
    std::shared_ptr<const std::string> _content;
    std::string _loadedAppId;
    std::optional<std::string> _newAppId;
    std::string _loadedRawVersionName;
    std::string _loadedVersionName;  // semantic form of _loadedRawVersionName
    std::optional<std::string> _newVersionName;  // semantic form
    std::string _loadedVersionCode;
    std::optional<std::string> _newVersionCode;
    // Byte offsets of the lines the values were read from.
    size_t _appIdLine = 0;
    size_t _versionNameLine = 0;
    size_t _versionCodeLine = 0;
};

}  // namespace lockstep

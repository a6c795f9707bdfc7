#pragma once

#include "fs/access/settings_record.h"
#include "fs/access/xcode_project_structure.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lockstep {

// The iOS app's Xcode project file, read as the structure it is: the app's
// bundle identifier is the PRODUCT_BUNDLE_IDENTIFIER of the app target's
// Release configuration (the target named Runner, else the first application
// target; Release, else the first configuration whose name begins with
// Release, else the first). Immutable; held by shared_ptr<const>.
//
// A new identifier is written to every configuration of every target whose
// identifier is the one read, or the one read followed by "." and a suffix,
// which stays (the tests' ".RunnerTests", an extension's ".Share"). Any other
// identifier (a UI test target's "com.example.appUITests", a widget's of
// another prefix) stays as it is, as does a build-setting reference. Only
// the bytes of those values change; a value stands in quotes when it stood in
// them or holds a character the file's syntax does not take bare.
//
// A file without any native target (written by hand, or a fragment) is read
// from every configuration it holds: the first identifier, shortened to the
// shortest on another configuration of which it is a dotted extension.
//
// An app target that sets no identifier of its own may take it from another
// file (the macOS app's build settings file). Read with that identifier
// named, the record shows it and rewrites, by the same rule, the
// configurations that hold it or a dotted extension of it (the tests').
class IosXcodeProject final : public SettingsRecord {
    struct Passkey {};

public:
    static constexpr std::string_view filePath = "ios/Runner.xcodeproj/project.pbxproj";

    // Throws lockstep::NotFoundError "PRODUCT_BUNDLE_IDENTIFIER not found in
    // pbxproj", and lockstep::Error when the text is no project file.
    static std::shared_ptr<const IosXcodeProject> fromPbxproj(std::shared_ptr<const std::string> content);
    // The same rules for another Xcode project file (the macOS app's).
    static std::shared_ptr<const IosXcodeProject> fromPbxproj(std::shared_ptr<const std::string> content,
                                                              std::string_view path, SettingSource source);
    // The same, with the identifier the app has when its target sets none:
    // `inheritedId` is then the one read (isIdInherited()). Throws
    // lockstep::NotFoundError when the app target sets none and no
    // configuration holds `inheritedId` either: the file holds nothing to write.
    static std::shared_ptr<const IosXcodeProject> fromPbxproj(std::shared_ptr<const std::string> content,
                                                              std::string_view path, SettingSource source,
                                                              std::string_view inheritedId);
    // The app's id when the app target's Release configuration writes it
    // through other build settings ("$(BASE_BUNDLE_IDENTIFIER)"), as they
    // resolve it: the record shows it, and rewrites the configurations that
    // hold it or a dotted extension of it written out (isIdResolved()); the
    // line that defines it is written by whoever holds that line.
    struct ResolvedId {
        std::string id;
        std::optional<std::string> readOnly = std::nullopt;  // why it cannot be edited, when it cannot
    };
    static std::shared_ptr<const IosXcodeProject> fromPbxproj(std::shared_ptr<const std::string> content,
                                                              std::string_view path, SettingSource source,
                                                              const ResolvedId& resolved);

    // The same rules for a file that holds no id of the app's (the macOS
    // app's, whose id its build settings file gives): the id is missing, and
    // the record holds build setting lines alone.
    static std::shared_ptr<const IosXcodeProject> withoutId(std::shared_ptr<const std::string> content,
                                                            std::string_view path, SettingSource source);

    // Build settings of the file that the app's values resolve to
    // ("MARKETING_VERSION = 1.2.5;"): a line per key, written in each
    // configuration named, which all held the same value.
    struct BuildSettingLine {
        Setting setting;
        std::string key;
        std::vector<std::string> configurationIds;
        std::string target = {};  // the embedded target whose line it is; empty for the app's
    };
    // The record with these lines as values after the id (index 1 on).
    // Throws lockstep::NotFoundError when a configuration does not set the key.
    std::shared_ptr<const IosXcodeProject> withBuildSettingLines(std::vector<BuildSettingLine> lines) const;
    // The index of the value of `key` set in that configuration, when the record holds it.
    std::optional<size_t> buildSettingIndex(std::string_view key, std::string_view configurationId) const;
    std::shared_ptr<const IosXcodeProject> editBuildSetting(size_t index, const std::string& value) const;
    // The values of the build setting lines a later load of `updated` finds,
    // in their order: nothing for one not found, or found unlike in another
    // configuration. Throws lockstep::Error when `updated` is no project file.
    std::vector<std::optional<std::string>> buildSettingsReadFrom(std::string_view updated) const;

    // The very same record when bundleId equals the shown one.
    std::shared_ptr<const IosXcodeProject> edit(const std::string& bundleId) const { return edited(*this, {bundleId}); }

    const std::string& loadedBundleId() const { return value(0).loaded; }
    const std::optional<std::string>& newBundleId() const { return value(0).pending; }
    const std::string& bundleId() const { return value(0).shown(); }
    // The identifier read is the one named at load, the app target setting none.
    bool isIdInherited() const { return _inherited; }
    // The identifier read is the one the app target's build settings resolve to.
    bool isIdResolved() const { return _reference.has_value(); }

    // The targets and configurations of the text as read.
    const xcode::ProjectStructure& structure() const { return *_structure; }
    const std::shared_ptr<const xcode::ProjectStructure>& sharedStructure() const { return _structure; }

    // The text a save writes: the identifier's values rewritten, every other byte as read.
    std::string updatedContent() const override;
    // A pending identifier that breaks a rule; cheap: each value is written
    // whole in its own place, quoted when it needs to be, so it reads back.
    std::vector<ValueProblem> problems() const override;
    // The full check: `updated` read again must show the identifier this record does.
    std::vector<ValueProblem> readBackProblems(std::string_view updated) const override;
    // The identifier a later load of `updated` shows, read the way this record
    // was: nothing when it would find none. With an inherited identifier, the
    // shown one when every place holds it again with its suffix.
    std::optional<std::string> idReadFrom(std::string_view updated) const;
    // The identifier a save leaves in a configuration whose identifier is
    // `id`: the new one when `id` is the one read or a dotted extension of it
    // (the suffix kept), else `id` as it is.
    std::string savedIdOf(std::string_view id) const;

    // Where one value of the identifier stands, and the suffix it keeps.
    struct Place {
        size_t begin = 0;  // byte range of the value as written, quotes included
        size_t end = 0;
        bool quoted = false;
        std::string suffix;  // "" or ".RunnerTests", ".Share", ...
    };

    IosXcodeProject(Passkey, std::string_view path, SettingSource source, std::shared_ptr<const std::string> content,
                    std::shared_ptr<const xcode::ProjectStructure> structure, std::vector<SettingValue> values,
                    std::vector<Place> places, bool inherited);
    IosXcodeProject(const IosXcodeProject&) = default;

private:
    static std::shared_ptr<const IosXcodeProject> read(std::shared_ptr<const std::string> content,
                                                       std::string_view path, SettingSource source,
                                                       std::optional<std::string_view> inheritedId,
                                                       const ResolvedId* resolved = nullptr);
    const SettingDefinition& definition(size_t index) const override;
    // The values of the build setting lines in a text, in their order: nothing for one not found.
    std::vector<std::optional<std::string>> buildSettingsReadFrom(const xcode::ProjectStructure& structure) const;

    struct Lines {
        std::vector<BuildSettingLine> lines;
        std::vector<SettingDefinition> definitions;
        std::vector<std::vector<Place>> places;
    };

    std::shared_ptr<const xcode::ProjectStructure> _structure;
    std::shared_ptr<const std::vector<Place>> _places;
    bool _inherited = false;
    // The Release configuration's id as written, when the id is resolved from it.
    std::optional<std::string> _reference;
    std::shared_ptr<const Lines> _lines;
};

// The identifier the project's app has, as a load reads it: its value and
// where it stands; nothing when no configuration gives one.
struct XcodeAppBundleId {
    std::string id;
    const xcode::BuildSetting* setting = nullptr;
};
std::optional<XcodeAppBundleId> appBundleId(const xcode::ProjectStructure& structure);

}  // namespace lockstep

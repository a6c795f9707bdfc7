#pragma once

#include "fs/access/ios_xcode_project.h"
#include "fs/access/settings_record.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lockstep {

// The macOS app's Xcode project file. It holds two settings, each of which it
// may lack:
// - the app's id, PRODUCT_BUNDLE_IDENTIFIER, read and written by the iOS
//   project's rules (configurations with a suffix such as ".dev", and the
//   tests' ".RunnerTests", keep their suffix). When the app target's Release
//   configuration sets one of its own (overridesBundleId), that is the app's
//   id. Otherwise the build settings file's id is the app's: the value here
//   is that id, and the configurations that hold it or extend it (the usual
//   tests' target) are what an edit rewrites. A file where neither is found
//   lacks the setting.
// - the product's name: the .app bundle the project builds, named in its
//   file reference, the product group, the target's product reference and
//   the tests' TEST_HOST. It follows PRODUCT_NAME where it held the same name.
// - build setting lines that macOS values given by reference resolve to
//   ("MARKETING_VERSION = 1.2.5;"), after those two (withBuildSettingLines),
//   each written in every configuration it was found alike in.
// Immutable; held by shared_ptr<const>.
class MacosXcodeProject final : public SettingsRecord {
    struct Passkey {};

public:
    static constexpr std::string_view filePath = "macos/Runner.xcodeproj/project.pbxproj";
    enum Value : size_t { bundleId, productName };

    // `buildSettingsId` is the id the build settings file holds, as read
    // (resolved, when it is written by reference): the app's when its target
    // sets none. `resolvedId` is the id the target's own reference resolves
    // to, when its Release configuration writes it by reference.
    static std::shared_ptr<const MacosXcodeProject>
    fromPbxproj(std::shared_ptr<const std::string> content,
                const std::optional<std::string>& buildSettingsId = std::nullopt,
                const std::optional<IosXcodeProject::ResolvedId>& resolvedId = std::nullopt);
    // Each absent change keeps what the record holds; a change of a setting
    // the file lacks is ignored. The very same record when nothing changes.
    std::shared_ptr<const MacosXcodeProject> edit(const std::optional<std::string>& newBundleId,
                                                  const std::optional<std::string>& newProductName) const
    {
        return edited(*this, {newBundleId, newProductName});
    }

    // The app target sets an id of its own.
    bool overridesBundleId() const { return _overridesBundleId; }
    // The app target's own id is written by reference and shown resolved.
    bool isIdResolved() const { return _ids && _ids->isIdResolved(); }
    // The targets and configurations of the text as read; null for a file
    // that has no targets.
    const xcode::ProjectStructure* structure() const { return _ids ? &_ids->structure() : nullptr; }

    // The record with these build setting lines as values after the two
    // (index 2 on). Throws lockstep::NotFoundError when a configuration does
    // not set the key.
    std::shared_ptr<const MacosXcodeProject>
    withBuildSettingLines(std::vector<IosXcodeProject::BuildSettingLine> lines) const;
    // The index of the value of `key` set in that configuration, when the record holds it.
    std::optional<size_t> buildSettingIndex(std::string_view key, std::string_view configurationId) const;
    std::shared_ptr<const MacosXcodeProject> editBuildSetting(size_t index, const std::string& value) const;

    std::string updatedContent() const override;
    // The file is small: the cheap check is the full one.
    std::vector<ValueProblem> problems() const override;
    std::vector<ValueProblem> readBackProblems(std::string_view updated) const override;

    MacosXcodeProject(Passkey, std::shared_ptr<const std::string> content, std::shared_ptr<const IosXcodeProject> ids,
                      SettingValue productName, bool overridesBundleId);
    MacosXcodeProject(const MacosXcodeProject&) = default;

private:
    const SettingDefinition& definition(size_t index) const override;

    // The values of _ids after its id, as this record holds them.
    std::shared_ptr<const IosXcodeProject> idsWithLines() const;

    // As read, with the build setting lines; null for a file without targets.
    std::shared_ptr<const IosXcodeProject> _ids;
    bool _overridesBundleId = false;
    struct LineDefinitions {
        std::vector<IosXcodeProject::BuildSettingLine> lines;
        std::vector<SettingDefinition> definitions;
    };
    std::shared_ptr<const LineDefinitions> _lineDefinitions;
};

}  // namespace lockstep

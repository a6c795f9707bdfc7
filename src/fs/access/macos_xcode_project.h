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
// Immutable; held by shared_ptr<const>.
class MacosXcodeProject final : public SettingsRecord {
    struct Passkey {};

public:
    static constexpr std::string_view filePath = "macos/Runner.xcodeproj/project.pbxproj";
    enum Value : size_t { bundleId, productName };

    // `buildSettingsId` is the id the build settings file holds, as read: the
    // app's when its target sets none.
    static std::shared_ptr<const MacosXcodeProject>
    fromPbxproj(std::shared_ptr<const std::string> content,
                const std::optional<std::string>& buildSettingsId = std::nullopt);
    // Each absent change keeps what the record holds; a change of a setting
    // the file lacks is ignored. The very same record when nothing changes.
    std::shared_ptr<const MacosXcodeProject> edit(const std::optional<std::string>& newBundleId,
                                                  const std::optional<std::string>& newProductName) const
    {
        return edited(*this, {newBundleId, newProductName});
    }

    // The app target sets an id of its own.
    bool overridesBundleId() const { return _overridesBundleId; }

    std::string updatedContent() const override;
    // The file is small: the cheap check is the full one.
    std::vector<ValueProblem> problems() const override;
    std::vector<ValueProblem> readBackProblems(std::string_view updated) const override;

    MacosXcodeProject(Passkey, std::shared_ptr<const std::string> content, std::shared_ptr<const IosXcodeProject> ids,
                      SettingValue productName, bool overridesBundleId);
    MacosXcodeProject(const MacosXcodeProject&) = default;

private:
    const SettingDefinition& definition(size_t index) const override;

    std::shared_ptr<const IosXcodeProject> _ids;  // as read; null when no configuration holds the app's id
    bool _overridesBundleId = false;
};

}  // namespace lockstep

#pragma once

#include "fs/access/localized_name_files.h"
#include "fs/access/string_resource.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lockstep {

// Where the app's name comes from when the manifest's label refers to a
// string resource.
struct AndroidLabelString {
    // The file of res/values that defines the string; absent when none does.
    std::shared_ptr<const StringResource> resource;
    // The files of res/values-* that define it, by folder name, each the
    // name in the folder's locale (values-pt-rBR gives "pt-BR").
    std::vector<LocalizedNameFile> translations;
    // Why the label cannot be edited, when no file of res/values defines the
    // string where it can be written ("set by resValue in android/app/build.gradle").
    std::optional<std::string> readOnlyReason;
};

inline constexpr std::string_view androidResourcesDir = "android/app/src/main/res";

// Looks up string `name` in the app's main resources. `buildScript` is the
// text of the module's build script at `buildScriptPath`, which may set the
// string by resValue. Throws lockstep::Error when a file that defines the
// string cannot be read.
AndroidLabelString findLabelString(const std::filesystem::path& projectDir, std::string_view name,
                                   std::string_view buildScript, std::string_view buildScriptPath);

}  // namespace lockstep

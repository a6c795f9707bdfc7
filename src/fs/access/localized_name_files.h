#pragma once

#include "fs/access/settings_record.h"
#include "platform.h"

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace lockstep {

// Where the app's name is kept beside its own setting: translated into a
// language, or as the title of a store listing.
enum class LocalizedNameKind { translation, listing };

// The app's name in one language, or in one store listing, as a file of the
// project holds it.
struct LocalizedNameFile {
    LocalizedNameKind kind = LocalizedNameKind::translation;
    std::string locale;  // as the project's folders name it: "de", "pt-BR", "zh-Hans", "en-US"
    // The file. A String Catalog holds every language in one file: its
    // languages share one record.
    std::shared_ptr<const SettingsRecord> record;
    // The record's values that hold this name: the first is the one shown;
    // the others (a CFBundleName beside a CFBundleDisplayName) follow it
    // where they were equal to it.
    std::vector<size_t> values;
};

// Listing titles and names longer than this are refused by both stores.
inline constexpr size_t storeListingNameLimit = 30;

// An Apple app's name in each language of the folder that holds its
// Info.plist (`appFolder`, "ios/Runner"): CFBundleDisplayName and CFBundleName
// in <locale>.lproj/InfoPlist.strings, in UTF-8 or UTF-16 with its byte order
// mark, and in the String Catalog InfoPlist.xcstrings. A file that holds
// neither key is no translation of the name. Throws lockstep::Error when a
// file cannot be read, or is not text in its encoding.
std::vector<LocalizedNameFile> findAppleNameTranslations(const std::filesystem::path& projectDir,
                                                         std::string_view appFolder, SupportedPlatform platform);

// The titles (Android, title.txt) or names (the App Store, name.txt) of the
// store listing texts kept in the project, per locale: under fastlane/metadata
// at the root or in the platform's folder. Nothing for other platforms.
std::vector<LocalizedNameFile> findStoreListingNames(const std::filesystem::path& projectDir,
                                                     SupportedPlatform platform);

}  // namespace lockstep

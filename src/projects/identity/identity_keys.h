/*
 * Holds the spelling of every key an identity file may use, as string_view constants that are
 * compared directly with parsed keys. The reader checks each mapping's keys against lists of
 * these, so renaming a constant renames the key that every file must use.
 */
#pragma once

#include <string_view>

// The keys of an identity file, which the reader, the writer and the
// documentation share.
namespace lockstep::identity_keys {

inline constexpr std::string_view format = "format";
inline constexpr std::string_view name = "name";
inline constexpr std::string_view names = "names";
inline constexpr std::string_view id = "id";
inline constexpr std::string_view ids = "ids";
inline constexpr std::string_view version = "version";
inline constexpr std::string_view build = "build";
inline constexpr std::string_view versions = "versions";
inline constexpr std::string_view translations = "translations";
inline constexpr std::string_view listings = "listings";
inline constexpr std::string_view flavours = "flavours";
// These two are the only keys whose spelling in the file differs from their constant's name.
inline constexpr std::string_view idSuffix = "id-suffix";
inline constexpr std::string_view versionSuffix = "version-suffix";
inline constexpr std::string_view targets = "targets";
inline constexpr std::string_view icon = "icon";
inline constexpr std::string_view source = "source";
inline constexpr std::string_view foreground = "foreground";
inline constexpr std::string_view background = "background";
inline constexpr std::string_view monochrome = "monochrome";
inline constexpr std::string_view dark = "dark";
inline constexpr std::string_view tinted = "tinted";
// Under icon, current maps each platform's folder name to an image path.
inline constexpr std::string_view current = "current";

}  // namespace lockstep::identity_keys

#pragma once

#include "fs/access/comment_ranges.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lockstep {

// A value of the identity a flavour or build type states of its own.
enum class FlavourValue { applicationId, applicationIdSuffix, versionNameSuffix, appName };

// A flavour's value as the script writes it: the byte offsets of its text,
// inside its quotes, and the quote it stands in (none in three quotes, which
// is not written).
struct FlavourValuePlace {
    size_t begin = 0;
    size_t end = 0;
    char quote = 0;
    bool operator==(const FlavourValuePlace&) const = default;
};

// A product flavour or a build type of the Android app module's build script,
// with what it says about the app's identity. Values are taken only when they
// are plain strings ("com.example.app.beta"); one built by code is left out.
struct AndroidFlavour {
    enum class Kind { flavour, buildType };

    Kind kind = Kind::flavour;
    std::string name;
    std::optional<std::string> applicationId;  // an id of its own
    bool idByCode = false;                     // an id of its own that code makes ("${base}.beta")
    std::optional<std::string> applicationIdSuffix;
    std::optional<std::string> versionNameSuffix;
    std::optional<std::string> appName;  // resValue "string", "app_name", "..." (or the string the label names)
    // Byte offsets of the application id's text, inside its quotes.
    size_t idBegin = 0;
    size_t idEnd = 0;
    // Byte offsets of the app name's text, inside its quotes, and the quote it stands in.
    size_t appNameBegin = 0;
    size_t appNameEnd = 0;
    char appNameQuote = 0;
    // Byte offsets of the flavour's block, from its opening brace to after its closing one.
    size_t blockBegin = 0;
    size_t blockEnd = 0;
    // Where each value the flavour states as a plain string is written.
    std::optional<FlavourValuePlace> idPlace;
    std::optional<FlavourValuePlace> suffixPlace;
    std::optional<FlavourValuePlace> versionSuffixPlace;
    std::optional<FlavourValuePlace> appNamePlace;

    // The value of that kind the flavour states, if it does.
    const std::optional<std::string>& stated(FlavourValue which) const;
    std::optional<FlavourValuePlace> placeOf(FlavourValue which) const;

    // The id the flavour builds with when the default one is `defaultId`;
    // empty when code makes it.
    std::string idWith(std::string_view defaultId) const;
    bool operator==(const AndroidFlavour&) const = default;
};

// The blocks of productFlavors and buildTypes in a Groovy or Kotlin build
// script: `beta { ... }`, `create("beta") { ... }`, `register("beta")`,
// `getByName("beta")`, `maybeCreate("beta")`, `named("beta")`. The script is
// read by its braces, strings and comments, so that a brace in a string or a
// block in a comment is never taken for one. Build types are listed only when
// they say something of the identity; flavours always. In the script's order.
// `syntax` says which comments the script has (Kotlin's nest).
// `appName` is the string whose resValue gives the app's name.
std::vector<AndroidFlavour> readAndroidFlavours(std::string_view script, CommentSyntax syntax = CommentSyntax::groovy,
                                                std::string_view appName = "app_name");

// The blocks of every flavour and build type of the script, from the opening
// brace to after the closing one: what they set is not the app's default.
std::vector<CommentRanges::Range> flavourBlocks(std::string_view script, CommentSyntax syntax);

// True when `id` is `base`, or `base` followed by "." and more.
bool extendsId(std::string_view id, std::string_view base);

// The script with each flavour's own id that is `oldId` or extends it
// rewritten on `newId`, its suffix kept (com.old.app.beta -> com.new.app.beta).
// `flavours` are the script's as read before the default id was rewritten in
// it, `script` the text after: a flavour whose id that rewrite changed already
// is left alone. The flavours with an unrelated id of their own are added to
// `unrelated`. Throws lockstep::Error when the script's flavours no longer line up.
std::string withFlavourIdsFollowing(const std::vector<AndroidFlavour>& flavours, std::string_view script,
                                    std::string_view path, std::string_view oldId, std::string_view newId,
                                    std::vector<AndroidFlavour>* unrelated = nullptr,
                                    CommentSyntax syntax = CommentSyntax::groovy);

// The script with each flavour's own app name (its resValue of app_name) that
// was `oldName` written as `newName`, in the flavour's quotes and escapes.
// `flavours` are the script's as read before the default name was rewritten
// in it, `script` the text after. The flavours with another name of their own
// are added to `kept`. Throws lockstep::Error when the script's flavours no
// longer line up, or when a name written would not read back.
std::string withFlavourNamesFollowing(const std::vector<AndroidFlavour>& flavours, std::string_view script,
                                      std::string_view path, std::string_view oldName, std::string_view newName,
                                      std::vector<AndroidFlavour>* kept = nullptr,
                                      CommentSyntax syntax = CommentSyntax::groovy,
                                      std::string_view appName = "app_name");

// The key the script names a flavour's value by ("applicationIdSuffix", "resValue").
std::string_view flavourValueKey(FlavourValue which);

// Why `text` cannot be written as that value of the flavour (or build type)
// `name` of `flavours`, read from the script at `path`: the flavour is not
// there, or does not state the value as a plain string; none when it can.
std::optional<std::string> flavourValueRefusal(const std::vector<AndroidFlavour>& flavours, std::string_view path,
                                               std::string_view name, FlavourValue which);

// The script with that value of the flavour (or build type) `name` written
// as `text` in its quotes and escapes, every other byte kept. Throws
// lockstep::Error naming the flavour and the file when it cannot be written
// there (flavourValueRefusal), or would not read back.
std::string withFlavourValue(std::string_view script, std::string_view path, std::string_view name, FlavourValue which,
                             std::string_view text, CommentSyntax syntax = CommentSyntax::groovy,
                             std::string_view appName = "app_name");

}  // namespace lockstep

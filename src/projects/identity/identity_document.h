#pragma once

#include "platform.h"

#include <filesystem>
#include <map>
#include <optional>
#include <string>

namespace lockstep {

// Where a value stands in an identity file, for messages: "brand.yaml:12:9".
struct TextPosition {
    size_t line = 0;    // from 1; 0 when the value was not read from a file
    size_t column = 0;  // from 1, in bytes
};

// A project's identity as a document kept beside it: what the app is called,
// its ids, versions, embedded targets and icon, on every platform, in every
// language, store listing and flavour. Exported from a project, applied to
// one, checked against one. Every value is optional: a file states what it
// states, and what it leaves out stays as the project has it.
struct IdentityDocument {
    // The version of the file's format; a file of a later one is refused.
    static constexpr int format = 1;

    // A value and where the file states it.
    struct Text {
        std::string value;
        TextPosition at = {};
    };
    using ByPlatform = std::map<SupportedPlatform, Text>;
    // Names keyed by a locale, a flavour or a target, sorted.
    using Named = std::map<std::string, Text>;

    std::optional<Text> name;  // the name of every platform not in `names`
    ByPlatform names;          // a platform's name where it differs
    std::optional<Text> id;    // the id of every platform that has one and is not in `ids`
    ByPlatform ids;
    std::optional<Text> version;  // the pubspec's visible version
    std::optional<Text> build;    // the pubspec's build number
    // A platform's own version and build number, where it keeps them
    // rather than taking the pubspec's.
    struct OwnVersion {
        std::optional<Text> version;
        std::optional<Text> build;
    };
    std::map<SupportedPlatform, OwnVersion> versions;
    // The app's name per platform and locale: in a language, in a store listing.
    std::map<SupportedPlatform, Named> translations;
    std::map<SupportedPlatform, Named> listings;
    // The values a flavour, build type or build configuration states.
    struct Flavour {
        std::optional<Text> id;  // an id of its own
        std::optional<Text> idSuffix;
        std::optional<Text> name;
        std::optional<Text> versionSuffix;
        TextPosition at = {};
    };
    std::map<SupportedPlatform, std::map<std::string, Flavour>> flavours;
    // An embedded target (app extension, widget, watch app, App Clip) as builds take it.
    struct Target {
        std::optional<Text> id;
        std::optional<Text> version;
        std::optional<Text> build;
        TextPosition at = {};
    };
    std::map<SupportedPlatform, std::map<std::string, Target>> targets;
    // The launcher icon: the image every icon is made from and the variants
    // beside it, as paths relative to the file's folder (a background may be
    // a colour, "#RRGGBB"); or, for a project that names no source, each
    // platform's current icon.
    struct Icon {
        std::optional<Text> source;
        std::optional<Text> foreground;
        std::optional<Text> background;
        std::optional<Text> monochrome;
        std::optional<Text> dark;
        std::optional<Text> tinted;
        ByPlatform current;
        TextPosition at = {};
    };
    std::optional<Icon> icon;

    // The file it was read from, as given, for messages; empty for one made from a project.
    std::string file;
    // The folder its image paths are relative to.
    std::filesystem::path folder;

    // "FILE:LINE:COLUMN: " for a value read from the file, else "FILE: ".
    std::string at(const TextPosition& position) const;
};

}  // namespace lockstep

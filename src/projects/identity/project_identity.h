#pragma once

#include "projects/identity/identity_document.h"
#include "projects/project.h"
#include "projects/project_edit.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace lockstep {

// The identity the project shows (pending values included), with its image
// paths relative to `documentFolder`, the folder the document is to be kept
// in. The name and id every platform shares most are the file's `name` and
// `id`, the others are the platforms' own; a platform's own version is
// written where it keeps one rather than take the pubspec's; the icon is the
// image and layers the icon settings name, else each platform's current icon.
IdentityDocument identityOf(const ValidProject& project, const std::filesystem::path& documentFolder);

// The project's own file that `file` names (a settings file or a platform's
// current icon, reached through links too), relative to the project's
// folder; an identity file written there would take the file's place.
std::optional<std::string> projectFileAt(const ValidProject& project, const std::filesystem::path& file);

// What a document asks of a project: the edits that give it every value the
// document states that it does not hold already, in the order they are to be
// applied (versions, names, ids, languages and listings, flavours, targets,
// the icon), and what the icon image gives to be warned of.
struct IdentityEdits {
    std::vector<ProjectEdit> edits;
    std::vector<std::string> warnings;
};

// Throws lockstep::Error naming the file, line and column of the first value
// the project cannot take: a platform, language, flavour or target it lacks
// or could not read, a value it shows read-only, an id a platform refuses,
// an embedded target's version that is neither the app's nor its own, a
// value its file's rule refuses (a listing name over 30 characters), an image
// that is no image. Nothing is written.
IdentityEdits identityEdits(const ValidProject& project, const IdentityDocument& document);

// One value the document states that the project does not hold.
struct IdentityDifference {
    std::string platform;  // "android"; "pubspec" for the pubspec's version and build
    std::string key;       // as the document names it: "name", "translations.de", "flavours.dev.id"
    std::string expected;  // as the document states it
    std::string found;     // as the project shows it; "(none)" when it has none
    TextPosition at;       // where the document states it
};

// Every difference, in the document's order. An icon is compared by its
// file's bytes (after an apply the project keeps its image at its own path);
// a source image is compared only with the image the project's icon
// settings name, since a project without them keeps no record of its source.
std::vector<IdentityDifference> identityDifferences(const ValidProject& project, const IdentityDocument& document);

}  // namespace lockstep

#pragma once

#include "projects/identity/identity_document.h"

#include <filesystem>
#include <string>
#include <string_view>

namespace lockstep {

// Reads an identity file: YAML (block mappings of plain, single- or
// double-quoted text, comments, blank lines) or, when its first character
// is "{", JSON. Refuses, by throwing lockstep::Error whose message starts
// "FILE:LINE:COLUMN: ", whatever else YAML could hold (lists, flow
// collections, anchors, tags, block scalars), an unknown key or platform, a
// value of the wrong type, a format later than this one, a name a settings
// file cannot hold, an id a platform's build would refuse, and an image that
// is not a file inside `folder`. `file` names the file in messages.
IdentityDocument readIdentity(std::string_view text, const std::string& file, const std::filesystem::path& folder);

// Reads the file at `path`; its image paths are relative to its folder.
// Throws "cannot read PATH: reason" when it cannot be read.
IdentityDocument readIdentityFile(const std::string& path);

}  // namespace lockstep

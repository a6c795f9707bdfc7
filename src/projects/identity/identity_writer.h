#pragma once

#include "projects/identity/identity_document.h"

#include <string>

namespace lockstep {

// The document as YAML: a header comment naming the format, then its keys
// in one fixed order (platforms in the order of platforms(), locales,
// flavours and targets sorted), two spaces a level, a value quoted only
// where a plain one would read otherwise. What the document leaves out is
// not written, so that one project gives the same bytes every time.
std::string identityYaml(const IdentityDocument& document);

// The same document as JSON, in the same order, two spaces a level.
std::string identityJson(const IdentityDocument& document);

}  // namespace lockstep

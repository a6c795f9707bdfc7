#include "projects/identity/identity_document.h"

namespace lockstep {

std::string IdentityDocument::at(const TextPosition& position) const
{
    if (position.line == 0)
        return file.empty() ? std::string() : file + ": ";
    return file + ":" + std::to_string(position.line) + ":" + std::to_string(position.column) + ": ";
}

}  // namespace lockstep

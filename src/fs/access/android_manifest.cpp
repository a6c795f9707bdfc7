#include "fs/access/android_manifest.h"

#include "error.h"

// Placeholder so that the headers build; the implementation follows.
namespace lockstep {

std::shared_ptr<const AndroidManifest> AndroidManifest::fromXml(std::shared_ptr<const std::string>)
{
    throw Error("not implemented yet");
}

std::shared_ptr<const AndroidManifest> AndroidManifest::edit(const std::string&) const
{
    throw Error("not implemented yet");
}

std::string AndroidManifest::updatedContent() const
{
    throw Error("not implemented yet");
}

std::vector<ValueProblem> AndroidManifest::problems() const
{
    throw Error("not implemented yet");
}

std::vector<ValueProblem> AndroidManifest::readBackProblems(std::string_view) const
{
    throw Error("not implemented yet");
}

}  // namespace lockstep

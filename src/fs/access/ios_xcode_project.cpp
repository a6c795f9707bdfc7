#include "fs/access/ios_xcode_project.h"

#include "error.h"

// Placeholder so that the headers build; the implementation follows.
namespace lockstep {

std::shared_ptr<const IosXcodeProject> IosXcodeProject::fromPbxproj(std::shared_ptr<const std::string>)
{
    throw Error("not implemented yet");
}

std::shared_ptr<const IosXcodeProject> IosXcodeProject::edit(const std::string&) const
{
    throw Error("not implemented yet");
}

std::string IosXcodeProject::updatedContent() const
{
    throw Error("not implemented yet");
}

std::vector<ValueProblem> IosXcodeProject::problems() const
{
    throw Error("not implemented yet");
}

std::vector<ValueProblem> IosXcodeProject::readBackProblems(std::string_view) const
{
    throw Error("not implemented yet");
}

}  // namespace lockstep

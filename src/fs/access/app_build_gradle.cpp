#include "fs/access/app_build_gradle.h"

#include "error.h"

// Placeholder so that the headers build; the implementation follows.
namespace lockstep {

std::shared_ptr<const AppBuildGradle> AppBuildGradle::fromKts(std::shared_ptr<const std::string>)
{
    throw Error("not implemented yet");
}

std::shared_ptr<const AppBuildGradle> AppBuildGradle::edit(const Changes&) const
{
    throw Error("not implemented yet");
}

std::string AppBuildGradle::updatedContent() const
{
    throw Error("not implemented yet");
}

std::vector<ValueProblem> AppBuildGradle::problems() const
{
    throw Error("not implemented yet");
}

std::vector<ValueProblem> AppBuildGradle::readBackProblems(std::string_view) const
{
    throw Error("not implemented yet");
}

}  // namespace lockstep

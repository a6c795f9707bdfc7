#include "fs/access/pubspec_yaml.h"

#include "error.h"

// Placeholder so that the headers build; the implementation follows.
namespace lockstep {

std::shared_ptr<const PubspecYaml> PubspecYaml::fromYaml(std::shared_ptr<const std::string>)
{
    throw Error("not implemented yet");
}

std::shared_ptr<const PubspecYaml> PubspecYaml::edit(const std::string&, const std::string&) const
{
    throw Error("not implemented yet");
}

std::string PubspecYaml::updatedContent() const
{
    throw Error("not implemented yet");
}

std::vector<ValueProblem> PubspecYaml::problems() const
{
    throw Error("not implemented yet");
}

std::vector<ValueProblem> PubspecYaml::readBackProblems(std::string_view) const
{
    throw Error("not implemented yet");
}

}  // namespace lockstep

#include "fs/access/ios_info_plist.h"

#include "error.h"

// Placeholder so that the headers build; the implementation follows.
namespace lockstep {

std::shared_ptr<const IosInfoPlist> IosInfoPlist::fromXml(std::shared_ptr<const std::string>)
{
    throw Error("not implemented yet");
}

std::shared_ptr<const IosInfoPlist> IosInfoPlist::edit(const Changes&) const
{
    throw Error("not implemented yet");
}

std::string IosInfoPlist::updatedContent() const
{
    throw Error("not implemented yet");
}

std::vector<ValueProblem> IosInfoPlist::problems() const
{
    throw Error("not implemented yet");
}

std::vector<ValueProblem> IosInfoPlist::readBackProblems(std::string_view) const
{
    throw Error("not implemented yet");
}

}  // namespace lockstep

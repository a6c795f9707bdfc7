#include "fs/icons/icon_source_check.h"

#include "fs/icons/image.h"

#include <algorithm>

namespace lockstep {

IconSourceCheck checkIconSource(const std::filesystem::path& file)
{
    const Image image = Image::decodeFile(file);
    IconSourceCheck check{image.width(), image.height(), {}};
    const std::string size =
        file.string() + " is " + std::to_string(image.width()) + " x " + std::to_string(image.height()) + " pixels";
    if (image.width() != image.height())
        check.warnings.push_back(size + ", not square: every icon stretches it to a square");
    if (std::min(image.width(), image.height()) < iconSourceMinimumSide)
        check.warnings.push_back(size + ", smaller than " + std::to_string(iconSourceMinimumSide) + " x " +
                                 std::to_string(iconSourceMinimumSide) +
                                 ": the larger icons enlarge it and look blurred");
    return check;
}

}  // namespace lockstep

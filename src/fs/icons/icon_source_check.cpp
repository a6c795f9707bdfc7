/*
 * Decodes a chosen icon source and reports its size, plus a single warning naming the file when it
 * is not square or when its shorter side is under iconSourceMinimumSide. A file that cannot be
 * read or decoded throws from Image::decodeFile.
 */
#include "fs/icons/icon_source_check.h"

#include "fs/icons/image.h"

#include <algorithm>

namespace lockstep {

IconSourceCheck checkIconSource(const std::filesystem::path& file)
{
    const Image image = Image::decodeFile(file);
    IconSourceCheck check{image.width(), image.height(), {}};
    std::vector<std::string> reasons;
    if (image.width() != image.height())
        reasons.emplace_back("not square: every icon stretches it to a square");
    if (std::min(image.width(), image.height()) < iconSourceMinimumSide)
        reasons.push_back("smaller than " + std::to_string(iconSourceMinimumSide) + " x " +
                          std::to_string(iconSourceMinimumSide) + ": the larger icons enlarge it and look blurred");
    // The warning holds at most two reasons, joined by "; and ". For example, 800 × 600 gives
    // "x.png is 800 x 600 pixels, not square: …; and smaller than 1024 x 1024: …".
    if (!reasons.empty()) {
        std::string warning = file.filename().string() + " is " + std::to_string(image.width()) + " x " +
                              std::to_string(image.height()) + " pixels, " + reasons.front();
        if (reasons.size() > 1)
            warning += "; and " + reasons.back();
        check.warnings.push_back(std::move(warning));
    }
    return check;
}

}  // namespace lockstep

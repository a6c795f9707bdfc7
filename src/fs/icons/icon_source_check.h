#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace lockstep {

// What is known of an image chosen as the source of new icons once it has
// been decoded: the form and the command line check a choice with this at
// once, rather than leave it to Apply.
struct IconSourceCheck {
    int width = 0;
    int height = 0;
    // What a device will show worse than the image, in one sentence that
    // names the file: it is not square (every icon stretches it to a square)
    // or smaller than iconSourceMinimumSide on a side (the larger icons
    // enlarge it). Empty when neither.
    std::vector<std::string> warnings;
};

// Sources smaller than this on a side make the largest icons blurred: the App
// Store icon is 1024 x 1024 pixels.
inline constexpr int iconSourceMinimumSide = 1024;

// Decodes `file` whole, as a replacement will: throws lockstep::Error
// "cannot read <file>: reason" or "cannot decode <file>: reason" for a file
// that is no image (a text file named .png, a truncated PNG). An image that
// decodes is accepted, with the warnings it calls for.
IconSourceCheck checkIconSource(const std::filesystem::path& file);

}  // namespace lockstep

#pragma once

#include "fs/access/file_description.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace lockstep {

// The Windows app's resource script: the version resource's ProductName (the
// name shown) and FileDescription (which repeats it, or says more). The
// binary's file names (InternalName, OriginalFilename) are not the name shown
// and are not read. Read by DescribedFile.
struct WindowsRunnerRc {
    static constexpr std::string_view filePath = "windows/runner/Runner.rc";
    enum Value : size_t { productName, fileDescription };
    static const FileDescription& description();

    // The version the resource states as a literal ("1.0.0") instead of the
    // one the build passes in from the pubspec, as older templates did;
    // nothing when it follows the build.
    static std::optional<std::string> literalVersion(std::string_view content);
};

// The Windows app's entry point: the window title, the first wide string
// literal handed to Create or CreateAndShow. Every other wide string literal
// of the file that holds the same title (a single-instance window lookup)
// follows it.
struct WindowsMainCpp {
    static constexpr std::string_view filePath = "windows/runner/main.cpp";
    enum Value : size_t { windowTitle };
    static const FileDescription& description();
};

}  // namespace lockstep

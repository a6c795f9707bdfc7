#pragma once

#include "fs/access/file_description.h"

#include <cstddef>
#include <string_view>

namespace lockstep {

// The Linux app's build script: APPLICATION_ID. (BINARY_NAME names a file,
// not the app.) Read by DescribedFile.
struct LinuxCmakeLists {
    static constexpr std::string_view filePath = "linux/CMakeLists.txt";
    enum Value : size_t { applicationId };
    static const FileDescription& description();
};

// The Linux app's window: the title of its header bar and of the window
// itself, each on every line that sets it. A project holds one or both.
// Current projects keep the file in linux/runner/, older ones in linux/.
struct LinuxApplication {
    static constexpr std::string_view filePath = "linux/runner/my_application.cc";
    static constexpr std::string_view olderFilePath = "linux/my_application.cc";
    enum Value : size_t { headerBarTitle, windowTitle };
    // The description of the file at `path`, one of the two above.
    static const FileDescription& description(std::string_view path = filePath);
};

}  // namespace lockstep

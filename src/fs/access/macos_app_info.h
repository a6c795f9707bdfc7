#pragma once

#include "fs/access/file_description.h"

#include <cstddef>
#include <string_view>

namespace lockstep {

// The macOS app's build settings file: PRODUCT_NAME (the name shown, and the
// name of the .app bundle and its executable) and PRODUCT_BUNDLE_IDENTIFIER.
// Read by DescribedFile.
struct MacosAppInfo {
    static constexpr std::string_view filePath = "macos/Runner/Configs/AppInfo.xcconfig";
    enum Value : size_t { productName, bundleId };
    static const FileDescription& description();
};

}  // namespace lockstep

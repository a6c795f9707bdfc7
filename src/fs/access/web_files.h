#pragma once

#include "fs/access/file_description.h"

#include <cstddef>
#include <string_view>

namespace lockstep {

// The web app's manifest: the app's name, and the short name that a home
// screen shows where the name does not fit (the same name, or a shorter one
// chosen on purpose). Read by DescribedFile.
struct WebManifest {
    static constexpr std::string_view filePath = "web/manifest.json";
    enum Value : size_t { name, shortName };
    static const FileDescription& description();
};

// The web app's page: its <title> and the name a home screen shortcut takes
// from the apple-mobile-web-app-title meta element. Either may be missing.
struct WebIndexHtml {
    static constexpr std::string_view filePath = "web/index.html";
    enum Value : size_t { title, homeScreenTitle };
    static const FileDescription& description();

    // The page is the app's own: it links the manifest beside it. A web folder
    // of another kind of site is left alone.
    static bool isAppPage(std::string_view content);
};

}  // namespace lockstep

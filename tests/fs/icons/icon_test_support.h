#pragma once

#include "../../support/temp_project.h"

#include <QtGui/QImage>

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>

namespace lockstep::test {

// The tests' scratch project folder, with the smallest project that takes
// a launcher icon set.
class TempProject : public lockstep::testing::TempProject {
public:
    // The smallest project that takes a launcher icon set: a manifest, an
    // Xcode project and an existing, empty icon set folder of both platforms.
    static constexpr std::string_view manifest =
        "<manifest xmlns:android=\"http://schemas.android.com/apk/res/android\">\n"
        "    <application android:label=\"demo\" android:icon=\"@mipmap/launcher_icon\">\n"
        "    </application>\n"
        "</manifest>\n";
    // The app's Release configuration names a set the project does not have.
    static constexpr std::string_view xcodeProject =
        "// !$*UTF8*$!\n{\n\tobjects = {\n"
        "\t\tT /* Runner */ = {isa = PBXNativeTarget; buildConfigurationList = L; name = Runner; };\n"
        "\t\tL = {isa = XCConfigurationList; buildConfigurations = (R /* Release */, ); };\n"
        "/* Begin XCBuildConfiguration section */\n"
        "\t\tR /* Release */ = {\n"
        "\t\t\tbaseConfigurationReference = 7AFA3C8E1D35360C0083082E /* Release.xcconfig */;\n"
        "\t\t\tbuildSettings = {\n"
        "\t\t\t\tASSETCATALOG_COMPILER_APPICON_NAME = AppIcon-Beta;\n"
        "\t\t\t};\n"
        "\t\t\tname = Release;\n"
        "\t\t};\n"
        "/* End XCBuildConfiguration section */\n\t};\n}\n";
    void writeProject(bool android = true, bool ios = true) const;
};

// `image` written as a file of `format` ("png", "jpeg", "bmp") at `path`.
void writeImage(const QImage& image, const std::filesystem::path& path, const char* format, int quality = -1);

std::string readBytes(const std::filesystem::path& path);

// A one-bit grey PNG of width x height whose rows are all zero, written by
// hand: tiny on disk, however large it decodes.
std::string blankPng(uint32_t width, uint32_t height);

}  // namespace lockstep::test

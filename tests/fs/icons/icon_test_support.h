#pragma once

#include <QtGui/QImage>

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>

namespace lockstep::test {

// A project folder in a fresh temporary folder, removed at the end.
class TempProject {
public:
    TempProject();
    ~TempProject();
    TempProject(const TempProject&) = delete;
    TempProject& operator=(const TempProject&) = delete;

    const std::filesystem::path& dir() const { return _dir; }
    std::filesystem::path path(std::string_view relative) const { return _dir / relative; }
    void write(std::string_view relative, std::string_view bytes) const;
    std::string read(std::string_view relative) const;
    bool exists(std::string_view relative) const { return std::filesystem::exists(path(relative)); }
    // Every file under the folder, by relative path, with its bytes.
    std::map<std::string, std::string> files() const;

    // The smallest project that takes a launcher icon set: a manifest, an
    // Xcode project and an existing, empty icon set folder of both platforms.
    static constexpr std::string_view manifest =
        "<manifest xmlns:android=\"http://schemas.android.com/apk/res/android\">\n"
        "    <application android:label=\"demo\" android:icon=\"@mipmap/launcher_icon\">\n"
        "    </application>\n"
        "</manifest>\n";
    static constexpr std::string_view xcodeProject =
        "/* Begin XCBuildConfiguration section */\n"
        "\t\t97C147061CF9000F007C117D /* Debug */ = {\n"
        "\t\t\tbaseConfigurationReference = 9740EEB21CF90195004384FC /* Debug.xcconfig */;\n"
        "\t\t\tbuildSettings = {\n"
        "\t\t\t\tASSETCATALOG_COMPILER_APPICON_NAME = AppIcon-Beta;\n"
        "\t\t\t};\n"
        "\t\t};\n"
        "/* End XCBuildConfiguration section */\n";
    void writeProject(bool android = true, bool ios = true) const;

private:
    std::filesystem::path _dir;
};

// `image` written as a file of `format` ("png", "jpeg", "bmp") at `path`.
void writeImage(const QImage& image, const std::filesystem::path& path, const char* format, int quality = -1);

std::string readBytes(const std::filesystem::path& path);

// A one-bit grey PNG of width x height whose rows are all zero, written by
// hand: tiny on disk, however large it decodes.
std::string blankPng(uint32_t width, uint32_t height);

}  // namespace lockstep::test

#pragma once

// A project as a template makes it, written by the benchmarks into a scratch
// folder; `pbxprojBytes` pads the Xcode project with build settings until it
// reaches that size.
#include <filesystem>
#include <fstream>
#include <string>

namespace lockstep::bench {

namespace fs = std::filesystem;

inline void write(const fs::path& file, const std::string& text)
{
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

inline void makeProject(const fs::path& dir, size_t pbxprojBytes)
{
    write(dir / "pubspec.yaml", "name: shop\ndescription: A shop.\nversion: 1.2.3+4\n\nenvironment:\n  sdk: \">=3.0.0\"\n");
    write(dir / "android/app/build.gradle.kts",
          "android {\n    namespace = \"com.example.shop\"\n    defaultConfig {\n        applicationId = "
          "\"com.example.shop\"\n        minSdk = 21\n        versionCode = flutter.versionCode\n        versionName = "
          "flutter.versionName\n    }\n}\n");
    write(dir / "android/app/src/main/AndroidManifest.xml",
          "<manifest xmlns:android=\"http://schemas.android.com/apk/res/android\">\n    <application\n        "
          "android:label=\"Shop\"\n        android:icon=\"@mipmap/ic_launcher\">\n    </application>\n</manifest>\n");
    write(dir / "ios/Runner/Info.plist",
          "<plist version=\"1.0\">\n<dict>\n\t<key>CFBundleDisplayName</key>\n\t<string>Shop</string>\n\t"
          "<key>CFBundleShortVersionString</key>\n\t<string>$(FLUTTER_BUILD_NAME)</string>\n\t<key>CFBundleVersion</key>\n\t"
          "<string>$(FLUTTER_BUILD_NUMBER)</string>\n</dict>\n</plist>\n");
    std::string pbxproj = "// !$*UTF8*$!\n{\n\tobjects = {\n/* Begin XCBuildConfiguration section */\n";
    const std::string block =
        "\t\tA100 /* Debug */ = {\n\t\t\tisa = XCBuildConfiguration;\n\t\t\tbuildSettings = {\n"
        "\t\t\t\tCLANG_ENABLE_MODULES = YES;\n\t\t\t\tINFOPLIST_FILE = Runner/Info.plist;\n"
        "\t\t\t\tPRODUCT_BUNDLE_IDENTIFIER = com.example.shop;\n\t\t\t\tSWIFT_VERSION = 5.0;\n\t\t\t};\n\t\t};\n";
    while (pbxproj.size() < pbxprojBytes)
        pbxproj += block;
    pbxproj += "/* End XCBuildConfiguration section */\n\t};\n}\n";
    write(dir / "ios/Runner.xcodeproj/project.pbxproj", pbxproj);
}

}  // namespace lockstep::bench

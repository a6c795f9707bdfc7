/*
 * Writes sample projects for the benchmarks into a scratch folder, each file through `write`,
 * which makes its parent folders first. `makeProject` writes the pubspec, the Android build file
 * and manifest, and the iOS Info.plist. It then assembles the iOS project.pbxproj in three parts:
 * a header, file-reference lines appended until header plus tail reach `pbxprojBytes`, and a fixed
 * tail holding the targets, build configurations and configuration lists. `addDesktopPlatforms`
 * adds macOS, web, Windows and Linux files to a folder; the benchmark calls it after `makeProject`
 * on the same folder to get a six-platform project.
 */
#pragma once

// A project as a template makes it, written by the benchmarks into a scratch
// folder; `pbxprojBytes` pads the Xcode project with build settings until it
// reaches that size.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace lockstep::bench {

namespace fs = std::filesystem;

// Replaces the whole file with `text`; an existing file is truncated, because std::ofstream opens
// for output that way by default.
inline void write(const fs::path& file, const std::string& text)
{
    // Needed on the first write into a fresh folder such as "android/app/src/main"; when the
    // folders already exist this does nothing.
    fs::create_directories(file.parent_path());
    // Binary mode writes the bytes unchanged, so the "\r\n" line ends of Runner.rc stay as given
    // on every platform.
    std::ofstream(file, std::ios::binary) << text;
}

// The file reaches at least `pbxprojBytes` and overshoots by less than one reference line, unless
// header and tail alone are already larger. Then no lines are added and the file keeps that fixed
// size.
inline void makeProject(const fs::path& dir, size_t pbxprojBytes)
{
    write(dir / "pubspec.yaml",
          "name: shop\ndescription: A shop.\nversion: 1.2.3+4\n\nenvironment:\n  sdk: \">=3.0.0\"\n");
    // The namespace and applicationId both hold com.example.shop, the same id the Xcode and
    // desktop files use.
    write(dir / "android/app/build.gradle.kts",
          "android {\n    namespace = \"com.example.shop\"\n    defaultConfig {\n        applicationId = "
          "\"com.example.shop\"\n        minSdk = 21\n        versionCode = flutter.versionCode\n        versionName = "
          "flutter.versionName\n    }\n}\n");
    write(dir / "android/app/src/main/AndroidManifest.xml",
          "<manifest xmlns:android=\"http://schemas.android.com/apk/res/android\">\n    <application\n        "
          "android:label=\"Shop\"\n        android:icon=\"@mipmap/ic_launcher\">\n    </application>\n</manifest>\n");
    // The version keys hold build variables, not literal numbers, so the version comes from
    // elsewhere in the project.
    write(dir / "ios/Runner/Info.plist",
          "<plist version=\"1.0\">\n<dict>\n\t<key>CFBundleDisplayName</key>\n\t<string>Shop</string>\n\t"
          "<key>CFBundleShortVersionString</key>\n\t<string>$(FLUTTER_BUILD_NAME)</string>\n\t<key>CFBundleVersion</"
          "key>\n\t"
          "<string>$(FLUTTER_BUILD_NUMBER)</string>\n</dict>\n</plist>\n");
    // The app target and a test target, as a template makes them, and file
    // references as a large app has them until the file has the size asked.
    std::string pbxproj = "// !$*UTF8*$!\n{\n\tarchiveVersion = 1;\n\tclasses = {\n\t};\n\tobjectVersion = 54;\n"
                          "\tobjects = {\n\n/* Begin PBXFileReference section */\n";
    // Builds one XCBuildConfiguration block; `name` appears both in the comment after the id and
    // in the name field, and `bundleId` becomes PRODUCT_BUNDLE_IDENTIFIER.
    const auto configuration = [](const std::string& id, const std::string& name, const std::string& bundleId) {
        return "\t\t" + id + " /* " + name +
               " */ = {\n\t\t\tisa = XCBuildConfiguration;\n\t\t\tbuildSettings = {\n"
               "\t\t\t\tASSETCATALOG_COMPILER_APPICON_NAME = AppIcon;\n\t\t\t\tCLANG_ENABLE_MODULES = YES;\n"
               "\t\t\t\tINFOPLIST_FILE = Runner/Info.plist;\n\t\t\t\tPRODUCT_BUNDLE_IDENTIFIER = " +
               bundleId + ";\n\t\t\t\tSWIFT_VERSION = 5.0;\n\t\t\t};\n\t\t\tname = " + name + ";\n\t\t};\n";
    };
    // The tail is built before the padding so that its size counts in the loop's stop condition.
    // The targets name their configuration lists by id, and those lists name the configurations
    // below by id, so an id changed in one place must change in the others.
    std::string tail = "/* End PBXFileReference section */\n\n/* Begin PBXNativeTarget section */\n"
                       "\t\t97C146ED1CF9000F007C117D /* Runner */ = {\n\t\t\tisa = PBXNativeTarget;\n"
                       "\t\t\tbuildConfigurationList = 97C147051CF9000F007C117D /* Build configuration list for "
                       "PBXNativeTarget \"Runner\" */;\n\t\t\tname = Runner;\n\t\t\tproductName = Runner;\n"
                       "\t\t\tproductType = \"com.apple.product-type.application\";\n\t\t};\n"
                       "\t\t331C8080294A63A400263BE5 /* RunnerTests */ = {\n\t\t\tisa = PBXNativeTarget;\n"
                       "\t\t\tbuildConfigurationList = 331C8087294A63A400263BE5 /* Build configuration list for "
                       "PBXNativeTarget \"RunnerTests\" */;\n\t\t\tname = RunnerTests;\n"
                       "\t\t\tproductType = \"com.apple.product-type.bundle.unit-test\";\n\t\t};\n"
                       "/* End PBXNativeTarget section */\n\n/* Begin PBXProject section */\n"
                       "\t\t97C146E61CF9000F007C117D /* Project object */ = {\n\t\t\tisa = PBXProject;\n"
                       "\t\t\ttargets = (\n\t\t\t\t97C146ED1CF9000F007C117D /* Runner */,\n"
                       "\t\t\t\t331C8080294A63A400263BE5 /* RunnerTests */,\n\t\t\t);\n\t\t};\n"
                       "/* End PBXProject section */\n\n/* Begin XCBuildConfiguration section */\n";
    // The app target gets Debug, Release and Profile under the app's id. The test target gets
    // Debug and Release under the id with ".RunnerTests" appended.
    tail += configuration("97C147061CF9000F007C117D", "Debug", "com.example.shop");
    tail += configuration("97C147071CF9000F007C117D", "Release", "com.example.shop");
    tail += configuration("249021D4217E4FDB00AE95B9", "Profile", "com.example.shop");
    tail += configuration("331C8088294A63A400263BE5", "Debug", "com.example.shop.RunnerTests");
    tail += configuration("331C8089294A63A400263BE5", "Release", "com.example.shop.RunnerTests");
    // Closes the objects dictionary and sets rootObject to the PBXProject entry's id.
    tail += "/* End XCBuildConfiguration section */\n\n/* Begin XCConfigurationList section */\n"
            "\t\t97C147051CF9000F007C117D /* Build configuration list for PBXNativeTarget \"Runner\" */ = {\n"
            "\t\t\tisa = XCConfigurationList;\n\t\t\tbuildConfigurations = (\n"
            "\t\t\t\t97C147061CF9000F007C117D /* Debug */,\n\t\t\t\t97C147071CF9000F007C117D /* Release */,\n"
            "\t\t\t\t249021D4217E4FDB00AE95B9 /* Profile */,\n\t\t\t);\n\t\t};\n"
            "\t\t331C8087294A63A400263BE5 /* Build configuration list for PBXNativeTarget \"RunnerTests\" */ = {\n"
            "\t\t\tisa = XCConfigurationList;\n\t\t\tbuildConfigurations = (\n"
            "\t\t\t\t331C8088294A63A400263BE5 /* Debug */,\n\t\t\t\t331C8089294A63A400263BE5 /* Release */,\n"
            "\t\t\t);\n\t\t};\n/* End XCConfigurationList section */\n"
            "\t};\n\trootObject = 97C146E61CF9000F007C117D /* Project object */;\n}\n";
    // Each formatted line stays well under 256 chars even with ten-digit counters; snprintf would
    // truncate rather than overrun if one were longer.
    char line[256];
    // Stops as soon as header, lines and tail together reach the size asked. For 20 * 1024 that is
    // the first moment the total is 20480 bytes or more.
    for (unsigned i = 0; pbxproj.size() + tail.size() < pbxprojBytes; ++i) {
        // %024X pads the counter to 24 uppercase hex digits, so each entry gets a distinct id of
        // the same width; i = 26 gives 22 zeros followed by "1A".
        std::snprintf(line, sizeof line,
                      "\t\t%024X /* Source%u.swift */ = {isa = PBXFileReference; lastKnownFileType = "
                      "sourcecode.swift; path = Source%u.swift; sourceTree = \"<group>\"; };\n",
                      i, i, i);
        pbxproj += line;
    }
    // Appended after the padding so that every reference line falls inside the PBXFileReference
    // section the header opened.
    pbxproj += tail;
    write(dir / "ios/Runner.xcodeproj/project.pbxproj", pbxproj);
}

// The desktop and web platforms beside the mobile ones, as a current template
// makes them; the macOS Xcode project about as large as a real one.
inline void addDesktopPlatforms(const fs::path& dir)
{
    write(dir / "macos/Runner/Configs/AppInfo.xcconfig",
          "// Identity of the app.\nPRODUCT_NAME = Shop\n\nPRODUCT_BUNDLE_IDENTIFIER = com.example.shop\n\n"
          "PRODUCT_COPYRIGHT = Copyright \xC2\xA9 2024 Example.\n");
    // An app target and a test target, each pointing at a configuration list by id; the app's
    // Release configuration is left open so the padding lands inside its buildSettings.
    std::string pbxproj =
        "// !$*UTF8*$!\n{\n\tobjects = {\n"
        "\t\t33CC10ED /* Shop.app */ = {isa = PBXFileReference; explicitFileType = wrapper.application; "
        "includeInIndex = 0; path = Shop.app; sourceTree = BUILT_PRODUCTS_DIR; };\n"
        "\t\t33CC10EC /* Runner */ = {isa = PBXNativeTarget; buildConfigurationList = 33CC10FB; name = Runner; "
        "productReference = 33CC10ED /* Shop.app */; productType = \"com.apple.product-type.application\"; };\n"
        "\t\t331C80D4 /* RunnerTests */ = {isa = PBXNativeTarget; buildConfigurationList = 331C80DE; name = "
        "RunnerTests; };\n"
        "\t\t331C80DB /* Release */ = {isa = XCBuildConfiguration; buildSettings = {\n"
        "\t\t\t\tPRODUCT_BUNDLE_IDENTIFIER = com.example.shop.RunnerTests;\n"
        "\t\t\t\tTEST_HOST = \"$(BUILT_PRODUCTS_DIR)/Shop.app/$(BUNDLE_EXECUTABLE_FOLDER_PATH)/Shop\";\n"
        "\t\t\t}; name = Release; };\n"
        "\t\t331C80DE = {isa = XCConfigurationList; buildConfigurations = ( 331C80DB ); };\n"
        "\t\t33CC10FB = {isa = XCConfigurationList; buildConfigurations = ( 33CC10FA ); };\n"
        "\t\t33CC10FA /* Release */ = {isa = XCBuildConfiguration; buildSettings = {\n";
    // Each pass adds two settings lines, about 50 bytes, until the text is at least 30 * 1024 =
    // 30720 bytes.
    while (pbxproj.size() < 30 * 1024)
        pbxproj += "\t\t\t\tCLANG_ENABLE_MODULES = YES;\n\t\t\t\tSWIFT_VERSION = 5.0;\n";
    // Closes, in order, the open buildSettings and configuration, the objects dictionary and the
    // root.
    write(dir / "macos/Runner.xcodeproj/project.pbxproj", pbxproj + "\t\t\t}; name = Release; };\n\t};\n}\n");
    write(dir / "web/manifest.json",
          "{\n    \"name\": \"Shop\",\n    \"short_name\": \"Shop\",\n    \"start_url\": \".\",\n    \"icons\": [\n"
          "        {\"src\": \"icons/Icon-192.png\", \"sizes\": \"192x192\", \"type\": \"image/png\"}\n    ]\n}\n");
    write(dir / "web/index.html",
          "<!DOCTYPE html>\n<html>\n<head>\n  <meta name=\"apple-mobile-web-app-title\" content=\"Shop\">\n"
          "  <title>Shop</title>\n  <link rel=\"manifest\" href=\"manifest.json\">\n</head>\n</html>\n");
    // CRLF line ends throughout, and "\\0" puts a backslash and a zero into the file, not a NUL
    // byte.
    write(dir / "windows/runner/Runner.rc",
          "#pragma code_page(65001)\r\n            VALUE \"FileDescription\", \"Shop\" \"\\0\"\r\n"
          "            VALUE \"InternalName\", \"shop\" \"\\0\"\r\n"
          "            VALUE \"ProductName\", \"Shop\" \"\\0\"\r\n"
          "            VALUE \"ProductVersion\", VERSION_AS_STRING \"\\0\"\r\n");
    write(dir / "windows/runner/main.cpp", "int APIENTRY wWinMain() {\n  if (!window.Create(L\"Shop\", origin, size)) "
                                           "{\n    return EXIT_FAILURE;\n  }\n}\n");
    write(dir / "linux/CMakeLists.txt", "set(BINARY_NAME \"shop\")\nset(APPLICATION_ID \"com.example.shop\")\n");
    write(dir / "linux/runner/my_application.cc", "    gtk_header_bar_set_title(header_bar, \"Shop\");\n  } else {\n   "
                                                  " gtk_window_set_title(window, \"Shop\");\n");
}

}  // namespace lockstep::bench

// Prints how long opening a project takes, and opening, editing and saving
// one whose project.pbxproj is 5 MB. Medians over several runs.
#include "fs/access/text_file.h"
#include "projects/project.h"
#include "projects/project_edit.h"
#include "projects/save.h"

#include <QCoreApplication>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using namespace lockstep;

namespace {

void write(const fs::path& file, const std::string& text)
{
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

// A project as a template makes it; `pbxprojBytes` pads the Xcode project
// with build settings until it reaches that size.
void makeProject(const fs::path& dir, size_t pbxprojBytes)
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

double medianMs(int runs, const std::function<void()>& work)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        const auto start = std::chrono::steady_clock::now();
        work();
        times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    std::string pattern = (fs::temp_directory_path() / "lockstep-bench-XXXXXX").string();
    const fs::path root = ::mkdtemp(pattern.data());
    const fs::path typical = root / "typical";
    const fs::path large = root / "large";
    makeProject(typical, 20 * 1024);
    makeProject(large, 5 * 1024 * 1024);

    const double open = medianMs(51, [&] { ValidProject::_fromDir(typical.string()); });
    std::printf("open a typical project:                  %8.3f ms (median of 51)\n", open);

    const double openLarge = medianMs(21, [&] { ValidProject::_fromDir(large.string()); });
    std::printf("open, 5 MB project.pbxproj:              %8.3f ms (median of 21)\n", openLarge);

    int round = 0;
    const double save = medianMs(21, [&] {
        auto project = ValidProject::_fromDir(large.string());
        // Alternate, so that every save has something to write.
        const std::string id = (++round % 2) ? "com.example.store" : "com.example.shop";
        project = applyEdit(*project, ApplicationIdEdit{id, EditTarget::both});
        project = applyEdit(*project, PubspecEdit{.versionNumber = std::to_string(round)});
        saveProject(*project);
    });
    std::printf("open, edit and save, 5 MB project.pbxproj: %6.3f ms (median of 21)\n", save);

    auto project = ValidProject::_fromDir(large.string());
    const int keystrokes = 1000;
    const double edits = medianMs(1, [&] {
        for (int i = 0; i < keystrokes; ++i) {
            project = applyEdit(*project, ApplicationIdEdit{"com.example.s" + std::to_string(i), EditTarget::both});
            (void)project->problems();
        }
    });
    std::printf("edit and check one keystroke, 5 MB:      %8.4f ms (mean of %d)\n", edits / keystrokes, keystrokes);

    fs::remove_all(root);
    return 0;
}

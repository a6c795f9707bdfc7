// Prints how long applying an identity file takes: a brand's file (name, id,
// version, languages, a listing, flavours) applied to a six-platform project
// and saved, from opening the project to the last file written; then the
// same with the brand's icon, beside `set --icon` of that image (open, the
// image decoded as the command line checks it, the icon edit, the save). Two brands take turns, so that every save
// writes. Medians over several runs.
#include "fs/icons/icon_source_check.h"
#include "fs/icons/image.h"
#include "large_pages.h"
#include "projects/identity/identity_reader.h"
#include "projects/identity/identity_writer.h"
#include "projects/identity/project_identity.h"
#include "projects/project_edit.h"
#include "projects/save.h"
#include "sample_project.h"

#include <QCoreApplication>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using namespace lockstep;
using lockstep::bench::write;

namespace {

double medianMs(int runs, const std::function<void(int)>& work)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        const auto start = std::chrono::steady_clock::now();
        work(i);
        times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

std::string replacedAll(std::string text, const std::string& from, const std::string& to)
{
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// The sample project's Android and iOS with names in four languages, two
// store listings and two flavours with names and suffixes of their own.
void addTranslationsAndFlavours(const fs::path& dir)
{
    write(dir / "android/app/build.gradle.kts",
          "android {\n    namespace = \"com.example.shop\"\n    defaultConfig {\n        applicationId = "
          "\"com.example.shop\"\n        versionCode = flutter.versionCode\n        versionName = "
          "flutter.versionName\n    }\n    flavorDimensions += \"stage\"\n    productFlavors {\n"
          "        create(\"dev\") {\n            dimension = \"stage\"\n            applicationIdSuffix = \".dev\"\n"
          "            versionNameSuffix = \"-dev\"\n            resValue(\"string\", \"app_name\", \"Shop Dev\")\n"
          "        }\n        create(\"prod\") {\n            dimension = \"stage\"\n"
          "            resValue(\"string\", \"app_name\", \"Shop\")\n        }\n    }\n}\n");
    write(dir / "android/app/src/main/AndroidManifest.xml",
          "<manifest xmlns:android=\"http://schemas.android.com/apk/res/android\">\n    <application\n        "
          "android:label=\"@string/app_name\"\n        android:icon=\"@mipmap/ic_launcher\">\n    </application>\n"
          "</manifest>\n");
    for (const char* folder : {"values", "values-de", "values-fr", "values-es", "values-it"})
        write(dir / "android/app/src/main/res" / folder / "strings.xml",
              "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<resources>\n    <string name=\"app_name\">Shop</string>\n"
              "</resources>\n");
    for (const char* locale : {"de", "fr", "es", "it"})
        write(dir / "ios/Runner" / (std::string(locale) + ".lproj") / "InfoPlist.strings",
              "\"CFBundleDisplayName\" = \"Shop\";\n");
    for (const char* locale : {"en-US", "de-DE"})
        write(dir / "fastlane/metadata/android" / locale / "title.txt", "Shop\n");
    // Where a template keeps the iOS icons, for the icon runs.
    fs::create_directories(dir / "ios/Runner/Assets.xcassets/AppIcon.appiconset");
}

std::string png(uint8_t red)
{
    std::vector<uint8_t> samples;
    for (int i = 0; i < 1024 * 1024; ++i)
        samples.insert(samples.end(), {red, 120, static_cast<uint8_t>(i % 251)});
    return Image(1024, 1024, 3, std::move(samples)).encodePng();
}

void applyAndSave(const fs::path& project, const std::string& file)
{
    std::shared_ptr<const ValidProject> opened = ValidProject::fromDir(project.string());
    const IdentityDocument document = readIdentityFile(file);
    for (const ProjectEdit& edit : identityEdits(*opened, document).edits)
        opened = applyEdit(*opened, edit);
    if (!opened->problems().empty())
        std::abort();
    saveProject(*opened);
}

}  // namespace

int main(int argc, char** argv)
{
    lockstep::keepMemoryForReuse();
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    QCoreApplication app(argc, argv);
    std::string pattern = (fs::temp_directory_path() / "lockstep-bench-XXXXXX").string();
    const fs::path root = ::mkdtemp(pattern.data());
    const fs::path six = root / "six";
    lockstep::bench::makeProject(six, 20 * 1024);
    lockstep::bench::addDesktopPlatforms(six);
    addTranslationsAndFlavours(six);

    // Brand A is the project as it stands; brand B renames it, moves it to
    // another id and version, and names it otherwise in one language.
    const std::string a = identityYaml(identityOf(*ValidProject::fromDir(six.string()), root / "brands/a"));
    std::string b = replacedAll(replacedAll(a, "Shop", "Mart"), "com.example.shop", "com.example.mart");
    b = replacedAll(replacedAll(b, "version: 1.2.3", "version: 2.0.0"), "fr: Mart", "fr: Le Marché");
    write(root / "brands/a/identity.yaml", a);
    write(root / "brands/b/identity.yaml", b);
    const std::vector<std::string> files = {(root / "brands/a/identity.yaml").string(),
                                            (root / "brands/b/identity.yaml").string()};
    const size_t editCount =
        identityEdits(*ValidProject::fromDir(six.string()), readIdentityFile(files[1])).edits.size();
    std::printf("brand file: %zu lines, %zu edits to change brands\n",
                static_cast<size_t>(std::count(b.begin(), b.end(), '\n')), editCount);

    const double apply = medianMs(21, [&](int i) { applyAndSave(six, files[(i + 1) % 2]); });
    std::printf("apply a brand file, no icon (open, edits, save): %8.3f ms (median of 21)\n", apply);

    std::shared_ptr<const ValidProject> opened = ValidProject::fromDir(six.string());
    const IdentityDocument other = readIdentityFile(files[0]);
    const double edits = medianMs(51, [&](int) {
        std::shared_ptr<const ValidProject> project = opened;
        for (const ProjectEdit& edit : identityEdits(*opened, other).edits)
            project = applyEdit(*project, edit);
    });
    std::printf("  of which the edits made and applied:           %8.3f ms (median of 51)\n", edits);

    // The icon: each brand's own image, made into every icon.
    write(root / "brands/a/icon.png", png(30));
    write(root / "brands/b/icon.png", png(220));
    const std::vector<std::string> iconFiles = {(root / "brands/a/icon-only.yaml").string(),
                                                (root / "brands/b/icon-only.yaml").string()};
    write(iconFiles[0], "format: 1\nicon:\n  source: icon.png\n");
    write(iconFiles[1], "format: 1\nicon:\n  source: icon.png\n");
    const double setIcon = medianMs(11, [&](int i) {
        std::shared_ptr<const ValidProject> project = ValidProject::fromDir(six.string());
        const fs::path image = root / (i % 2 ? "brands/a" : "brands/b") / "icon.png";
        // The command line decodes the image first, as apply does.
        (void)checkIconSource(image);
        project = applyEdit(*project, AppIconEdit{image.string()});
        saveProject(*project);
    });
    std::printf("set --icon (open, check, edit, save):            %8.3f ms (median of 11)\n", setIcon);
    const double applyIcon = medianMs(11, [&](int i) { applyAndSave(six, iconFiles[i % 2]); });
    std::printf("apply a file of an icon (open, edits, save):     %8.3f ms (median of 11)\n", applyIcon);

    write(root / "brands/a/identity.yaml", a + "icon:\n  source: icon.png\n");
    write(root / "brands/b/identity.yaml", b + "icon:\n  source: icon.png\n");
    const double applyAll = medianMs(11, [&](int i) { applyAndSave(six, files[i % 2]); });
    std::printf("apply a brand file with its icon:                %8.3f ms (median of 11)\n", applyAll);

    fs::remove_all(root);
    return 0;
}

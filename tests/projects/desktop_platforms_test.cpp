// Projects with desktop and web platforms: every platform opens, shows its
// name and id, and a save writes them with the lines that repeat them.
#include "../support/temp_project.h"
#include "project_test_support.h"
#include "projects/change_review.h"
#include "projects/platforms/macos_platform.h"
#include "projects/platforms/web_platform.h"
#include "projects/platforms/windows_platform.h"
#include "projects/project_edit.h"
#include "projects/save.h"
#include "projects/shown_values.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace lockstep;
using namespace lockstep::testing;

namespace {

std::string reasonOf(const ProjectPtr& project)
{
    const auto* invalid = dynamic_cast<const InvalidProject*>(project.get());
    return invalid ? invalid->reason() : "(valid)";
}

// `text` with each `from` replaced by its `to`, everywhere.
std::string replacedEverywhere(std::string text, const std::vector<std::pair<std::string, std::string>>& changes)
{
    for (const auto& [from, to] : changes) {
        size_t at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        for (; at != std::string::npos; at = text.find(from, at + to.size()))
            text.replace(at, from.size(), to);
    }
    return text;
}

const std::vector<std::string> desktopFiles = {
    "macos/Runner/Configs/AppInfo.xcconfig",
    "macos/Runner.xcodeproj/project.pbxproj",
    "web/manifest.json",
    "web/index.html",
    "windows/runner/Runner.rc",
    "windows/runner/main.cpp",
    "linux/CMakeLists.txt",
    "linux/runner/my_application.cc",
};

}  // namespace

TEST(DesktopPlatforms, SixPlatformsOpenInTheirOrderAndShowTheirValues)
{
    TempProject six("sixplatforms");
    const auto project = open(six);
    EXPECT_EQ(project->supportedPlatforms(),
              (std::vector{SupportedPlatform::android, SupportedPlatform::ios, SupportedPlatform::macos,
                           SupportedPlatform::web, SupportedPlatform::windows, SupportedPlatform::linuxDesktop}));
    const ShownValues v = shownValues(*project);
    EXPECT_EQ(v.appName.of(SupportedPlatform::macos), "Shop");
    EXPECT_EQ(v.appName.of(SupportedPlatform::web), "Shop");
    EXPECT_EQ(v.appName.of(SupportedPlatform::windows), "Shop");
    EXPECT_EQ(v.appName.of(SupportedPlatform::linuxDesktop), "Shop");
    // The Runner target's Release id overrides the build settings file's.
    EXPECT_EQ(v.applicationId.of(SupportedPlatform::macos), "com.example.shop");
    EXPECT_EQ(v.applicationId.of(SupportedPlatform::web), std::nullopt);
    EXPECT_EQ(v.applicationId.of(SupportedPlatform::windows), std::nullopt);
    EXPECT_EQ(v.applicationId.of(SupportedPlatform::linuxDesktop), "com.example.shop");
    EXPECT_EQ(v.visibleVersion.of(SupportedPlatform::windows), "1.0.0");
    EXPECT_FALSE(project->hasEdits());
}

TEST(DesktopPlatforms, ANameAndAnIdSavedOnEveryPlatformWithTheLinesThatRepeatThem)
{
    TempProject six("sixplatforms");
    std::map<std::string, std::string> before;
    for (const std::string& file : desktopFiles)
        before[file] = six.read(file);

    auto project = open(six);
    project = applyEdit(*project, AppNameEdit{"Caf\xC3\xA9 \"Noir\" & Co", everyPlatform});
    project = applyEdit(*project, ApplicationIdEdit{"org.example.cafe", everyPlatform});
    // The bundle the Xcode project names cannot hold a quote.
    const std::vector<ValueProblem> refused = project->problems();
    ASSERT_FALSE(refused.empty());
    EXPECT_TRUE(std::all_of(refused.begin(), refused.end(),
                            [](const ValueProblem& p) { return p.source == SettingSource::macos; }));
    project = applyEdit(*project, AppNameEdit{"Caf\xC3\xA9 Noir & Co", SupportedPlatform::macos});
    ASSERT_TRUE(project->problems().empty());
    const auto saved = saveProject(*project);
    ASSERT_TRUE(saved);

    // Every byte but the values, each in its file's own escaping; binary
    // names, a longer web title and the window class stay.
    EXPECT_EQ(six.read("macos/Runner/Configs/AppInfo.xcconfig"),
              replacedEverywhere(before["macos/Runner/Configs/AppInfo.xcconfig"],
                       {{"= Shop\n", "= Caf\xC3\xA9 Noir & Co\n"}, {"com.example.shop.macos", "org.example.cafe"}}));
    EXPECT_EQ(six.read("macos/Runner.xcodeproj/project.pbxproj"),
              replacedEverywhere(before["macos/Runner.xcodeproj/project.pbxproj"],
                       {{"path = Shop.app;", "path = \"Caf\xC3\xA9 Noir & Co.app\";"},
                        {"/* Shop.app */", "/* Caf\xC3\xA9 Noir & Co.app */"},
                        {"/Shop.app/$(BUNDLE_EXECUTABLE_FOLDER_PATH)/Shop\"",
                         "/Caf\xC3\xA9 Noir & Co.app/$(BUNDLE_EXECUTABLE_FOLDER_PATH)/Caf\xC3\xA9 Noir & Co\""},
                        {"com.example.shop", "org.example.cafe"}}));
    EXPECT_EQ(six.read("web/manifest.json"),
              replacedEverywhere(before["web/manifest.json"], {{"\"Shop\"", "\"Caf\xC3\xA9 \\\"Noir\\\" & Co\""}}));
    EXPECT_EQ(six.read("web/index.html"),
              replacedEverywhere(before["web/index.html"],
                       {{"content=\"Shop\"", "content=\"Caf\xC3\xA9 &quot;Noir&quot; &amp; Co\""}}));
    EXPECT_EQ(six.read("windows/runner/Runner.rc"),
              replacedEverywhere(before["windows/runner/Runner.rc"], {{"\"Shop\"", "\"Caf\xC3\xA9 \"\"Noir\"\" & Co\""}}));
    EXPECT_EQ(six.read("windows/runner/main.cpp"),
              replacedEverywhere(before["windows/runner/main.cpp"], {{"L\"Shop\"", "L\"Caf\xC3\xA9 \\\"Noir\\\" & Co\""}}));
    EXPECT_EQ(six.read("linux/CMakeLists.txt"),
              replacedEverywhere(before["linux/CMakeLists.txt"], {{"\"com.example.shop\"", "\"org.example.cafe\""}}));
    EXPECT_EQ(six.read("linux/runner/my_application.cc"),
              replacedEverywhere(before["linux/runner/my_application.cc"], {{"\"Shop\"", "\"Caf\xC3\xA9 \\\"Noir\\\" & Co\""}}));

    // Read back: every platform shows what was saved.
    const ShownValues v = shownValues(*saved);
    for (const SupportedPlatform platform : saved->supportedPlatforms()) {
        if (platform != SupportedPlatform::macos) {
            EXPECT_EQ(v.appName.of(platform), "Caf\xC3\xA9 \"Noir\" & Co") << platformName(platform);
        }
    }
    EXPECT_EQ(v.appName.of(SupportedPlatform::macos), "Caf\xC3\xA9 Noir & Co");
    EXPECT_EQ(v.applicationId.of(SupportedPlatform::macos), "org.example.cafe");
    EXPECT_EQ(v.applicationId.of(SupportedPlatform::linuxDesktop), "org.example.cafe");
}

TEST(DesktopPlatforms, ADesktopOnlyProjectOpensAndLeavesAnotherKindOfWebFolderAlone)
{
    TempProject desktop("desktoponly");
    const auto project = open(desktop);
    EXPECT_EQ(project->supportedPlatforms(),
              (std::vector{SupportedPlatform::macos, SupportedPlatform::windows, SupportedPlatform::linuxDesktop}));
    const ShownValues v = shownValues(*project);
    EXPECT_EQ(v.appName.of(SupportedPlatform::macos), "Ledger Pro");
    EXPECT_EQ(v.appName.of(SupportedPlatform::web), std::nullopt);
    EXPECT_EQ(v.appName.of(SupportedPlatform::linuxDesktop), "Ledger Pro");  // the older place of the window's source
    EXPECT_EQ(v.applicationId.of(SupportedPlatform::macos), "org.example.ledger");
    EXPECT_EQ(v.visibleVersion.of(SupportedPlatform::windows), std::nullopt);

    // The app target sets no id of its own: the tests' id follows the build
    // settings file's, and the review names the project file with it.
    const ChangeReview review =
        reviewChanges(*applyEdit(*project, ApplicationIdEdit{"org.example.books", SupportedPlatform::macos}));
    std::vector<std::string> reviewed;
    for (const ChangeReview::FileChange& change : review.files)
        reviewed.push_back(change.file);
    EXPECT_EQ(reviewed, (std::vector<std::string>{"macos/Runner/Configs/AppInfo.xcconfig",
                                                  "macos/Runner.xcodeproj/project.pbxproj"}));
    EXPECT_NE(review.files.back().diff.find("+\t\t\t\tPRODUCT_BUNDLE_IDENTIFIER = org.example.books.RunnerTests;"),
              std::string::npos);

    const std::string docs = desktop.read("web/index.html");
    const std::string description = desktop.read("windows/runner/Runner.rc");
    auto edited = applyEdit(*project, AppNameEdit{"Ledger", everyPlatform});
    edited = applyEdit(*edited, ApplicationIdEdit{"org.example.books", SupportedPlatform::macos});
    ASSERT_TRUE(saveProject(*edited));
    EXPECT_EQ(desktop.read("web/index.html"), docs);
    // A file description of its own stays; the product name follows.
    EXPECT_NE(desktop.read("windows/runner/Runner.rc").find("\"Ledger Pro for Windows\""), std::string::npos);
    EXPECT_NE(desktop.read("windows/runner/main.cpp").find("CreateAndShow(L\"Ledger\""), std::string::npos);
    EXPECT_NE(desktop.read("macos/Runner.xcodeproj/project.pbxproj").find("path = Ledger.app;"), std::string::npos);
    EXPECT_NE(desktop.read("macos/Runner.xcodeproj/project.pbxproj").find("org.example.books.RunnerTests;"),
              std::string::npos);
    EXPECT_EQ(shownValues(*open(desktop)).applicationId.of(SupportedPlatform::macos), "org.example.books");
    EXPECT_EQ(desktop.read("linux/CMakeLists.txt"),
              "set(BINARY_NAME \"ledger\")\nset(APPLICATION_ID \"org.example.ledger\")\n");
}

TEST(DesktopPlatforms, APlatformThatCannotBeReadIsSetAsideWithItsReason)
{
    TempProject six("sixplatforms");
    six.remove("windows/runner/Runner.rc");
    six.write("linux/runner/my_application.cc", "int main() {}\n");
    const auto project = open(six);
    EXPECT_FALSE(project->supports(SupportedPlatform::windows));
    EXPECT_TRUE(project->supports(SupportedPlatform::macos));
    ASSERT_EQ(project->unreadablePlatforms().size(), 2u);
    EXPECT_EQ(project->unreadablePlatforms()[0].platform, SupportedPlatform::windows);
    EXPECT_EQ(project->unreadablePlatforms()[0].reason,
              "cannot read windows/runner/Runner.rc: No such file or directory");
    EXPECT_EQ(project->unreadablePlatforms()[1].reason,
              "linux/runner/my_application.cc: gtk_header_bar_set_title or gtk_window_set_title not found");

    // With no platform left to read, the folder does not open, and says why.
    TempProject lone;
    lone.write("pubspec.yaml", "name: lone\nversion: 1.0.0+1\n");
    lone.write("linux/CMakeLists.txt", "project(runner)\n");
    EXPECT_EQ(reasonOf(projectFromDir(lone.path())), "linux/CMakeLists.txt: APPLICATION_ID not found");
}

TEST(DesktopPlatforms, AValueForEveryPlatformIsRefusedWhileOneCannotBeRead)
{
    TempProject six("sixplatforms");
    six.remove("windows/runner/Runner.rc");
    six.remove("linux/runner/my_application.cc");
    const std::string windows = "windows not read (cannot read windows/runner/Runner.rc: No such file or directory)";
    const std::string linux = "linux not read (cannot read linux/runner/my_application.cc: No such file or directory)";
    struct Case {
        const char* what;
        std::vector<ProjectEdit> edits;
        std::string error;  // empty: the save goes ahead
    } cases[] = {
        {"a name for every platform",
         {AppNameEdit{"Till"}},
         windows + ": the new name would not reach it. Mend the file, or set the name of the other platforms one by "
                   "one."},
        // Windows has no id: the refusal names the platform that has one.
        {"an id for every platform",
         {ApplicationIdEdit{"com.example.till"}},
         linux + ": the new application id would not reach it. Mend the file, or set the application id of the "
                 "other platforms one by one."},
        {"an icon",
         {AppIconEdit{"/nowhere/icon.png"}},
         windows + ": the new icon would not reach it. Mend the file first."},
        {"a name for one platform that was read", {AppNameEdit{"Till", SupportedPlatform::android}}, ""},
        // The user typed a name for all, then put the one read back.
        {"a name for every platform, changed back",
         {AppNameEdit{"Till"}, AppNameEdit{"Shop"}, PubspecEdit{.versionNumber = "5"}},
         ""},
    };
    const auto project = open(six);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::shared_ptr<const ValidProject> edited = project;
        for (const ProjectEdit& edit : c.edits)
            edited = applyEdit(*edited, edit);
        std::string error;
        try {
            planSave(*edited);
        } catch (const std::exception& e) {
            error = e.what();
        }
        EXPECT_EQ(error, c.error);
    }
}

TEST(DesktopPlatforms, EachIconIsTheFileThePlatformsOwnFilesName)
{
    const std::string set = "macos/Runner/Assets.xcassets/AppIcon.appiconset/";
    const std::string contents =
        R"({"images":[{"size":"16x16","idiom":"mac","filename":"app_icon_16.png","scale":"1x"},)"
        R"({"size":"512x512","idiom":"mac","filename":"gone.png","scale":"2x"},)"
        R"({"size":"128x128","idiom":"mac","filename":"mid.png","scale":"2x"}]})";
    const std::string manifest =
        R"({"icons": [{"src": "icons/Icon-192.png", "sizes": "192x192"},)"
        R"( {"src": "icons/Icon-512.png", "sizes": "512x512"},)"
        R"( {"src": "icons/Icon-maskable-512.png", "sizes": "512x512", "purpose": "maskable"}]})";
    struct Case {
        const char* name;
        SupportedPlatform platform;
        std::vector<std::pair<std::string, std::string>> files;
        std::optional<std::string> path;
        bool exists;
    };
    const std::vector<Case> cases = {
        {"macOS: the largest listed image that is there",
         SupportedPlatform::macos,
         {{set + "Contents.json", contents}, {set + "app_icon_16.png", "png"}, {set + "mid.png", "png"}},
         set + "mid.png",
         true},
        {"macOS: no set, the template's name expected", SupportedPlatform::macos, {}, set + "app_icon_1024.png", false},
        {"web: a plain icon before a larger maskable one",
         SupportedPlatform::web,
         {{"web/manifest.json", manifest},
          {"web/icons/Icon-192.png", "png"},
          {"web/icons/Icon-maskable-512.png", "png"},
          {"web/favicon.png", "png"}},
         "web/icons/Icon-192.png",
         true},
        {"web: the favicon when no listed icon is there",
         SupportedPlatform::web,
         {{"web/manifest.json", manifest}, {"web/favicon.png", "png"}},
         "web/favicon.png",
         true},
        {"web: nothing there, the largest listed expected",
         SupportedPlatform::web,
         {{"web/manifest.json", manifest}},
         "web/icons/Icon-512.png",
         false},
        {"windows: the .ico the resource script names",
         SupportedPlatform::windows,
         {{"windows/runner/Runner.rc", "IDI_APP_ICON ICON \"res\\\\shop.ico\"\r\n"},
          {"windows/runner/res/shop.ico", "ico"}},
         "windows/runner/res/shop.ico",
         true},
        {"windows: no script, the template's name expected",
         SupportedPlatform::windows,
         {},
         "windows/runner/resources/app_icon.ico",
         false},
        {"linux: no icon", SupportedPlatform::linuxDesktop, {{"linux/icon.png", "png"}}, std::nullopt, false},
    };
    for (const Case& c : cases) {
        TempProject project;
        for (const auto& [path, bytes] : c.files)
            project.write(path, bytes);
        std::optional<DesktopIconFile> icon;
        if (c.platform == SupportedPlatform::macos)
            icon = macosIconFile(project.path());
        else if (c.platform == SupportedPlatform::web)
            icon = webIconFile(project.path());
        else if (c.platform == SupportedPlatform::windows)
            icon = windowsIconFile(project.path());
        EXPECT_EQ(icon ? std::optional(icon->path) : std::nullopt, c.path) << c.name;
        EXPECT_EQ(icon && icon->exists, c.exists) << c.name;
    }
}

namespace {

// The macOS property list of the desktop-only project, with a display name.
std::string macosPlist(const std::string& displayName)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n"
           "\t<key>CFBundleName</key>\n\t<string>$(PRODUCT_NAME)</string>\n"
           "\t<key>CFBundleDisplayName</key>\n\t<string>" +
           displayName + "</string>\n</dict>\n</plist>\n";
}

}  // namespace

TEST(DesktopPlatforms, AMacosDisplayNameOfItsOwnIsTheNameShownAndPRODUCT_NAMEFollowsOnlyWhereItHeldIt)
{
    // PRODUCT_NAME is "Ledger Pro"; each project's list is given a display
    // name, then every macOS name becomes "Books & Co".
    const struct {
        const char* name;
        std::string written;  // the display name as the list holds it
        std::string shown;
        std::string key;
        std::string saved;  // the display name as the save leaves it
        bool productFollows;
    } cases[] = {
        {"the same name as PRODUCT_NAME", "Ledger Pro", "Ledger Pro", "CFBundleDisplayName", "Books &amp; Co", true},
        {"a name of its own", "Ledger &amp; Co", "Ledger & Co", "CFBundleDisplayName", "Books &amp; Co", false},
        {"a reference to PRODUCT_NAME", "$(PRODUCT_NAME)", "Ledger Pro", "PRODUCT_NAME", "$(PRODUCT_NAME)", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempProject desktop("desktoponly");
        desktop.write("macos/Runner/Info.plist", macosPlist(c.written));
        const std::string appInfo = desktop.read("macos/Runner/Configs/AppInfo.xcconfig");
        const std::string pbxproj = desktop.read("macos/Runner.xcodeproj/project.pbxproj");
        const auto project = open(desktop);
        EXPECT_EQ(shownValues(*project).appName.of(SupportedPlatform::macos), c.shown);
        EXPECT_EQ(shownValues(*project).appName.find(SupportedPlatform::macos)->key, c.key);

        const auto saved = saveProject(*applyEdit(*project, AppNameEdit{"Books & Co", SupportedPlatform::macos}));
        ASSERT_TRUE(saved);
        EXPECT_EQ(shownValues(*saved).appName.of(SupportedPlatform::macos), "Books & Co");
        EXPECT_EQ(desktop.read("macos/Runner/Info.plist"), macosPlist(c.saved));
        if (c.productFollows) {
            EXPECT_EQ(desktop.read("macos/Runner/Configs/AppInfo.xcconfig"),
                      replacedEverywhere(appInfo, {{"= Ledger Pro\n", "= Books & Co\n"}}));
            EXPECT_NE(desktop.read("macos/Runner.xcodeproj/project.pbxproj").find("path = \"Books & Co.app\";"),
                      std::string::npos);
        } else {
            EXPECT_EQ(desktop.read("macos/Runner/Configs/AppInfo.xcconfig"), appInfo);
            EXPECT_EQ(desktop.read("macos/Runner.xcodeproj/project.pbxproj"), pbxproj);
        }
        EXPECT_EQ(shownValues(*open(desktop)).appName.of(SupportedPlatform::macos), "Books & Co");
    }

    // A list that is there but cannot be read may hold the name shown: macOS
    // is set aside with the reason, the other platforms open.
    TempProject desktop("desktoponly");
    std::filesystem::create_directories(desktop.path("macos/Runner/Info.plist"));
    const auto project = open(desktop);
    EXPECT_FALSE(project->supports(SupportedPlatform::macos));
    EXPECT_TRUE(project->supports(SupportedPlatform::windows));
    ASSERT_EQ(project->unreadablePlatforms().size(), 1u);
    EXPECT_EQ(project->unreadablePlatforms()[0].reason, "cannot read macos/Runner/Info.plist: Is a directory");
}

TEST(DesktopPlatforms, AnIconForALinuxOnlyProjectIsRefusedNotReportedAsMade)
{
    TempProject six("sixplatforms");
    for (const char* folder : {"android", "ios", "macos", "web", "windows"})
        six.remove(folder);
    const auto project = applyEdit(*open(six), AppIconEdit{"/nowhere/icon.png"});
    try {
        planSave(*project);
        ADD_FAILURE() << "planned";
    } catch (const std::exception& error) {
        EXPECT_STREQ(error.what(), "the new icon would reach no platform: a Linux app keeps no icon in the project");
    }
}

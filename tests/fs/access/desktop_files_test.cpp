/*
 * Tests the records for macOS, web, Windows and Linux settings files. For each file, the record
 * reads the values it shows, writes new ones with the escaping that file needs, and leaves every
 * other byte as it stood. A table of cases goes through `DescribedFile::read`, `value`, `edit`,
 * `updatedContent`, `problems` and `readBackProblems`, then reads the saved text again. Further
 * tests check values refused with a message, a required setting that is missing, and the macOS
 * Xcode project's bundle ids that keep their suffixes while following a new id. The last group
 * covers the macOS property list's own display name and versions, written in place or left alone
 * when they are references.
 */
#include "error.h"
#include "fs/access/line_settings_file.h"
#include "fs/access/linux_files.h"
#include "fs/access/macos_app_info.h"
#include "fs/access/macos_info_plist.h"
#include "fs/access/macos_xcode_project.h"
#include "fs/access/not_found_error.h"
#include "fs/access/web_files.h"
#include "fs/access/windows_files.h"

#include <gtest/gtest.h>

using namespace lockstep;

namespace {

// Wraps the text in shared storage and reads it with the given file description.
std::shared_ptr<const DescribedFile> read(const FileDescription& description, std::string text)
{
    return DescribedFile::read(description, std::make_shared<const std::string>(std::move(text)));
}

// One file, the values it shows, one edit, and the text a save writes.
struct Case {
    // Used in `SCOPED_TRACE` to name a failing case.
    const char* name;
    // A function rather than a reference, so each case fetches its description when it runs.
    const FileDescription& (*description)();
    std::string text;
    std::vector<std::string> shown;  // "<missing>" for an optional setting the file lacks
    // One entry per value, in the same order as `shown`. `std::nullopt` leaves that value as it
    // is, as the web manifest's "short_name" case shows.
    std::vector<std::optional<std::string>> edit;
    // The full text expected after the edit.
    std::string updated;
};

// Gives the table a plain function that returns the Linux application description.
const FileDescription& linuxCurrent()
{
    return LinuxApplication::description();
}

std::vector<Case> cases()
{
    // Worked escapes: in the xcconfig, "My /$()/ App" shows as "My // App" because `$()` reads as
    // empty. The web manifest unescapes `\"`, and index.html writes `&amp;`, `&quot;`, `&lt;` and
    // `&gt;`. The runner.rc file doubles quotes and keeps CRLF. In main.cpp only literals exactly
    // equal to "my_app" outside comments change, so "my_app (debug)" and the window class name
    // stay. GTK and CMake take C-style escapes. An index.html without either title keeps its text
    // when edited.
    return {
        {"xcconfigKeepsCommentAndCopyright",
         &MacosAppInfo::description,
         "// Application-level settings\n"
         "PRODUCT_NAME = My /$()/ App  // shown in the menu bar\n"
         "PRODUCT_BUNDLE_IDENTIFIER = com.example.myApp\n"
         "PRODUCT_COPYRIGHT = Copyright \xC2\xA9 2024 Example Ltd.\n",
         {"My // App", "com.example.myApp"},
         {"Caf\xC3\xA9 Noir", "com.example.cafe"},
         "// Application-level settings\n"
         "PRODUCT_NAME = Caf\xC3\xA9 Noir  // shown in the menu bar\n"
         "PRODUCT_BUNDLE_IDENTIFIER = com.example.cafe\n"
         "PRODUCT_COPYRIGHT = Copyright \xC2\xA9 2024 Example Ltd.\n"},
        {"manifestShortNameFollowsOnlyWhenEdited",
         &WebManifest::description,
         "{\n  \"name\": \"Shop \\\"Deluxe\\\"\",\n  \"short_name\": \"Shop\",\n  \"start_url\": \".\"\n}\n",
         {"Shop \"Deluxe\"", "Shop"},
         {"Tom \\ Jerry", std::nullopt},
         "{\n  \"name\": \"Tom \\\\ Jerry\",\n  \"short_name\": \"Shop\",\n  \"start_url\": \".\"\n}\n"},
        {"indexHtmlTitleAndHomeScreenTitle",
         &WebIndexHtml::description,
         "<head>\n  <meta name=\"apple-mobile-web-app-title\" content=\"my_app\">\n  <title>my_app</title>\n</head>\n",
         {"my_app", "my_app"},
         {"A & B", "\"A\" <B>"},
         "<head>\n  <meta name=\"apple-mobile-web-app-title\" content=\"&quot;A&quot; &lt;B&gt;\">\n"
         "  <title>A &amp; B</title>\n</head>\n"},
        {"indexHtmlWithoutEither",
         &WebIndexHtml::description,
         "<head><title>\n</title></head>\n",
         {"<missing>", "<missing>"},
         {"X", "Y"},
         "<head><title>\n</title></head>\n"},
        {"runnerRcDoublesQuotesAndKeepsCrlf",
         &WindowsRunnerRc::description,
         "            VALUE \"CompanyName\", \"com.example\" \"\\0\"\r\n"
         "            VALUE \"FileDescription\", \"my_app\" \"\\0\"\r\n"
         "            VALUE \"InternalName\", \"my_app\" \"\\0\"\r\n"
         "            VALUE \"ProductName\", \"The \"\"App\"\"\" \"\\0\"\r\n",
         {"The \"App\"", "my_app"},
         {"Say \"hi\"", "C:\\Apps"},
         "            VALUE \"CompanyName\", \"com.example\" \"\\0\"\r\n"
         "            VALUE \"FileDescription\", \"C:\\\\Apps\" \"\\0\"\r\n"
         "            VALUE \"InternalName\", \"my_app\" \"\\0\"\r\n"
         "            VALUE \"ProductName\", \"Say \"\"hi\"\"\" \"\\0\"\r\n"},
        {"mainCppEveryLiteralOfTheTitle",
         &WindowsMainCpp::description,
         "  // window.Create(L\"my_app\", origin, size) was the first call; a comment keeps its words\n"
         "  HWND other = ::FindWindow(L\"FLUTTER_RUNNER_WIN32_WINDOW\", L\"my_app\");\n"
         "  if (!window.Create(L\"my_app\", origin, size)) {\n"
         "  const wchar_t* kOther = L\"my_app (debug)\"; const wchar_t* kSame = L\"my_app\";\n",
         {"my_app"},
         {"Caf\xC3\xA9 \"Noir\""},
         "  // window.Create(L\"my_app\", origin, size) was the first call; a comment keeps its words\n"
         "  HWND other = ::FindWindow(L\"FLUTTER_RUNNER_WIN32_WINDOW\", L\"Caf\xC3\xA9 \\\"Noir\\\"\");\n"
         "  if (!window.Create(L\"Caf\xC3\xA9 \\\"Noir\\\"\", origin, size)) {\n"
         "  const wchar_t* kOther = L\"my_app (debug)\"; const wchar_t* kSame = L\"Caf\xC3\xA9 \\\"Noir\\\"\";\n"},
        {"gtkTitlesOnEveryLine",
         &linuxCurrent,
         "    gtk_header_bar_set_title(header_bar, \"my_app\");\n"
         "    gtk_window_set_title(window, \"my_app\");\n"
         "    gtk_window_set_title(window, \"my_app\");\n",
         {"my_app", "my_app"},
         {"Say \"hi\" \\o/", "Say \"hi\" \\o/"},
         "    gtk_header_bar_set_title(header_bar, \"Say \\\"hi\\\" \\\\o/\");\n"
         "    gtk_window_set_title(window, \"Say \\\"hi\\\" \\\\o/\");\n"
         "    gtk_window_set_title(window, \"Say \\\"hi\\\" \\\\o/\");\n"},
        {"cmakeApplicationId",
         &LinuxCmakeLists::description,
         "set(BINARY_NAME \"my_app\")\nset(APPLICATION_ID \"com.example.my_app\")\n",
         {"com.example.my_app"},
         {"com.example.shop"},
         "set(BINARY_NAME \"my_app\")\nset(APPLICATION_ID \"com.example.shop\")\n"},
    };
}

}  // namespace

TEST(DesktopFiles, ShowTheirValuesAndRewriteOnlyThem)
{
    // Every table case runs all of the steps below.
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name);
        const auto record = read(c.description(), c.text);
        // Checks the value count before indexing, so a wrong count cannot index past the end.
        ASSERT_EQ(record->values().size(), c.shown.size());
        for (size_t i = 0; i < c.shown.size(); ++i)
            EXPECT_EQ(record->value(i).isFound() ? record->value(i).shown() : "<missing>", c.shown[i]);
        const auto edited = record->edit(c.edit);
        EXPECT_EQ(edited->updatedContent(), c.updated);
        // The edits in the table are all acceptable, so no problem may be reported.
        EXPECT_TRUE(edited->problems().empty());
        // The saved text must read back with the values just written.
        EXPECT_TRUE(edited->readBackProblems(edited->updatedContent()).empty());
        // Read again, the new text shows what was saved.
        const auto again = read(c.description(), edited->updatedContent());
        for (size_t i = 0; i < c.shown.size(); ++i)
            EXPECT_EQ(again->value(i).shown(), edited->value(i).shown());
    }
}

TEST(DesktopFiles, RefuseValuesTheirLinesCannotHold)
{
    // A minimal xcconfig with both settings, so each refusal below concerns only the value
    // written.
    const auto appInfo = read(MacosAppInfo::description(), "PRODUCT_NAME = A\nPRODUCT_BUNDLE_IDENTIFIER = a.b\n");
    const struct {
        std::vector<std::optional<std::string>> edit;
        std::string message;
    } refused[] = {
        {{"", std::nullopt},
         "cannot write PRODUCT_NAME \"\" to macos/Runner/Configs/AppInfo.xcconfig: cannot be empty"},
        {{"A ", std::nullopt},
         "cannot write PRODUCT_NAME \"A \" to macos/Runner/Configs/AppInfo.xcconfig: names the app's bundle: "
         "cannot begin or end with a blank"},
        {{"A/B", std::nullopt},
         "cannot write PRODUCT_NAME \"A/B\" to macos/Runner/Configs/AppInfo.xcconfig: names the "
         "app's bundle: cannot contain /, \\, \" or ;"},
        {{"Tab\tbed", std::nullopt},
         "cannot write PRODUCT_NAME \"Tab\\tbed\" to macos/Runner/Configs/AppInfo.xcconfig: "
         "cannot contain control characters"},
        {{std::nullopt, "com.example.my_app"},
         "cannot write PRODUCT_BUNDLE_IDENTIFIER \"com.example.my_app\" to "
         "macos/Runner/Configs/AppInfo.xcconfig: can hold only letters A to Z, "
         "digits, hyphens and dots"},
    };
    // Each row edits one setting and leaves the other as it is.
    for (const auto& r : refused) {
        SCOPED_TRACE(r.message);
        // A refused value does not throw. It comes back as a problem on the edited record.
        const auto edited = appInfo->edit(r.edit);
        // Exactly one problem per row: the untouched setting is never blamed.
        ASSERT_EQ(edited->problems().size(), 1u);
        // The message quotes the value with control characters escaped, so a tab shows as `\t`.
        EXPECT_EQ(edited->problems().front().message(), r.message);
        // The text the refused edit would save also fails to read back, with one problem.
        EXPECT_EQ(edited->readBackProblems(edited->updatedContent()).size(), 1u);
    }
}

TEST(DesktopFiles, MissingRequiredSettingNamesFileAndKey)
{
    try {
        // The manifest lacks the required "name", so reading throws `NotFoundError`.
        read(WebManifest::description(), "{ \"short_name\": \"Shop\" }");
        FAIL();
    } catch (const NotFoundError& error) {
        // The detail names the file and the missing key.
        EXPECT_EQ(error.detail(), "web/manifest.json: name not found");
    }
}

TEST(DesktopFiles, WebPageIsTheAppsWhenItLinksTheManifest)
{
    // A head that links "manifest.json" is the app's page, while a docs page with only a
    // stylesheet is not.
    EXPECT_TRUE(WebIndexHtml::isAppPage("<head>\n  <link rel=\"manifest\" href=\"manifest.json\">\n"));
    EXPECT_FALSE(WebIndexHtml::isAppPage("<head><link rel=\"stylesheet\" href=\"site.css\"><title>Docs</title>"));
}

TEST(DesktopFiles, RunnerRcLiteralVersion)
{
    // Only a quoted literal version is returned; a macro such as `VERSION_AS_STRING` gives
    // `std::nullopt`.
    EXPECT_EQ(WindowsRunnerRc::literalVersion("VALUE \"ProductVersion\", \"1.0.0\" \"\\0\""), "1.0.0");
    EXPECT_EQ(WindowsRunnerRc::literalVersion("VALUE \"ProductVersion\", VERSION_AS_STRING \"\\0\""), std::nullopt);
}

namespace {

// A Runner target that sets its own id per configuration (".dev" in Debug),
// the tests' target, and the app product named three times and in TEST_HOST.
const std::string macosPbxproj = R"pbx(// !$*UTF8*$!
{
	objects = {
		33CC10ED /* my_app.app */ = {isa = PBXFileReference; explicitFileType = wrapper.application; includeInIndex = 0; path = my_app.app; sourceTree = BUILT_PRODUCTS_DIR; };
		G1 /* Products */ = { isa = PBXGroup; children = ( 33CC10ED /* my_app.app */, ); };
		T1 /* Runner */ = { isa = PBXNativeTarget; buildConfigurationList = L1; name = Runner;
			productReference = 33CC10ED /* my_app.app */; productType = "com.apple.product-type.application"; };
		T2 = { isa = PBXNativeTarget; buildConfigurationList = L2; name = RunnerTests; };
		D1 /* Debug */ = { isa = XCBuildConfiguration; buildSettings = {
				PRODUCT_BUNDLE_IDENTIFIER = com.example.shop.dev;
			}; name = Debug; };
		R1 /* Release */ = { isa = XCBuildConfiguration; buildSettings = {
				PRODUCT_BUNDLE_IDENTIFIER = com.example.shop;
			}; name = Release; };
		D2 /* Debug */ = { isa = XCBuildConfiguration; buildSettings = {
				PRODUCT_BUNDLE_IDENTIFIER = com.example.shop.RunnerTests;
				TEST_HOST = "$(BUILT_PRODUCTS_DIR)/my_app.app/$(BUNDLE_EXECUTABLE_FOLDER_PATH)/my_app";
			}; name = Debug; };
		L1 = { isa = XCConfigurationList; buildConfigurations = ( D1, R1 ); };
		L2 = { isa = XCConfigurationList; buildConfigurations = ( D2 ); };
	};
})pbx";

// Replaces every occurrence of each pair in turn, and later pairs see the text earlier pairs
// wrote. The search resumes after the inserted text, so a replacement that contains its own
// pattern is not matched again. For example, "a" to "aa" in "a" gives "aa", then the search from
// offset 2 finds nothing.
std::string replacedAll(std::string text, const std::vector<std::pair<std::string, std::string>>& pairs)
{
    for (const auto& [from, to] : pairs) {
        // A `from` string that is empty would be found at every offset, so each pair is given a
        // non-empty one here.
        for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
            text.replace(at, from.size(), to);
    }
    return text;
}

}  // namespace

TEST(MacosXcodeProject, ProductFollowsTheNameAndIdsKeepTheirSuffixes)
{
    // No build-settings id is given, so the ids come only from the project file.
    const auto record = MacosXcodeProject::fromPbxproj(std::make_shared<const std::string>(macosPbxproj));
    // The shown id is Release's "com.example.shop", not Debug's ".dev" variant.
    EXPECT_EQ(record->value(MacosXcodeProject::bundleId).shown(), "com.example.shop");
    EXPECT_EQ(record->value(MacosXcodeProject::productName).shown(), "my_app");
    // The app target sets its own id in its configurations, so the project overrides the build
    // settings file.
    EXPECT_TRUE(record->overridesBundleId());
    // The arguments are the new bundle id and the new product name.
    const auto edited = record->edit("org.example.store", "My Store");
    // A name with a blank is quoted in `path =` but not in comments, and the `TEST_HOST` path and
    // executable follow it. Replacing "com.example.shop" everywhere also turns ".dev" and
    // ".RunnerTests" into suffixes of the new id.
    EXPECT_EQ(edited->updatedContent(),
              replacedAll(macosPbxproj, {{"path = my_app.app;", "path = \"My Store.app\";"},
                                         {"/* my_app.app */", "/* My Store.app */"},
                                         {"/my_app.app/$(BUNDLE_EXECUTABLE_FOLDER_PATH)/my_app\"",
                                          "/My Store.app/$(BUNDLE_EXECUTABLE_FOLDER_PATH)/My Store\""},
                                         {"com.example.shop", "org.example.store"}}));
    // Everything written must be found again when the saved text is read.
    EXPECT_TRUE(edited->readBackProblems(edited->updatedContent()).empty());
    // Back to a bare word.
    const auto back = MacosXcodeProject::fromPbxproj(std::make_shared<const std::string>(edited->updatedContent()));
    EXPECT_EQ(back->value(MacosXcodeProject::productName).shown(), "My Store");
    // Renaming back to a bare word writes the path without quotes again.
    EXPECT_EQ(back->edit(std::nullopt, "my_app")->updatedContent().find("path = my_app.app;") != std::string::npos,
              true);
    // A name the bundle cannot take is the one problem: the id left alone is not blamed with it.
    const std::vector<ValueProblem> problems = record->edit(std::nullopt, "My \"Store\"")->problems();
    ASSERT_EQ(problems.size(), 1u);
    // Problems name the product name by its label, not by a build-setting key.
    EXPECT_EQ(problems[0].key, "product name");
}

TEST(MacosXcodeProject, TestsTargetAloneDoesNotOverrideTheId)
{
    // The app target takes its id from the build settings file.
    std::string text = macosPbxproj;
    // Replaces the Release id line with a `PRODUCT_NAME` line, and the next step removes the Debug
    // id line. After that, only the tests' target sets an id.
    text.replace(text.find("PRODUCT_BUNDLE_IDENTIFIER = com.example.shop;"),
                 std::string_view("PRODUCT_BUNDLE_IDENTIFIER = com.example.shop;").size(),
                 "PRODUCT_NAME = \"$(TARGET_NAME)\";");
    text.replace(text.find("PRODUCT_BUNDLE_IDENTIFIER = com.example.shop.dev;"),
                 std::string_view("PRODUCT_BUNDLE_IDENTIFIER = com.example.shop.dev;").size(), "");
    // Nothing holds the build settings file's id either: nothing here to write.
    for (const std::optional<std::string>& buildSettingsId :
         {std::optional<std::string>(), std::optional<std::string>("org.example.elsewhere")}) {
        const auto record = MacosXcodeProject::fromPbxproj(std::make_shared<const std::string>(text), buildSettingsId);
        // The tests' target setting its own id does not count as the app overriding it.
        EXPECT_FALSE(record->overridesBundleId());
        EXPECT_FALSE(record->value(MacosXcodeProject::bundleId).isFound());
        // With no line to rewrite, `edit` returns the same record object, checked by pointer.
        EXPECT_EQ(record->edit("org.example.other", std::nullopt).get(), record.get());
    }
    // A file that is no project file is refused with where it breaks.
    EXPECT_THROW(MacosXcodeProject::fromPbxproj(std::make_shared<const std::string>("{ objects = {")), Error);
}

namespace {

// The usual macOS project: the app target sets no id (the build settings
// file's com.example.myApp is the app's), its Debug configuration repeats it,
// the tests' target extends it, a UI tests' target has an id of another
// prefix, and a configuration refers to another setting.
const std::string inheritingPbxproj = R"pbx(// !$*UTF8*$!
{
	objects = {
		A1 /* my_app.app */ = {isa = PBXFileReference; explicitFileType = wrapper.application; includeInIndex = 0; path = my_app.app; sourceTree = BUILT_PRODUCTS_DIR; };
		T1 /* Runner */ = { isa = PBXNativeTarget; buildConfigurationList = L1; name = Runner;
			productReference = A1 /* my_app.app */; productType = "com.apple.product-type.application"; };
		T2 /* RunnerTests */ = { isa = PBXNativeTarget; buildConfigurationList = L2; name = RunnerTests; productType = "com.apple.product-type.bundle.unit-test"; };
		T3 /* RunnerUITests */ = { isa = PBXNativeTarget; buildConfigurationList = L3; name = RunnerUITests; productType = "com.apple.product-type.bundle.ui-testing"; };
		D1 /* Debug */ = { isa = XCBuildConfiguration; buildSettings = {
				PRODUCT_BUNDLE_IDENTIFIER = com.example.myApp;
			}; name = Debug; };
		R1 /* Release */ = { isa = XCBuildConfiguration; buildSettings = {
				PRODUCT_NAME = "$(TARGET_NAME)";
			}; name = Release; };
		D2 /* Debug */ = { isa = XCBuildConfiguration; buildSettings = {
				PRODUCT_BUNDLE_IDENTIFIER = com.example.myApp.RunnerTests;
				TEST_HOST = "$(BUILT_PRODUCTS_DIR)/my_app.app/$(BUNDLE_EXECUTABLE_FOLDER_PATH)/my_app";
			}; name = Debug; };
		R2 /* Release */ = { isa = XCBuildConfiguration; buildSettings = {
				PRODUCT_BUNDLE_IDENTIFIER = "com.example.myApp.RunnerTests"; // kept in quotes
			}; name = Release; };
		P2 /* Profile */ = { isa = XCBuildConfiguration; buildSettings = {
				PRODUCT_BUNDLE_IDENTIFIER = "$(APP_ID).RunnerTests";
			}; name = Profile; };
		R3 /* Release */ = { isa = XCBuildConfiguration; buildSettings = {
				PRODUCT_BUNDLE_IDENTIFIER = com.example.myAppUITests;
			}; name = Release; };
		L1 = { isa = XCConfigurationList; buildConfigurations = ( D1, R1 ); };
		L2 = { isa = XCConfigurationList; buildConfigurations = ( D2, R2, P2 ); };
		L3 = { isa = XCConfigurationList; buildConfigurations = ( R3 ); };
	};
})pbx";

}  // namespace

TEST(MacosXcodeProject, IdsThatHeldTheBuildSettingsIdFollowItKeepingTheirSuffixes)
{
    // The build settings file's id is passed in, and project lines holding it or extending it are
    // found from it.
    const auto record =
        MacosXcodeProject::fromPbxproj(std::make_shared<const std::string>(inheritingPbxproj), "com.example.myApp");
    // Only the app's Debug configuration repeats the id, so the app target is not taken to
    // override it.
    EXPECT_FALSE(record->overridesBundleId());
    EXPECT_EQ(record->value(MacosXcodeProject::bundleId).shown(), "com.example.myApp");

    // Each row pairs a text from the original with what the edit must make of it. Rows that must
    // stay the same map a text to itself.
    const struct {
        const char* name;
        std::string before;
        std::string after;
    } lines[] = {
        {"the app's own Debug line", "IDENTIFIER = com.example.myApp;", "IDENTIFIER = org.example.shop;"},
        {"the tests keep their suffix", "IDENTIFIER = com.example.myApp.RunnerTests;",
         "IDENTIFIER = org.example.shop.RunnerTests;"},
        {"a quoted value stays quoted", "IDENTIFIER = \"com.example.myApp.RunnerTests\"; // kept",
         "IDENTIFIER = \"org.example.shop.RunnerTests\"; // kept"},
        {"another prefix stays", "IDENTIFIER = com.example.myAppUITests;", "IDENTIFIER = com.example.myAppUITests;"},
        {"a reference stays", "IDENTIFIER = \"$(APP_ID).RunnerTests\";", "IDENTIFIER = \"$(APP_ID).RunnerTests\";"},
    };
    // Only the bundle id changes; the product name is `std::nullopt`.
    const auto edited = record->edit("org.example.shop", std::nullopt);
    const std::string updated = edited->updatedContent();
    std::vector<std::pair<std::string, std::string>> all;
    for (const auto& line : lines) {
        SCOPED_TRACE(line.name);
        // `find` equal to `rfind` means the text occurs exactly once, so the whole-file comparison
        // below changes only that line.
        EXPECT_EQ(inheritingPbxproj.find(line.before), inheritingPbxproj.rfind(line.before));
        EXPECT_NE(updated.find(line.after), std::string::npos);
        all.emplace_back(line.before, line.after);
    }
    // Every other byte as it stood.
    EXPECT_EQ(updated, replacedAll(inheritingPbxproj, all));
    EXPECT_TRUE(edited->problems().empty());
    EXPECT_TRUE(edited->readBackProblems(updated).empty());

    // Read again with the new id, the same lines hold it.
    const auto again = MacosXcodeProject::fromPbxproj(std::make_shared<const std::string>(updated), "org.example.shop");
    EXPECT_EQ(again->value(MacosXcodeProject::bundleId).shown(), "org.example.shop");
    EXPECT_EQ(again->edit("com.example.myApp", std::nullopt)->updatedContent(), inheritingPbxproj);

    // A text where a line no longer holds what the save wrote does not read back.
    std::string broken = updated;
    // "org.example.shop" is 16 characters, so the RunnerTests line becomes
    // "org.example.shoe.RunnerTests;". That line then no longer holds what the save wrote.
    broken.replace(broken.find("org.example.shop.RunnerTests;"), 16, "org.example.shoe");
    ASSERT_EQ(edited->readBackProblems(broken).size(), 1u);
    // The problem quotes the id that was written, not the text that now stands in the file.
    EXPECT_EQ(edited->readBackProblems(broken).front().message(),
              "cannot write PRODUCT_BUNDLE_IDENTIFIER \"org.example.shop\" to macos/Runner.xcodeproj/project.pbxproj: "
              "would not be found in the file again");
}

namespace {

// The macOS property list with a display name of its own between a bundle
// name that refers to PRODUCT_NAME and an empty string; a display name in a
// comment is not there.
std::string macosPlist(const std::string& displayName)
{
    // A commented display name comes first and must be ignored. `CFBundleName` refers to
    // `$(PRODUCT_NAME)`, and the icon file is an empty string. Only the display name varies
    // between calls.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n"
           "\t<!-- <key>CFBundleDisplayName</key><string>Old</string> -->\n"
           "\t<key>CFBundleName</key>\n\t<string>$(PRODUCT_NAME)</string>\n"
           "\t<key>CFBundleDisplayName</key>\n\t<string>" +
           displayName +
           "</string>\n"
           "\t<key>CFBundleIconFile</key>\n\t<string></string>\n</dict>\n</plist>\n";
}

// Reads the text as the macOS property list record.
std::shared_ptr<const MacosInfoPlist> macosInfoPlist(std::string text)
{
    return MacosInfoPlist::fromXml(std::make_shared<const std::string>(std::move(text)));
}

}  // namespace

TEST(MacosInfoPlist, ADisplayNameOfItsOwnIsReadAndRewrittenInPlace)
{
    // XML entities are decoded for display, so `&amp;` shows as "&".
    const auto record = macosInfoPlist(macosPlist("Tom &amp; Jerry"));
    EXPECT_EQ(record->value(0).shown(), "Tom & Jerry");
    const auto edited = record->edit("Caf\xC3\xA9 <Noir> & Co");
    // `<`, `>` and `&` are written as entities, and the UTF-8 "é" is written unchanged.
    EXPECT_EQ(edited->updatedContent(), macosPlist("Caf\xC3\xA9 &lt;Noir&gt; &amp; Co"));
    EXPECT_TRUE(edited->problems().empty());
    EXPECT_TRUE(edited->readBackProblems(edited->updatedContent()).empty());
    // The saved text reads back as the plain name.
    EXPECT_EQ(macosInfoPlist(edited->updatedContent())->value(0).shown(), "Caf\xC3\xA9 <Noir> & Co");

    const struct {
        std::string name;
        std::string message;
    } refused[] = {
        {"", "cannot write CFBundleDisplayName \"\" to macos/Runner/Info.plist: cannot be empty"},
        {"$(PRODUCT_NAME)", "cannot write CFBundleDisplayName \"$(PRODUCT_NAME)\" to macos/Runner/Info.plist: cannot "
                            "contain $( or ${: Xcode's build reads a build setting there"},
    };
    // An empty name and a name holding a build-setting reference are each refused with one
    // problem.
    for (const auto& r : refused) {
        SCOPED_TRACE(r.name);
        const auto wrong = record->edit(r.name);
        ASSERT_EQ(wrong->problems().size(), 1u);
        EXPECT_EQ(wrong->problems().front().message(), r.message);
    }
}

TEST(MacosInfoPlist, NoDisplayNameOfItsOwn)
{
    // None of these has a display name of its own: the two references, the empty string, the one
    // existing only in a comment, and the one whose value is an array rather than a string.
    for (const std::string& text :
         {macosPlist("$(PRODUCT_NAME)"), macosPlist("${PRODUCT_NAME} Beta"), macosPlist(""),
          std::string("<plist><dict><!-- <key>CFBundleDisplayName</key><string>Old</string> -->\n"
                      "<key>CFBundleName</key><string>Ledger</string></dict></plist>"),
          std::string("<plist><dict><key>CFBundleDisplayName</key><array/></dict></plist>")}) {
        SCOPED_TRACE(text);
        const auto record = macosInfoPlist(text);
        // With no own display name, a rename returns the same record and the list is not changed.
        EXPECT_FALSE(record->hasOwnDisplayName());
        // A rename leaves the list as it is.
        EXPECT_EQ(record->edit("Other"), record);
    }
}

TEST(MacosInfoPlist, VersionsOfItsOwnAreWrittenInPlaceAndResolvedOnesNever)
{
    // The version number is the self-closing `<string/>`, after a comment on the key's line.
    const std::string text = "<plist><dict>\n"
                             "\t<key>CFBundleShortVersionString</key>\n\t<string>2.0.1</string>\n"
                             "\t<key>CFBundleVersion</key> <!-- the build -->\n\t<string/>\n"
                             "</dict></plist>\n";
    const auto record = macosInfoPlist(text);
    EXPECT_FALSE(record->hasOwnDisplayName());
    // "2.0.1" is a literal, not a reference to the pubspec version.
    EXPECT_FALSE(record->isVersionNameFromPubspec());
    EXPECT_EQ(record->value(MacosInfoPlist::versionName).shown(), "2.0.1");
    // An empty `<string/>` still counts as found.
    EXPECT_TRUE(record->value(MacosInfoPlist::versionNumber).isFound());

    // The version name is escaped as it is written, and the self-closing tag becomes an opening
    // and closing pair holding "300".
    const auto edited = record->edit(MacosInfoPlist::Changes{.versionName = "3.0 <beta>", .versionNumber = "300"});
    EXPECT_EQ(edited->updatedContent(),
              replacedAll(text, {{"2.0.1", "3.0 &lt;beta&gt;"}, {"<string/>", "<string>300</string>"}}));
    EXPECT_TRUE(edited->problems().empty());
    // An empty version name is refused.
    EXPECT_EQ(record->edit(MacosInfoPlist::Changes{.versionName = ""})->problems().front().message(),
              "cannot write CFBundleShortVersionString \"\" to macos/Runner/Info.plist: cannot be empty");

    // A reference shown resolved keeps its text: the new value goes where the setting is defined.
    const std::string byReference = replacedAll(text, {{"2.0.1", "$(MARKETING_VERSION)"}});
    // The second entry supplies the value a reference resolves to: the version name shows "1.2.5"
    // instead of its `$(MARKETING_VERSION)` text.
    const auto resolved = macosInfoPlist(byReference)->withResolved({std::nullopt, IosInfoPlist::Resolved{"1.2.5"}});
    EXPECT_EQ(resolved->value(MacosInfoPlist::versionName).shown(), "1.2.5");
    const auto renamed = resolved->edit(MacosInfoPlist::Changes{.versionName = "1.3.0"});
    // The version name is a reference, so the plist text stays as it was. The new value belongs
    // where the referenced setting is defined.
    EXPECT_EQ(renamed->updatedContent(), byReference);
    EXPECT_TRUE(renamed->problems().empty());
}

TEST(MacosXcodeProject, BuildSettingLinesAreWrittenInEveryConfigurationThatHeldThem)
{
    // Adds `MARKETING_VERSION` to both app configurations, unquoted in Debug and quoted in
    // Release.
    std::string text = replacedAll(
        macosPbxproj,
        {{"PRODUCT_BUNDLE_IDENTIFIER = com.example.shop.dev;", "PRODUCT_BUNDLE_IDENTIFIER = com.example.shop.dev;\n"
                                                               "\t\t\t\tMARKETING_VERSION = 1.2.5;"},
         {"PRODUCT_BUNDLE_IDENTIFIER = com.example.shop;", "PRODUCT_BUNDLE_IDENTIFIER = com.example.shop;\n"
                                                           "\t\t\t\tMARKETING_VERSION = \"1.2.5\";"}});
    // Tells the record that `MARKETING_VERSION` holds the visible version in configurations R1 and
    // D1.
    const auto record = MacosXcodeProject::fromPbxproj(std::make_shared<const std::string>(text))
                            ->withBuildSettingLines({{Setting::visibleVersion, "MARKETING_VERSION", {"R1", "D1"}}});
    // Looks the setting up by key and configuration name; the test expects index 2.
    const std::optional<size_t> index = record->buildSettingIndex("MARKETING_VERSION", "D1");
    ASSERT_EQ(index, 2u);
    EXPECT_EQ(record->value(*index).shown(), "1.2.5");
    // The build-setting edit and the bundle-id edit chain, and both appear in the result.
    const auto edited = record->editBuildSetting(*index, "2.0")->edit("org.example.shop", std::nullopt);
    // Both configurations are rewritten, and the quoted Release value stays quoted.
    EXPECT_EQ(edited->updatedContent(), replacedAll(text, {{"MARKETING_VERSION = 1.2.5;", "MARKETING_VERSION = 2.0;"},
                                                           {"\"1.2.5\"", "\"2.0\""},
                                                           {"com.example.shop", "org.example.shop"}}));
    EXPECT_TRUE(edited->problems().empty());
    // A `$` in a build-setting value is refused, because the build would read it as a reference.
    EXPECT_EQ(record->editBuildSetting(*index, "$(OTHER)")->problems().front().message(),
              "cannot write MARKETING_VERSION \"$(OTHER)\" to macos/Runner.xcodeproj/project.pbxproj: cannot contain "
              "$: the build would read it as a build setting");
}

/*
 * Tests that BuildSettings resolves build-setting references through a target's configuration, its
 * base xcconfig and that file's includes, and then through the project's configuration and its
 * base xcconfig. For each result it reports either the one place that holds the literal that
 * stands or why the value cannot be edited in one place. projectFile wraps two setting strings in
 * a minimal project, and each Case is parsed into a fresh ProjectStructure. A read lambda serves
 * the case's xcconfig texts by path in place of the disk. The second test checks that XcconfigFile
 * rewrites only the value on its line.
 */
#include "fs/access/xcconfig_file.h"
#include "fs/access/xcode_build_settings.h"

#include <gtest/gtest.h>

#include <map>

using namespace lockstep;
using namespace lockstep::xcode;

namespace {

// The app target's Release configuration is based on Config/App.xcconfig
// (a group inside a group); the project's on Project.xcconfig, named from
// the project's folder.
std::string projectFile(const std::string& targetSettings, const std::string& projectSettings)
{
    // Each argument is spliced inside a buildSettings dictionary, so it must be empty or a run of
    // "KEY = value;" entries; F1's "<group>" source tree under G1 is why the target's base reads
    // Config/App.xcconfig.
    return R"pbx({
	objects = {
		F1 = {isa = PBXFileReference; path = App.xcconfig; sourceTree = "<group>"; };
		F2 = {isa = PBXFileReference; path = Project.xcconfig; sourceTree = SOURCE_ROOT; };
		G0 = {isa = PBXGroup; children = (G1, F2); sourceTree = "<group>"; };
		G1 = {isa = PBXGroup; children = (F1); path = Config; sourceTree = "<group>"; };
		T1 = {isa = PBXNativeTarget; buildConfigurationList = L1; name = Runner;
			productType = "com.apple.product-type.application"; };
		L1 = {isa = XCConfigurationList; buildConfigurations = (C1); };
		C1 = {isa = XCBuildConfiguration; baseConfigurationReference = F1; buildSettings = {)pbx" +
           targetSettings + R"pbx(}; name = Release; };
		P0 = {isa = PBXProject; buildConfigurationList = L0; mainGroup = G0; targets = (T1); };
		L0 = {isa = XCConfigurationList; buildConfigurations = (C0); };
		C0 = {isa = XCBuildConfiguration; baseConfigurationReference = F2; buildSettings = {)pbx" +
           projectSettings + R"pbx(}; name = Release; };
	};
	rootObject = P0;
})pbx";
}

struct Case {
    const char* name;
    std::string targetSettings;
    std::map<std::string, std::string> files;  // by path from the project folder
    const char* text;                          // what is resolved
    std::string value;
    // Expected place of the literal that stands; every case sets exactly one of place and
    // readOnly.
    std::optional<BuildSettingPlace> place;
    // Expected reason the value cannot be written in one place, naming what it is built from.
    std::optional<std::string> readOnly;
    // Last and defaulted, so most cases can leave it out.
    std::string projectSettings = "";
};

// Passed as the project file's path; it comes back in place.file and inside readOnly messages.
constexpr const char* pbx = "ios/Runner.xcodeproj/project.pbxproj";

}  // namespace

TEST(XcodeBuildSettings, ResolveThroughEveryLevelAsTheBuildDoes)
{
    // In the include cases a plain name is found beside App.xcconfig, but Shared/Ids.xcconfig is
    // found in the ios folder; "// old" is dropped, the sdk-conditioned line does not count, and a
    // missing "#include?" is skipped. The place's last number is 0 where the first ID line of its
    // file stands, and 1 where the second of two does.
    const Case cases[] = {
        {"a literal in the target's settings",
         "V = 1.2.5;",
         {},
         "$(V)",
         "1.2.5",
         BuildSettingPlace{pbx, "V", "C1"},
         std::nullopt},
        {"braces, and a chain of references to the project's settings",
         "V = \"$(W)\";",
         {},
         "${V}",
         "7",
         BuildSettingPlace{pbx, "W", "C0"},
         std::nullopt,
         "W = 7;"},
        {"the target's file, through an include beside it, the last line standing",
         "",
         {{"ios/Config/App.xcconfig", "#include \"Ids.xcconfig\"\nID = com.a // old\nID[sdk=macosx*] = com.mac\n"},
          {"ios/Config/Ids.xcconfig", "ID = com.b\n"}},
         "$(ID)",
         "com.a",
         BuildSettingPlace{"ios/Config/App.xcconfig", "ID", "", 0},
         std::nullopt},
        {"an include found in the platform folder, an optional one missing",
         "",
         {{"ios/Config/App.xcconfig", "#include? \"Pods/none.xcconfig\"\n#include \"Shared/Ids.xcconfig\"\n"},
          {"ios/Shared/Ids.xcconfig", "ID = com.c\nID = com.d\n"}},
         "$(ID)",
         "com.d",
         BuildSettingPlace{"ios/Shared/Ids.xcconfig", "ID", "", 1},
         std::nullopt},
        {"inherited from the level below, with modifiers",
         "ID = \"$(inherited).$(NAME:rfc1034identifier:lower)\"; NAME = \"My_App 2\";",
         {{"ios/Project.xcconfig", "ID = com.e\n"}},
         "$(ID)",
         "com.e.my-app-2",
         std::nullopt,
         "built from $(inherited).$(NAME:rfc1034identifier:lower) in ios/Runner.xcodeproj/project.pbxproj"},
        {"upper and c99extidentifier",
         "N = \"9 a-b\";",
         {},
         "$(N:c99extidentifier:upper)",
         "_9_A_B",
         std::nullopt,
         "built from $(N:c99extidentifier:upper)"},
        {"the configuration's name",
         "",
         {},
         "$(CONFIGURATION)",
         "Release",
         std::nullopt,
         "built from $(CONFIGURATION), which Xcode sets"},
        {"a name nothing defines",
         "V = \"$(SECRET_ID)\";",
         {},
         "$(V)",
         "$(V)",
         std::nullopt,
         "set at build time by $(SECRET_ID)"},
        {"a setting that refers to itself",
         "A = \"$(B)\"; B = \"$(A)\";",
         {},
         "$(A)",
         "$(A)",
         std::nullopt,
         "built from $(A), a build setting that refers to itself"},
    };
    // Each case parses its own project, so no case's settings reach another; the two assertions
    // check the fixture's group paths before anything is resolved.
    for (const Case& c : cases) {
        const ProjectStructure structure = readProjectStructure(projectFile(c.targetSettings, c.projectSettings));
        ASSERT_EQ(structure.targets.at(0).configurations.at(0).baseConfiguration, "Config/App.xcconfig");
        ASSERT_EQ(structure.projectConfigurations.at(0).baseConfiguration, "Project.xcconfig");
        // A path absent from the case's files reads as nullopt, as a missing file would.
        const auto read = [&](const std::string& path) -> std::optional<std::string> {
            const auto it = c.files.find(path);
            return it == c.files.end() ? std::nullopt : std::optional(it->second);
        };
        const BuildSettings settings(structure, structure.targets[0], structure.targets[0].configurations[0], pbx,
                                     "ios", read);
        // Worked modifiers: "My_App 2" under rfc1034identifier and lower becomes my-app-2, so with
        // $(inherited) taken from Project.xcconfig, ID reads com.e.my-app-2. "9 a-b" under
        // c99extidentifier and upper becomes _9_A_B. An undefined name or a cycle leaves the text
        // as it was, "$(V)" or "$(A)".
        const ResolvedSetting resolved = settings.resolve(c.text);
        EXPECT_EQ(resolved.value, c.value) << c.name;
        EXPECT_EQ(resolved.place, c.place) << c.name;
        EXPECT_EQ(resolved.readOnly, c.readOnly) << c.name;
    }
}

TEST(XcconfigFile, WritesTheValueOnItsLineKeepingTheCommentAndLineEnd)
{
    // CRLF line ends, a trailing comment and a last line without a newline, all of which the edit
    // must keep.
    const auto text = std::make_shared<const std::string>("A = 1 // one\r\nA = 2\r\nB=x");
    // The number picks one of the lines assigning the name: 1 selects the second A line, whose
    // loaded value is 2.
    const auto file = XcconfigFile::read("ios/a.xcconfig", SettingSource::ios, text,
                                         {{Setting::visibleVersion, "A", 1}, {Setting::internalVersion, "B", 0}});
    EXPECT_EQ(file->value(0).loaded, "2");
    // edit returns a new file, so edits chain and the original stays available for the refused
    // edit.
    auto edited = file->edit(0, "3.0.0")->edit(1, "http://x");
    EXPECT_EQ(edited->updatedContent(), "A = 1 // one\r\nA = 3.0.0\r\nB=http:/$()/x");
    EXPECT_TRUE(edited->problems().empty());
    // A value holding $ is refused by recording a problem on the returned file, not by throwing.
    const auto refused = file->edit(0, "$(OTHER)");
    ASSERT_EQ(refused->problems().size(), 1u);
    EXPECT_EQ(refused->problems()[0].message(),
              "cannot write A \"$(OTHER)\" to ios/a.xcconfig: cannot contain $: the build would read it as a build "
              "setting");
}

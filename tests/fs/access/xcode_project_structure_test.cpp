/*
 * Tests readProjectStructure on a hand-written project file. It checks the targets found through
 * their configuration lists, setting values with their byte offsets in the text, list values, the
 * app target, and the Info.plist paths its configurations name. The second test checks that
 * malformed text raises an Error naming the fault and its line.
 */
#include "error.h"
#include "fs/access/xcode_project_structure.h"

#include <gtest/gtest.h>

using namespace lockstep;
using namespace lockstep::xcode;

namespace {

// A project of two targets; the app's configurations name their property lists in three ways.
const std::string project = R"pbx(// !$*UTF8*$!
{
	objects = {
		T1 /* Runner */ = {
			isa = PBXNativeTarget;
			buildConfigurationList = L1 /* "Runner" */;
			name = Runner;
			productType = "com.apple.product-type.application";
		};
		T2 = { isa = PBXNativeTarget; buildConfigurationList = L2; name = RunnerTests; };
		P = { isa = PBXProject; buildConfigurationList = L3; targets = ( T1 /* Runner */, T2, ); };
		D1 /* Debug */ = {
			isa = XCBuildConfiguration;
			buildSettings = {
				INFOPLIST_FILE = "$(SRCROOT)/Runner/Info-$(CONFIGURATION).plist";
				// PRODUCT_BUNDLE_IDENTIFIER = com.example.old;
				PRODUCT_BUNDLE_IDENTIFIER = "com.example.app.debug";
				OTHER_LDFLAGS = ( "-ObjC", "-l\"c++\"" );
			};
			name = Debug;
		};
		D2 = { isa = XCBuildConfiguration; buildSettings = { INFOPLIST_FILE = Runner/Info.plist; }; name = Release; };
		D3 = { isa = XCBuildConfiguration; buildSettings = { INFOPLIST_FILE = "$(FLAVOR_PLIST)"; }; name = Profile; };
		D4 = { isa = XCBuildConfiguration; buildSettings = { }; name = Debug; };
		L1 = { isa = XCConfigurationList; buildConfigurations = ( D1, D2, D3 ); };
		L2 = { isa = XCConfigurationList; buildConfigurations = ( D4 ); };
		L3 = { isa = XCConfigurationList; buildConfigurations = ( ); };
	};
	rootObject = P /* Project object */;
})pbx";

}  // namespace

TEST(XcodeProjectStructure, ReadsTargetsConfigurationsAndWhereEachValueStands)
{
    const ProjectStructure structure = readProjectStructure(project);
    ASSERT_EQ(structure.targets.size(), 2u);
    const Target* app = structure.appTarget();
    ASSERT_TRUE(app);
    EXPECT_EQ(app->productType, "com.apple.product-type.application");
    ASSERT_EQ(app->configurations.size(), 3u);
    const BuildConfiguration& debug = app->configurations[0];
    EXPECT_EQ(debug.name, "Debug");
    const BuildSetting* id = debug.setting("PRODUCT_BUNDLE_IDENTIFIER");
    ASSERT_TRUE(id);
    EXPECT_EQ(id->value, "com.example.app.debug");
    // valueBegin and valueEnd are offsets into the text that span the quotes, so a writer can
    // replace the value where it stands.
    EXPECT_EQ(project.substr(id->valueBegin, id->valueEnd - id->valueBegin), "\"com.example.app.debug\"");
    // A list's items are joined by spaces with escaped quotes unescaped: "-l\"c++\"" reads as
    // -l"c++".
    EXPECT_EQ(debug.setting("OTHER_LDFLAGS")->value, "-ObjC -l\"c++\"");
    EXPECT_TRUE(debug.setting("OTHER_LDFLAGS")->isList);
    EXPECT_EQ(structure.target("RunnerTests")->configurations.at(0).settings.size(), 0u);

    // Release's Runner/Info.plist and Debug's path, with $(SRCROOT) and $(CONFIGURATION) filled
    // in, are expected under ios/; Profile's $(FLAVOR_PLIST) is defined nowhere and gives no path.
    EXPECT_EQ(appInfoPlistFiles(structure),
              (std::vector<std::string>{"ios/Runner/Info.plist", "ios/Runner/Info-Debug.plist"}));
}

TEST(XcodeProjectStructure, TextThatIsNoPropertyListSaysWhereItBreaks)
{
    struct Case {
        const char* text;
        const char* error;
    };
    for (const Case& c : {
             Case{"{ objects = { A = { isa = X; }\n}", "f: not a project file (';' missing at line 2)"},
             Case{"{ a = \"open }", "f: not a project file (a string that does not end at line 1)"},
             Case{"{ a = b; }", "f: not a project file (no objects)"},
             Case{"/* never closed", "f: not a project file (a comment that does not end at line 1)"},
         }) {
        SCOPED_TRACE(c.text);
        try {
            // "f" is the file name each message starts with; lines count from 1.
            readProjectStructure(c.text, "f");
            ADD_FAILURE() << "read";
        } catch (const Error& error) {
            EXPECT_STREQ(error.what(), c.error);
        }
    }
    // Lists nested 100000 deep are expected to end in an Error, like the other malformed texts.
    EXPECT_THROW(readProjectStructure(std::string(100000, '(')), Error);
}

/*
 * Tests for IosXcodeProject, which reads PRODUCT_BUNDLE_IDENTIFIER from a project.pbxproj text and
 * writes a new identifier back. The fixture tests how the value is chosen. The app target is
 * picked out by its product type, its configurations are reached through its configuration list,
 * and the Release configuration gives the identifier. An edit renames the app's id and the ids
 * that extend it after a dot, keeping every other byte, quote and comment. problems and
 * readBackProblems report an identifier a build would refuse, or one that would read back as
 * another.
 */
#include "error.h"
#include "fs/access/ios_xcode_project.h"
#include "fs/access/not_found_error.h"

#include <gtest/gtest.h>

using namespace lockstep;

namespace {

std::shared_ptr<const IosXcodeProject> load(std::string text)
{
    return IosXcodeProject::fromPbxproj(std::make_shared<const std::string>(std::move(text)));
}

// Resumes the search just past the inserted text so the replacement is never matched again.
// Replacing "\n" with "\r\n" found at 5 resumes at 7, past the new "\n" at 6.
std::string replaced(std::string text, std::string_view from, std::string_view to)
{
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// The tests' target comes first; the app's Debug configuration has an id of
// its own making; a UI test target's id only looks like the app's; an
// extension's extends it; a widget's has another prefix; commented-out lines.
const std::string project = R"pbx(// !$*UTF8*$!
{
	objects = {
		T0 /* RunnerTests */ = { isa = PBXNativeTarget; buildConfigurationList = L0; name = RunnerTests; };
		T1 /* Runner */ = {
			isa = PBXNativeTarget;
			buildConfigurationList = L1 /* Build configuration list for PBXNativeTarget "Runner" */;
			name = Runner;
			productType = "com.apple.product-type.application";
		};
		T2 = { isa = PBXNativeTarget; buildConfigurationList = L2; name = RunnerUITests; };
		T3 = { isa = PBXNativeTarget; buildConfigurationList = L3; name = Share; };
		P = { isa = PBXProject; targets = ( T0, T1 /* Runner */, T2, T3, ); };
		C0 = { isa = XCBuildConfiguration; buildSettings = { PRODUCT_BUNDLE_IDENTIFIER = com.example.app.RunnerTests; }; name = Debug; };
		C1 /* Debug */ = {
			isa = XCBuildConfiguration;
			buildSettings = {
				PRODUCT_BUNDLE_IDENTIFIER = "com.example.app.debug"; /* its own */
			};
			name = Debug;
		};
		C2 /* Release */ = {
			isa = XCBuildConfiguration;
			buildSettings = {
				/* PRODUCT_BUNDLE_IDENTIFIER = com.example.old; */
				// PRODUCT_BUNDLE_IDENTIFIER = com.example.older;
				PRODUCT_BUNDLE_IDENTIFIER = com.example.app;
			};
			name = Release;
		};
		C3 = { isa = XCBuildConfiguration; buildSettings = { PRODUCT_BUNDLE_IDENTIFIER = com.example.appUITests; }; name = Debug; };
		C4 = { isa = XCBuildConfiguration; buildSettings = { PRODUCT_BUNDLE_IDENTIFIER = com.example.app.Share; }; name = Release; };
		C5 = { isa = XCBuildConfiguration; buildSettings = { PRODUCT_BUNDLE_IDENTIFIER = org.other.widget; }; name = Debug; };
		L0 = { isa = XCConfigurationList; buildConfigurations = ( C0 ); };
		L1 = { isa = XCConfigurationList; buildConfigurations = ( C1 /* Debug */, C2 /* Release */ ); };
		L2 = { isa = XCConfigurationList; buildConfigurations = ( C3 ); };
		L3 = { isa = XCConfigurationList; buildConfigurations = ( C4, C5 ); };
	};
	rootObject = P;
}
)pbx";

}  // namespace

TEST(IosXcodeProject, ReadsTheAppTargetsReleaseIdentifier)
{
    // Only T1 has the application product type, so its list L1 is used, and of C1 and C2 the
    // Release one gives com.example.app rather than the Debug id.
    EXPECT_EQ(load(project)->bundleId(), "com.example.app");
    // Without a Release configuration, the first whose name begins with Release.
    const std::string flavoured = replaced(replaced(project, "name = Release;", "name = Release-prod;"),
                                           "com.example.app.debug", "com.example.dev");
    // Every Release configuration is now named Release-prod, so the id comes from the first
    // configuration whose name begins with Release.
    EXPECT_EQ(load(flavoured)->bundleId(), "com.example.app");
}

TEST(IosXcodeProject, ANewIdGoesToTheAppsIdAndItsDottedExtensionsOnlyAndEveryOtherByteStays)
{
    for (const bool crlf : {false, true}) {
        SCOPED_TRACE(crlf ? "CRLF" : "LF");
        // Running both LF and CRLF checks that line ends are kept as found.
        const std::string text = crlf ? replaced(project, "\n", "\r\n") : project;
        // Ids formed by com.example.app plus a dot follow the new id, whichever target holds them.
        // com.example.appUITests lacks the dot and org.other.widget has another prefix, so both
        // stay.
        const auto record = load(text)->edit("org.example.store");
        std::string expected = replaced(text, "= com.example.app;", "= org.example.store;");
        expected = replaced(expected, "com.example.app.RunnerTests;", "org.example.store.RunnerTests;");
        expected = replaced(expected, "\"com.example.app.debug\"", "\"org.example.store.debug\"");
        expected = replaced(expected, "com.example.app.Share;", "org.example.store.Share;");
        EXPECT_EQ(record->updatedContent(), expected);
        EXPECT_TRUE(record->problems().empty());
        EXPECT_TRUE(record->readBackProblems(record->updatedContent()).empty());
    }
}

TEST(IosXcodeProject, AValueKeepsItsQuotesOrTheirAbsence)
{
    const auto record = load(project)->edit("com.example.my-app");
    const std::string updated = record->updatedContent();
    // The unquoted value stays unquoted, and the quoted Debug value keeps its quotes and trailing
    // comment; the hyphen in my-app is allowed.
    EXPECT_NE(updated.find("PRODUCT_BUNDLE_IDENTIFIER = com.example.my-app;"), std::string::npos);
    EXPECT_NE(updated.find("PRODUCT_BUNDLE_IDENTIFIER = \"com.example.my-app.debug\"; /* its own */"),
              std::string::npos);
    EXPECT_TRUE(record->readBackProblems(updated).empty());
    EXPECT_EQ(load(updated)->bundleId(), "com.example.my-app");
}

TEST(IosXcodeProject, AFileWithoutTargetsIsReadFromEveryConfiguration)
{
    // No object here has an isa or a target list, so every configuration's identifier is a
    // candidate; the $(APP_ID) variable is not taken as one.
    const std::string loose = "{ objects = {\n"
                              "  A = { buildSettings = { PRODUCT_BUNDLE_IDENTIFIER = a.b.Share; }; };\n"
                              "  B = { buildSettings = { PRODUCT_BUNDLE_IDENTIFIER = \"$(APP_ID)\"; }; };\n"
                              "  C = { buildSettings = { PRODUCT_BUNDLE_IDENTIFIER = a.b; }; };\n"
                              "  D = { buildSettings = { PRODUCT_BUNDLE_IDENTIFIER = x; }; };\n"
                              "}; }";
    const auto loaded = load(loose);
    // a.b is read. Editing it also renames a.b.Share, which extends it after a dot, and leaves x
    // alone.
    EXPECT_EQ(loaded->bundleId(), "a.b");
    const auto edited = loaded->edit("c.d");
    EXPECT_EQ(edited->updatedContent(), replaced(replaced(loose, "a.b.Share;", "c.d.Share;"), "= a.b;", "= c.d;"));
    EXPECT_TRUE(edited->problems().empty());
    // An unrelated id that the new one extends would be read in its place.
    const auto shadowed = loaded->edit("x.y");
    for (const auto& problems : {shadowed->problems(), shadowed->readBackProblems(shadowed->updatedContent())}) {
        ASSERT_EQ(problems.size(), 1u);
        EXPECT_EQ(problems[0].reason, "would read back as \"x\"");
    }
}

TEST(IosXcodeProject, FailsWithoutAnIdentifierAndOnTextThatIsNoProjectFile)
{
    // The app's Release id is replaced by a variable, then removed with the Debug id left in
    // place, then there are no objects at all; each case must fail with the same message.
    for (const std::string& text : {
             replaced(project, "PRODUCT_BUNDLE_IDENTIFIER = com.example.app;",
                      "PRODUCT_BUNDLE_IDENTIFIER = \"$(APP_ID)\";"),
             replaced(project, "PRODUCT_BUNDLE_IDENTIFIER = com.example.app;", ""),
             std::string("{ objects = { }; }"),
         }) {
        try {
            load(text);
            ADD_FAILURE() << "loaded";
        } catch (const NotFoundError& error) {
            EXPECT_STREQ(error.what(), "PRODUCT_BUNDLE_IDENTIFIER not found in pbxproj");
        }
    }
    // Text with no braces is not read as a project, and loading throws Error.
    EXPECT_THROW(load("PRODUCT_BUNDLE_IDENTIFIER = com.example.app;\n"), Error);
}

TEST(IosXcodeProject, EditReturnsTheSameRecordWhenNothingChangesAndSharesTheContent)
{
    const auto loaded = load(project);
    EXPECT_EQ(loaded->edit("com.example.app"), loaded);
    const auto edited = loaded->edit("com.example.store");
    EXPECT_EQ(edited->sharedContent(), loaded->sharedContent());
    // edit reuses the parsed structure, so both records return the same object.
    EXPECT_EQ(&edited->structure(), &loaded->structure());
    const auto back = edited->edit("com.example.app");
    EXPECT_FALSE(back->isModified());
    EXPECT_EQ(back->updatedContent(), project);
}

TEST(IosXcodeProject, AnIdentifierABuildRefusesIsAProblem)
{
    struct Case {
        const char* bundleId;
        const char* reason;
    };
    const auto loaded = load(project);
    for (const Case& c : {
             // The rules tested: not empty, only ASCII letters, digits, hyphens and dots, and no
             // empty name between dots or at the end.
             Case{"", "cannot be empty"},
             Case{"com.example shop", "can hold only letters A to Z, digits, hyphens and dots"},
             Case{"com.example_shop", "can hold only letters A to Z, digits, hyphens and dots"},
             Case{"com.example.\"shop\"", "can hold only letters A to Z, digits, hyphens and dots"},
             Case{"com..shop", "must be names joined by single dots, like com.example.app"},
             Case{"com.shop.", "must be names joined by single dots, like com.example.app"},
         }) {
        SCOPED_TRACE(c.bundleId);
        const auto edited = loaded->edit(c.bundleId);
        for (const auto& problems : {edited->problems(), edited->readBackProblems(edited->updatedContent())}) {
            ASSERT_EQ(problems.size(), 1u);
            EXPECT_EQ(problems[0].setting, Setting::applicationId);
            EXPECT_EQ(problems[0].source, SettingSource::ios);
            EXPECT_EQ(problems[0].key, "PRODUCT_BUNDLE_IDENTIFIER");
            EXPECT_EQ(problems[0].reason, c.reason);
        }
    }
    // Capitals and digits pass, so a mixed-case id ending in a digit gives no problem.
    EXPECT_TRUE(loaded->edit("com.example.Shop2")->problems().empty());
}

/*
 * Drives the lockstep command line end to end against temporary copies of sample projects,
 * checking the exact text, JSON and exit status of export, apply and check. Each test snapshots
 * the project's files before commands that must not write and compares the snapshot afterwards, so
 * any stray write fails the test. The first test chains export, a dry run and a real apply of an
 * edited copy, and check --against. The others cover an identity file that apply refuses, and
 * export outputs that resolve to one of the project's own files.
 */
#include "../support/temp_project.h"
#include "cli/commands.h"
#include "run_lockstep.h"

#include <gtest/gtest.h>

using lockstep::testing::Outcome;
using lockstep::testing::runLockstep;
using lockstep::testing::TempProject;

// export writes the file, apply of a changed copy saves it in one go (a
// dry run first, which writes nothing), and check --against passes after it
// and names what an outside edit changed.
TEST(IdentityCommands, ExportApplyAndCheckAgainstABrandFile)
{
    TempProject p("languages");
    TempProject brands;
    const std::string file = (brands.dir() / "brand.yaml").string();
    ASSERT_EQ(runLockstep({"export", p.path(), "--output", file}).out, "Wrote " + file + "\n");
    const std::string exported = brands.read("brand.yaml");
    // Without --output the export goes to standard output byte for byte, which shows the written
    // file is exactly that text.
    EXPECT_EQ(runLockstep({"export", p.path()}).out, exported);
    EXPECT_EQ(runLockstep({"check", p.path(), "--against", file}).out, p.path() + ": matches " + file + "\n");

    std::string brand = exported;
    // The replaced lengths match the searched text: "name: Shop" and "name: Mart" are both 10
    // characters and "version: 1.2.3" is 14, so nothing after them is cut or left over.
    brand.replace(brand.find("name: Shop"), 10, "name: Mart");
    brand.replace(brand.find("version: 1.2.3"), 14, "version: 2.0.0");
    brands.write("brand.yaml", brand);
    const auto before = p.files();
    const Outcome dryRun = runLockstep({"apply", p.path(), file, "--dry-run"});
    EXPECT_EQ(dryRun.status, 0);
    // The build suffix +4 from the pubspec is kept while the part before it takes the brand file's
    // 2.0.0.
    EXPECT_NE(dryRun.out.find("-version: 1.2.3+4 # bumped by the release job\n+version: 2.0.0+4"), std::string::npos)
        << dryRun.out;
    EXPECT_NE(dryRun.out.find("Dry run: nothing was written."), std::string::npos);
    EXPECT_EQ(p.files(), before);

    // After the dry run the project still holds 1.2.3, so checking it against the edited file
    // fails with status 1, and the reported position 5:10 is inside the brand file.
    const Outcome check = runLockstep({"check", p.path(), "--against", file});
    EXPECT_EQ(check.status, 1);
    EXPECT_NE(check.out.find(p.path() + ": pubspec version: expected \"2.0.0\", found \"1.2.3\" (" + file + ":5:10)\n"),
              std::string::npos)
        << check.out;

    const Outcome applied = runLockstep({"apply", p.path(), file});
    EXPECT_EQ(applied.status, 0) << applied.err;
    EXPECT_NE(applied.out.find("Wrote pubspec.yaml\n"), std::string::npos) << applied.out;
    EXPECT_EQ(runLockstep({"check", p.path(), "--against", file}).status, 0);
    // A second apply of the same file finds nothing to change and reports the project by its name.
    EXPECT_EQ(runLockstep({"apply", p.path(), file}).out, "Nothing to change in shop.\n");

    p.replace("android/app/src/main/res/values/strings.xml", "Mart", "Mall");
    // Editing a platform file by hand makes the project drift from the brand file; the JSON report
    // gives the platform, key, both values and a line and column.
    const Outcome drifted = runLockstep({"check", "--json", p.path(), "--against", file});
    EXPECT_EQ(drifted.status, 1);
    EXPECT_EQ(drifted.out, "[{\"path\": \"" + p.path() + "\", \"against\": \"" + file +
                               "\", \"matches\": false, \"differences\": [{\"platform\": \"android\", \"key\": "
                               "\"name\", \"expected\": \"Mart\", \"found\": \"Mall\", \"line\": 3, \"column\": 7}], "
                               "\"unreadablePlatforms\": []}]\n");
}

// A refused file writes nothing and says where, as text and as JSON.
TEST(IdentityCommands, ARefusedFileWritesNothingAndSaysWhere)
{
    TempProject p("shop");
    p.write("brand.yaml", "format: 1\nname: Mart\nid: com.example.mart\nicon:\n  source: icon.png\n");
    const auto before = p.files();
    const std::string file = p.path("brand.yaml").string();
    const Outcome run = runLockstep({"apply", p.path(), file});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "lockstep apply: " + file +
                           ":5:11: icon.source icon.png is not there (no such file beside the identity file). Nothing "
                           "was written.\n");
    const Outcome json = runLockstep({"apply", p.path(), file, "--json"});
    EXPECT_EQ(json.out, "{\"error\": {\"message\": \"" + file +
                            ":5:11: icon.source icon.png is not there (no such file beside the identity file). "
                            "Nothing was written.\", \"path\": \"" +
                            file + "\"}}\n");
    // Leaving out the identity file gives status 2, distinct from the refusal's 1.
    EXPECT_EQ(runLockstep({"apply", p.path()}).status, 2);
    // The one snapshot comparison covers all three runs, the JSON one included.
    EXPECT_EQ(p.files(), before);
}

// An export never takes the place of one of the project's own files, named
// directly or through a link.
TEST(IdentityCommands, ExportRefusesToWriteOverTheProjectsOwnFiles)
{
    TempProject p("languages");
    TempProject elsewhere;
    // The link lies outside the project but resolves to its pubspec, so the third case expects the
    // refusal to name pubspec.yaml.
    std::filesystem::create_symlink(p.path("pubspec.yaml"), elsewhere.dir() / "brand.yaml");
    const auto before = p.files();
    // Each pair is an --output path and the project file it must be reported as.
    for (const auto& [output, own] : std::vector<std::pair<std::string, std::string>>{
             {p.path("pubspec.yaml").string(), "pubspec.yaml"},
             {p.path("android/app/src/main/res/values-de/strings.xml").string(),
              "android/app/src/main/res/values-de/strings.xml"},
             {(elsewhere.dir() / "brand.yaml").string(), "pubspec.yaml"}}) {
        const Outcome run = runLockstep({"export", p.path(), "--output", output});
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err, "lockstep export: cannot write " + output + ": it is the project's " + own +
                               "; give --output the path of a file of its own\n");
    }
    EXPECT_EQ(p.files(), before);
}

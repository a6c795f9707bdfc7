/*
 * Tests `ConfigStore`, which loads each settings record from a project folder by its path relative
 * to that folder. A fixture writes five minimal settings files into a fresh `TempProject` before
 * every test. Each test builds a store on the folder, often removes or rewrites files, and then
 * calls a load method. The load must see the files as they stand at call time. The tests cover the
 * five plain loads, load errors that name the file, the Kotlin script taking precedence over the
 * Groovy one, and the fallback to flavour scripts when the module has no script of its own.
 */
#include "../../support/temp_project.h"
#include "error.h"
#include "fs/access/android_manifest.h"
#include "fs/access/app_build_gradle.h"
#include "fs/access/config_store.h"
#include "fs/access/ios_info_plist.h"
#include "fs/access/ios_xcode_project.h"
#include "fs/access/pubspec_yaml.h"
#include "fs/access/text_file.h"

#include <gtest/gtest.h>

using namespace lockstep;
namespace fs = std::filesystem;

namespace {

// A project folder with the five settings files, made fresh for each test.
class ConfigStoreTest : public ::testing::Test {
protected:
    // Android and iOS take their versions from references (`flutter.versionCode`,
    // `$(FLUTTER_BUILD_NAME)`), so only pubspec.yaml holds literal version values.
    void SetUp() override
    {
        write("pubspec.yaml", "name: shop\nversion: 1.2.3+4\n");
        write("android/app/build.gradle.kts",
              "applicationId = \"com.example.shop\"\nversionCode = flutter.versionCode\n"
              "versionName = flutter.versionName\n");
        write("android/app/src/main/AndroidManifest.xml", "<application android:label=\"Shop\">\n");
        write("ios/Runner/Info.plist", "<key>CFBundleDisplayName</key>\n<string>Shop</string>\n"
                                       "<key>CFBundleShortVersionString</key>\n<string>$(FLUTTER_BUILD_NAME)</string>\n"
                                       "<key>CFBundleVersion</key>\n<string>$(FLUTTER_BUILD_NUMBER)</string>\n");
        write("ios/Runner.xcodeproj/project.pbxproj",
              "{ objects = { C = { buildSettings = { PRODUCT_BUNDLE_IDENTIFIER = com.example.shop; }; }; }; }\n");
    }

    // Overwrites or creates a file at a path relative to the project folder.
    void write(const std::string& relative, const std::string& text) { _project.write(relative, text); }

    lockstep::testing::TempProject _project;
    // Members are initialised in declaration order, so `_project` must stay above this reference
    // for `dir()` to be valid when it is bound.
    const fs::path& _dir = _project.dir();
};

}  // namespace

TEST_F(ConfigStoreTest, LoadsTheFiveRecords)
{
    const ConfigStore store(_dir);
    // The version name is the part of "1.2.3+4" before the plus sign.
    EXPECT_EQ(store.loadPubspecYaml()->versionName(), "1.2.3");
    EXPECT_EQ(store.loadAppBuildGradle()->appId(), "com.example.shop");
    EXPECT_EQ(store.loadAndroidManifest()->label(), "Shop");
    EXPECT_EQ(store.loadIosInfoPlist()->displayName(), "Shop");
    EXPECT_EQ(store.loadIosXcodeProject()->bundleId(), "com.example.shop");
}

TEST_F(ConfigStoreTest, LoadFailuresNameTheFile)
{
    // The store is built before the files change, so every load below reads the files as rewritten
    // here.
    const ConfigStore store(_dir);
    fs::remove(_dir / "ios/Runner/Info.plist");
    // `\xe9` alone is not valid UTF-8. "name: caf" is 9 bytes, so the bad byte is at offset 9, as
    // the message below states.
    write("pubspec.yaml", "name: caf\xe9\nversion: 1.2.3+4\n");
    write("android/app/src/main/AndroidManifest.xml", "<application/>\n");
    try {
        store.loadIosInfoPlist();
        ADD_FAILURE();
    } catch (const Error& error) {
        // The message joins the relative path with the system's error text.
        EXPECT_STREQ(error.what(), "cannot read ios/Runner/Info.plist: No such file or directory");
    }
    try {
        store.loadPubspecYaml();
        ADD_FAILURE();
    } catch (const Error& error) {
        EXPECT_STREQ(error.what(), "cannot read pubspec.yaml: not valid UTF-8 text (byte 9)");
    }
    try {
        store.loadAndroidManifest();
        ADD_FAILURE();
    } catch (const Error& error) {
        // The manifest now lacks `android:label`, and the message for that case names the key and
        // the format.
        EXPECT_STREQ(error.what(), "android:label not found in xml");
    }
}

TEST_F(ConfigStoreTest, ReadsTheGroovyScriptWhenTheKotlinOneIsMissing)
{
    const ConfigStore store(_dir);
    write("android/app/build.gradle", "applicationId 'com.example.groovy'\nversionCode 1\nversionName '1.0'\n");
    // With both scripts present, the Kotlin one is loaded.
    EXPECT_EQ(store.loadAppBuildGradle()->appId(), "com.example.shop") << "the Kotlin script comes first";

    fs::remove(_dir / "android/app/build.gradle.kts");
    const auto gradle = store.loadAppBuildGradle();
    // The path is reported relative to the project folder.
    EXPECT_EQ(gradle->path(), "android/app/build.gradle");
    EXPECT_EQ(gradle->appId(), "com.example.groovy");
    // Only the `versionCode` line changes, and the Groovy quoting of the other values stays as
    // written.
    EXPECT_EQ(gradle->edit({.versionCode = "2"})->updatedContent(),
              "applicationId 'com.example.groovy'\nversionCode 2\nversionName '1.0'\n");

    fs::remove(_dir / "android/app/build.gradle");
    try {
        store.loadAppBuildGradle();
        ADD_FAILURE();
    } catch (const Error& error) {
        // With neither script present, the message names the module folder and both accepted
        // names.
        EXPECT_STREQ(error.what(), "android/app has no build.gradle or build.gradle.kts");
    }
}

TEST_F(ConfigStoreTest, ReadsTheScriptsOfFlavoursWhenTheModuleHasNone)
{
    const ConfigStore store(_dir);
    // The module's own Kotlin script is the one result.
    EXPECT_EQ(store.loadAppBuildGradles().size(), 1u) << "the module's own script comes first";

    fs::remove(_dir / "android/app/build.gradle.kts");
    const std::string versions = "versionCode = flutter.versionCode\nversionName = flutter.versionName\n";
    // `.kts` marks this flavour script as Kotlin, while the `.dev` one below has no such suffix
    // and is read as Groovy.
    write("android/app/build.gradle.prod.kts", "applicationId = \"a.b\"\n" + versions);
    write("android/app/build.gradle.dev", "applicationId 'a.b.dev'\nversionCode 1\nversionName '1.0'\n");
    // A "build.gradle.bak" file is not taken as a script. It is only named in the error below.
    write("android/app/build.gradle.bak", "not a script\n");
    const auto scripts = store.loadAppBuildGradles();
    // The `.bak` file is left out, so exactly the two flavour scripts load.
    ASSERT_EQ(scripts.size(), 2u);
    // Expected in name order: "build.gradle.dev" before "build.gradle.prod.kts".
    EXPECT_EQ(scripts[0]->path(), "android/app/build.gradle.dev");
    EXPECT_EQ(scripts[0]->language(), AppBuildGradle::Language::groovy);
    EXPECT_EQ(scripts[0]->appId(), "a.b.dev");
    EXPECT_EQ(scripts[1]->path(), "android/app/build.gradle.prod.kts");
    EXPECT_EQ(scripts[1]->language(), AppBuildGradle::Language::kotlin);

    fs::remove(_dir / "android/app/build.gradle.prod.kts");
    fs::remove(_dir / "android/app/build.gradle.dev");
    try {
        store.loadAppBuildGradles();
        ADD_FAILURE();
    } catch (const Error& error) {
        // With only the `.bak` file left, the message lists it and explains which names are read.
        EXPECT_STREQ(error.what(),
                     "android/app has no build.gradle or build.gradle.kts; found build.gradle.bak. Lockstep edits the "
                     "module's own script, or the scripts of its flavours (build.gradle.<flavour>.kts): name the one "
                     "your builds use build.gradle.kts (or build.gradle for Groovy)");
    }
}

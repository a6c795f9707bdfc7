#include "../support/temp_project.h"
#include "projects/project_edit.h"
#include "projects/save.h"

#include <gtest/gtest.h>

using namespace lockstep;
using lockstep::testing::TempProject;

TEST(SavePlan, WritesOnlyTheFilesWhoseValuesChanged)
{
    TempProject shop("shop");
    auto project = ValidProject::fromDir(shop.path());
    project = applyEdit(*project, AppNameEdit{"Store", EditTarget::android});
    project = applyEdit(*project, ApplicationIdEdit{"com.example.store", EditTarget::ios});
    // Edited and edited back: nothing to write.
    project = applyEdit(*project, ApplicationIdEdit{"com.example.other", EditTarget::android});
    project = applyEdit(*project, ApplicationIdEdit{"com.example.shop", EditTarget::android});

    const SavePlan plan = planSave(*project);
    ASSERT_EQ(plan.writes.size(), 2u);
    EXPECT_EQ(plan.writes[0].file, "android/app/src/main/AndroidManifest.xml");
    EXPECT_NE(plan.writes[0].after->find("android:label=\"Store\""), std::string::npos);
    EXPECT_EQ(plan.writes[1].file, "ios/Runner.xcodeproj/project.pbxproj");
    EXPECT_NE(plan.writes[1].after->find("PRODUCT_BUNDLE_IDENTIFIER = com.example.store;"), std::string::npos);
}

TEST(SavePlan, AGroovyScriptIsWrittenWhereItWasRead)
{
    TempProject legacy("legacy");
    auto project = ValidProject::fromDir(legacy.path());
    project = applyEdit(*project, AppBuildGradleEdit{.versionCode = "2"});
    const SavePlan plan = planSave(*project);
    ASSERT_EQ(plan.writes.size(), 1u);
    EXPECT_EQ(plan.writes[0].file, "android/app/build.gradle");
    ASSERT_TRUE(savePlanned(*project, plan));
    EXPECT_EQ(legacy.read("android/app/build.gradle"), *plan.writes[0].after);
    EXPECT_FALSE(std::filesystem::exists(legacy.dir() / "android/app/build.gradle.kts"));
}

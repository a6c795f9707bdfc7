#pragma once

#include "projects/project.h"

#include <string>
#include <vector>

namespace lockstep {

// An embedded target (an Apple app extension, widget, watch app, App Clip)
// beside the app it ships in: the store takes it only with the app's version
// and build number, and an id that starts with the app's id and a dot.
struct TargetInStep {
    SupportedPlatform platform = SupportedPlatform::ios;
    EmbeddedTarget target;
    // As builds take them: the pubspec's for a target that refers to it.
    std::string versionName;
    std::string versionNumber;
    // The app's, as its builds take them.
    std::string appId;
    std::string appVersionName;
    std::string appVersionNumber;
    bool idInStep = false;
    bool versionNameInStep = false;
    bool versionNumberInStep = false;
    // A watch app's companion id, where it has one, is the app's id.
    bool companionInStep = true;

    bool inStep() const { return idInStep && versionNameInStep && versionNumberInStep && companionInStep; }
    // What is out of step: "version 1.0 (the app's 2.0.0), build 1 (the app's 7)"; empty when in step.
    std::string drift() const;
};

// Every embedded target of every platform the project read, in the order of
// the platforms and of each project file, with the values shown (pending
// ones included).
std::vector<TargetInStep> targetsInStep(const ValidProject& project);

// A target as one short line: "ShareExtension com.example.app.share 1.0 (1)",
// and ", named Share to Shop" when it has a display name of its own.
std::string targetLine(const TargetInStep& target);

}  // namespace lockstep

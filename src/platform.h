#pragma once

#include <array>
#include <string_view>

namespace lockstep {

// The platforms a project folder can target, in this order: the mobile ones,
// then the desktop and the web. (linuxDesktop, not linux: the compilers of
// GNU dialects, and moc after them, define linux as 1.)
enum class SupportedPlatform { ios, android, macos, web, windows, linuxDesktop };

inline constexpr std::array<SupportedPlatform, 6> allPlatforms = {
    SupportedPlatform::ios, SupportedPlatform::android, SupportedPlatform::macos,
    SupportedPlatform::web, SupportedPlatform::windows, SupportedPlatform::linuxDesktop};

// The platform's folder in a project, and its name in the command line's output.
inline constexpr std::string_view platformName(SupportedPlatform platform)
{
    switch (platform) {
    case SupportedPlatform::ios: return "ios";
    case SupportedPlatform::android: return "android";
    case SupportedPlatform::macos: return "macos";
    case SupportedPlatform::web: return "web";
    case SupportedPlatform::windows: return "windows";
    case SupportedPlatform::linuxDesktop: return "linux";
    }
    return "";
}

}  // namespace lockstep

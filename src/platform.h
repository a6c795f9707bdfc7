#pragma once

#include <string_view>

namespace lockstep {

// The mobile platforms a project folder can target, in this order.
enum class SupportedPlatform { ios, android };

inline constexpr std::string_view platformName(SupportedPlatform platform)
{
    return platform == SupportedPlatform::ios ? "ios" : "android";
}

}  // namespace lockstep

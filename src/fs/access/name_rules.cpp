/*
 * Checks for shown names and ids, each giving the first problem as plain text or nothing when the
 * value passes. The bundle name rule runs the expanded name rule first, which runs
 * requiredTextRule first, so the earliest failing check decides the message.
 */
#include "fs/access/name_rules.h"

#include "fs/access/value_rules.h"

namespace lockstep {

std::optional<std::string> expandedNameRule(std::string_view name, const SettingValue& read)
{
    if (std::optional<std::string> problem = requiredTextRule(name, read))
        return problem;
    // Either opening is refused wherever it stands, even with no closing parenthesis or brace
    // after it.
    if (name.find("$(") != std::string_view::npos || name.find("${") != std::string_view::npos)
        return "cannot contain $( or ${: Xcode's build reads a build setting there";
    return std::nullopt;
}

std::optional<std::string> bundleNameRule(std::string_view name, const SettingValue& read)
{
    if (std::optional<std::string> problem = expandedNameRule(name, read))
        return problem;
    if (name.find_first_of("/\\\";") != std::string_view::npos)
        return "names the app's bundle: cannot contain /, \\, \" or ;";
    if (name.front() == ' ' || name.back() == ' ')
        return "names the app's bundle: cannot begin or end with a blank";
    return std::nullopt;
}

// The read value is not consulted: an id passes or fails on its text alone.
std::optional<std::string> appleBundleIdRule(std::string_view id, const SettingValue&)
{
    return iosBundleIdRule(id);
}

std::optional<std::string> linuxIdRule(std::string_view id, const SettingValue&)
{
    return linuxApplicationIdRule(id);
}

}  // namespace lockstep

#include "fs/access/name_rules.h"

#include "fs/access/value_rules.h"

namespace lockstep {

std::optional<std::string> bundleNameRule(std::string_view name, const SettingValue& read)
{
    if (std::optional<std::string> problem = requiredTextRule(name, read))
        return problem;
    if (name.find_first_of("/\\\"") != std::string_view::npos)
        return "names the app's bundle: cannot contain /, \\ or \"";
    return std::nullopt;
}

std::optional<std::string> appleBundleIdRule(std::string_view id, const SettingValue&)
{
    return iosBundleIdRule(id);
}

std::optional<std::string> reverseDomainIdRule(std::string_view id, const SettingValue&)
{
    if (id.empty())
        return "cannot be empty";
    for (const char c : id) {
        const bool allowed = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
                             c == '-' || c == '.';
        if (!allowed)
            return "can hold only letters A to Z, digits, hyphens, underscores and dots";
    }
    if (id.front() == '.' || id.back() == '.' || id.find("..") != std::string_view::npos)
        return "must be names joined by single dots, like com.example.app";
    return std::nullopt;
}

}  // namespace lockstep

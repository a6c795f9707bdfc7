#include "fs/access/macos_info_plist.h"

#include "fs/access/name_rules.h"
#include "fs/access/not_found_error.h"

namespace lockstep {

namespace {

// A build setting's reference, which the build replaces with that setting.
bool refersToSetting(std::string_view text)
{
    return text.find("$(") != std::string_view::npos || text.find("${") != std::string_view::npos;
}

const SettingDefinition displayNameDefinition{Setting::appName, "CFBundleDisplayName", &expandedNameRule};

}  // namespace

MacosInfoPlist::MacosInfoPlist(Passkey, std::shared_ptr<const std::string> content, SettingValue displayName,
                               PlistPlace place)
    : SettingsRecord(filePath, SettingSource::macos, std::move(content), {std::move(displayName)})
    , _place(place)
{}

const SettingDefinition& MacosInfoPlist::definition(size_t) const
{
    return displayNameDefinition;
}

std::shared_ptr<const MacosInfoPlist> MacosInfoPlist::fromXml(std::shared_ptr<const std::string> content)
{
    const std::string_view text = *content;
    const std::optional<PlistKey> key =
        findPlistKey(text, "<key>CFBundleDisplayName</key>", CommentRanges::of(text, CommentSyntax::xml));
    if (key && key->place && !key->place->empty) {
        const PlistPlace& place = *key->place;
        SettingValue name =
            SettingValue::read(text.substr(place.begin, place.end - place.begin), place.begin, Escaping::xmlText);
        if (!name.loaded.empty() && !refersToSetting(name.loaded))
            return std::make_shared<const MacosInfoPlist>(Passkey{}, std::move(content), std::move(name), place);
    }
    throw NotFoundError("CFBundleDisplayName not found in xml",
                        std::string(filePath) + ": no CFBundleDisplayName of the app's own");
}

std::string MacosInfoPlist::updatedContent() const
{
    if (!isModified())
        return content();
    const std::string& text = content();
    return text.substr(0, _place.begin) + value(0).written() + text.substr(_place.end);
}

std::vector<ValueProblem> MacosInfoPlist::problems() const
{
    if (!isModified())
        return {};
    return readBackProblems(updatedContent());
}

std::vector<ValueProblem> MacosInfoPlist::readBackProblems(std::string_view updated) const
{
    std::shared_ptr<const MacosInfoPlist> again;
    try {
        again = fromXml(std::make_shared<const std::string>(updated));
    } catch (const Error&) {
        return problemsOf(nullptr);
    }
    const std::vector<std::optional<std::string>> read = shownBy(again->values());
    return problemsOf(&read);
}

}  // namespace lockstep

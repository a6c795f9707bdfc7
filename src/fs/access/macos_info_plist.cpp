/*
 * Reads a property list's four values (display name, version, build number and companion app id)
 * by finding each key outside XML comments and noting where its string lies, then writes changed
 * values back into those places. fromXml builds the record; edit and withResolved return new
 * records, the latter marking values whose build-setting reference another record resolves.
 * updatedContent splices in only changed values the list itself holds, in file order, and problems
 * rereads that output through readBackProblems to compare what would be shown.
 */
#include "fs/access/macos_info_plist.h"

#include "fs/access/name_rules.h"
#include "fs/access/value_rules.h"

#include <algorithm>

namespace lockstep {

namespace {

// A build setting's reference, which the build replaces with that setting.
bool refersToSetting(std::string_view text)
{
    // Either reference form counts: "$(PRODUCT_NAME)" as well as "${PRODUCT_NAME}".
    return text.find("$(") != std::string_view::npos || text.find("${") != std::string_view::npos;
}

// Slot order matches the Value enum and definitions, so one slot index serves all three.
constexpr std::array<std::string_view, 4> keys = {"<key>CFBundleDisplayName</key>",
                                                  "<key>CFBundleShortVersionString</key>", "<key>CFBundleVersion</key>",
                                                  "<key>WKCompanionAppBundleIdentifier</key>"};

const std::array<SettingDefinition, 4> definitions = {{
    {Setting::appName, "CFBundleDisplayName", &expandedNameRule},
    {Setting::visibleVersion, "CFBundleShortVersionString", &requiredTextRule},
    {Setting::internalVersion, "CFBundleVersion", &requiredTextRule},
    {Setting::applicationId, "WKCompanionAppBundleIdentifier", &appleBundleIdRule},
}};

}  // namespace

MacosInfoPlist::MacosInfoPlist(Passkey, std::string_view path, SettingSource source,
                               std::shared_ptr<const std::string> content, std::vector<SettingValue> values,
                               std::array<PlistPlace, 4> places)
    : SettingsRecord(path, source, std::move(content), std::move(values))
    , _places(places)
{}

const SettingDefinition& MacosInfoPlist::definition(size_t index) const
{
    return definitions[index];
}

std::shared_ptr<const MacosInfoPlist> MacosInfoPlist::fromXml(std::shared_ptr<const std::string> content)
{
    return fromXml(std::move(content), filePath, SettingSource::macos);
}

std::shared_ptr<const MacosInfoPlist> MacosInfoPlist::fromXml(std::shared_ptr<const std::string> content,
                                                              std::string_view path, SettingSource source)
{
    const std::string_view text = *content;
    const CommentRanges comments = CommentRanges::of(text, CommentSyntax::xml);
    std::vector<SettingValue> values;
    std::array<PlistPlace, 4> places{};
    // Each slot pushes exactly one value, so there are always four and their indices match Value.
    for (size_t slot = 0; slot < keys.size(); ++slot) {
        const std::optional<PlistKey> key = findPlistKey(text, keys[slot], comments, path);
        // An empty display name is none; an empty version is one, to be refused.
        if (!key || !key->place || (slot == displayName && key->place->empty)) {
            values.push_back(SettingValue::missing(Escaping::xmlText));
            continue;
        }
        const PlistPlace& place = *key->place;
        // An empty element such as <string/> reads as an empty value at its place.
        const std::string_view raw =
            place.empty ? std::string_view() : text.substr(place.begin, place.end - place.begin);
        SettingValue read = SettingValue::read(raw, place.begin, Escaping::xmlText);
        // A display name whose decoded text is empty is treated as none, like an empty element.
        if (slot == displayName && read.loaded.empty()) {
            values.push_back(SettingValue::missing(Escaping::xmlText));
            continue;
        }
        values.push_back(std::move(read));
        // Places are kept only for values read; updatedContent writes found values only, so the
        // default place of a missing slot is never used.
        places[slot] = place;
    }
    return std::make_shared<const MacosInfoPlist>(Passkey{}, path, source, std::move(content), std::move(values),
                                                  places);
}

bool MacosInfoPlist::hasOwnDisplayName() const
{
    // A referring display name counts only once withResolved has resolved it.
    return value(displayName).isFound() && (!refersToBuildSetting(displayName) || _resolved[displayName]);
}

bool MacosInfoPlist::refersToBuildSetting(size_t index) const
{
    return value(index).isFound() && refersToSetting(value(index).raw);
}

std::shared_ptr<const MacosInfoPlist> MacosInfoPlist::edit(const Changes& changes) const
{
    // A display name that the app does not show takes no edit, nor a companion id given by reference.
    return edited(*this,
                  {hasOwnDisplayName() ? changes.displayName : std::nullopt, changes.versionName, changes.versionNumber,
                   refersToBuildSetting(companionId) ? std::nullopt : changes.companionId});
}

std::shared_ptr<const MacosInfoPlist>
MacosInfoPlist::withResolved(const std::array<std::optional<IosInfoPlist::Resolved>, 3>& resolved) const
{
    // The resolved array covers display name, version and build number, so the companion id is
    // never resolved.
    auto copy = std::make_shared<MacosInfoPlist>(*this);
    for (size_t slot = 0; slot < resolved.size(); ++slot) {
        // A value the list lacks has nothing to resolve.
        if (!resolved[slot] || !value(slot).isFound())
            continue;
        copy->showResolved(slot, resolved[slot]->value, resolved[slot]->readOnly);
        copy->_resolved[slot] = true;
    }
    return copy;
}

std::string MacosInfoPlist::updatedContent() const
{
    if (!isModified())
        return content();
    // Each changed value of the list's own is written where it was read; an
    // empty <string/> becomes a string element.
    std::vector<size_t> order;
    for (size_t slot = 0; slot < _places.size(); ++slot) {
        // A resolved value is written by the record holding its definition, so the list keeps its
        // reference.
        if (value(slot).isModified() && value(slot).isFound() && !_resolved[slot])
            order.push_back(slot);
    }
    // Slots are spliced in file order so the text is copied forwards once: with places at 120 and
    // 80, the value at 80 is written first, then the bytes up to 120.
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return _places[a].begin < _places[b].begin; });
    const std::string& text = content();
    std::string out;
    size_t copied = 0;
    for (const size_t slot : order) {
        const PlistPlace& place = _places[slot];
        // Copies the bytes between the previous value and this one, then the new value in place of
        // the old.
        out.append(text, copied, place.begin - copied);
        appendPlistValue(out, place, value(slot).written());
        copied = place.end;
    }
    out.append(text, copied);
    return out;
}

std::vector<ValueProblem> MacosInfoPlist::problems() const
{
    if (!isModified())
        return {};
    // Writes the file and rereads it, the full check.
    return readBackProblems(updatedContent());
}

std::vector<ValueProblem> MacosInfoPlist::readBackProblems(std::string_view updated) const
{
    const std::shared_ptr<const MacosInfoPlist> again =
        fromXml(std::make_shared<const std::string>(updated), path(), source());
    // The rewritten text is parsed again with the same path and source, and what it would show is
    // compared with the pending values.
    std::vector<std::optional<std::string>> read = shownBy(again->values());
    for (size_t slot = 0; slot < _places.size(); ++slot) {
        // A value the list lacks is lacked still; a resolved one is written
        // where its setting is defined, and here its reference must stand as it did.
        if (!value(slot).isFound() && !again->value(slot).isFound())
            read[slot] = value(slot).shown();
        else if (_resolved[slot] && again->value(slot).raw == value(slot).raw)
            read[slot] = value(slot).shown();
        else if (!again->value(slot).isFound())
            read[slot].reset();
    }
    return problemsOf(&read);
}

}  // namespace lockstep

#include "fs/access/ios_info_plist.h"

#include "error.h"
#include "fs/access/comment_ranges.h"
#include "fs/access/line_text.h"
#include "fs/access/name_rules.h"
#include "fs/access/not_found_error.h"
#include "fs/access/text_file.h"
#include "fs/access/value_escaping.h"
#include "fs/access/value_rules.h"

#include <algorithm>
#include <array>

namespace lockstep {

namespace {

constexpr std::string_view displayNameKey = "<key>CFBundleDisplayName</key>";
// Names the app in a file without a display name key.
constexpr std::string_view bundleNameKey = "<key>CFBundleName</key>";

enum Slot { displayNameSlot, versionNameSlot, versionNumberSlot, slotCount };

constexpr std::array<std::string_view, slotCount> keys = {displayNameKey, "<key>CFBundleShortVersionString</key>",
                                                          "<key>CFBundleVersion</key>"};

const std::array<SettingDefinition, slotCount> definitions = {{
    {Setting::appName, "CFBundleDisplayName", &expandedNameRule},
    {Setting::visibleVersion, "CFBundleShortVersionString", &requiredTextRule},
    {Setting::internalVersion, "CFBundleVersion", &requiredTextRule},
}};

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// What one read of the file found for each setting: whether its key stands
// there and the string after it.
struct PlistScan {
    std::array<std::optional<PlistKey>, slotCount> keys;
    std::array<std::optional<SettingValue>, slotCount> fields;
};

PlistScan scan(std::string_view text, std::string_view nameKey, const CommentRanges& comments, std::string_view path)
{
    PlistScan found;
    for (size_t slot = 0; slot < slotCount; ++slot) {
        found.keys[slot] = findPlistKey(text, slot == displayNameSlot ? nameKey : keys[slot], comments, path);
        if (found.keys[slot] && found.keys[slot]->place) {
            const PlistPlace& place = *found.keys[slot]->place;
            const std::string_view raw =
                place.empty ? std::string_view() : text.substr(place.begin, place.end - place.begin);
            found.fields[slot] = SettingValue::read(raw, place.begin, Escaping::xmlText);
        }
    }
    return found;
}

// What follows a key, for a message: "<integer>", "<true/>", or "nothing" at
// the end of the text.
std::string elementAfterKey(std::string_view text, size_t keyBegin)
{
    size_t at = text.find('>', keyBegin);
    at = text.find('>', at == std::string_view::npos ? text.size() : at + 1);  // past </key>
    while (at != std::string_view::npos && at + 1 < text.size()) {
        at = text.find_first_not_of(" \t\r\n", at + 1);
        if (at == std::string_view::npos || text.compare(at, 4, "<!--") != 0)
            break;
        at = text.find("-->", at);
        if (at != std::string_view::npos)
            at += 2;
    }
    if (at == std::string_view::npos || at >= text.size() || text[at] != '<')
        return "no element";
    const size_t end = text.find('>', at);
    return echoedValue(text.substr(at, end == std::string_view::npos ? std::string_view::npos : end + 1 - at), 30);
}

size_t lineStartOf(std::string_view text, size_t offset)
{
    const size_t newline = offset == 0 ? std::string_view::npos : text.rfind('\n', offset - 1);
    return newline == std::string_view::npos ? 0 : newline + 1;
}

}  // namespace

// The string is <string>text</string>, or an empty <string/>.
void appendPlistValue(std::string& out, const PlistPlace& place, const std::string& written)
{
    if (place.empty)
        out.append("<string>").append(written).append("</string>");
    else
        out.append(written);
}

std::optional<PlistKey> findPlistKey(std::string_view text, std::string_view key, const CommentRanges& comments,
                                     std::string_view path)
{
    const auto lineOf = [&](size_t offset) {
        return std::to_string(std::count(text.begin(), text.begin() + static_cast<ptrdiff_t>(offset), '\n') + 1);
    };
    size_t at = 0;
    while ((at = text.find(key, at)) != std::string_view::npos) {
        if (comments.contains(at)) {
            at += key.size();
            continue;
        }
        for (size_t again = text.find(key, at + key.size()); again != std::string_view::npos;
             again = text.find(key, again + key.size())) {
            if (comments.contains(again))
                continue;
            const std::string_view name = key.substr(5, key.size() - 11);  // within <key>...</key>
            throw NotFoundError("values missing in xml", std::string(path) + " line " + lineOf(again) + ": " +
                                                             std::string(name) +
                                                             " is given a second time (first on line " + lineOf(at) +
                                                             "); keep one, since a build reads only one");
        }
        PlistKey read{at, std::nullopt};
        size_t next = at + key.size();
        for (;;) {
            while (next < text.size() && isBlank(text[next]))
                ++next;
            if (text.compare(next, 4, "<!--") != 0)
                break;
            const size_t close = text.find("-->", next + 4);
            next = close == std::string_view::npos ? text.size() : close + 3;
        }
        const std::string_view rest = text.substr(next);
        if (rest.starts_with("<string>")) {
            const size_t valueBegin = next + 8;
            const size_t close = text.find('<', valueBegin);
            if (close != std::string_view::npos && text.compare(close, 9, "</string>") == 0)
                read.place = PlistPlace{valueBegin, close, false};
        } else {
            size_t afterName = 7;  // "<string"
            while (afterName < rest.size() && isBlank(rest[afterName]))
                ++afterName;
            if (rest.starts_with("<string") && rest.compare(afterName, 2, "/>") == 0)
                read.place = PlistPlace{next, next + afterName + 2, true};
        }
        return read;
    }
    return std::nullopt;
}

IosInfoPlist::IosInfoPlist(Passkey, std::string_view path, std::shared_ptr<const std::string> content,
                           std::vector<SettingValue> values, std::array<PlistPlace, 3> places,
                           std::optional<size_t> bundleNameKeyLine)
    : SettingsRecord(path, SettingSource::ios, std::move(content), std::move(values))
    , _places(places)
    , _bundleNameKeyLine(bundleNameKeyLine)
{}

const SettingDefinition& IosInfoPlist::definition(size_t index) const
{
    return definitions[index];
}

std::string IosInfoPlist::insertedDisplayNameLines() const
{
    const std::string_view keyLine = lineAt(content(), *_bundleNameKeyLine);
    const std::string_view indent = keyLine.substr(0, keyLine.find_first_not_of(" \t"));
    const std::string_view lineEnd = keyLine.ends_with('\r') ? "\r\n" : "\n";
    std::string lines;
    lines.append(indent).append(displayNameKey).append(lineEnd);
    lines.append(indent)
        .append("<string>")
        .append(value(displayNameIndex).written())
        .append("</string>")
        .append(lineEnd);
    return lines;
}

std::shared_ptr<const IosInfoPlist> IosInfoPlist::fromXml(std::shared_ptr<const std::string> content,
                                                          std::string_view path)
{
    const CommentRanges comments = CommentRanges::of(*content, CommentSyntax::xml);
    PlistScan found = scan(*content, displayNameKey, comments, path);
    std::optional<size_t> bundleNameKeyLine;
    bool noAppName = false;
    if (!found.fields[displayNameSlot]) {
        // Older files name the app with CFBundleName alone. A display name key
        // followed by something other than a string is passed over as devices
        // pass it over, and CFBundleName is the name then; it is rewritten in
        // place, since a second display name key would make the list invalid.
        const bool displayNameKeyThere = found.keys[displayNameSlot].has_value();
        PlistScan byBundleName = scan(*content, bundleNameKey, comments, path);
        if (byBundleName.fields[displayNameSlot]) {
            if (!displayNameKeyThere)
                bundleNameKeyLine = lineStartOf(*content, byBundleName.keys[displayNameSlot]->keyBegin);
            found = std::move(byBundleName);
        } else {
            noAppName = !displayNameKeyThere && !byBundleName.keys[displayNameSlot];
        }
    }
    for (size_t slot = 0; slot < slotCount; ++slot) {
        if (found.fields[slot])
            continue;
        const std::string where = std::string(path) + ": ";
        if (slot == displayNameSlot && noAppName)
            throw NotFoundError("values missing in xml", where + "neither CFBundleDisplayName nor CFBundleName found");
        // A key followed by anything but a string holds no value Lockstep can write.
        const std::string key(definitions[slot].key);
        if (!found.keys[slot])
            throw NotFoundError("values missing in xml", where + key + " not found");
        const size_t keyBegin = found.keys[slot]->keyBegin;
        const std::string line =
            std::to_string(std::count(content->begin(), content->begin() + static_cast<ptrdiff_t>(keyBegin), '\n') + 1);
        throw NotFoundError("values missing in xml", std::string(path) + " line " + line + ": " + key + " holds " +
                                                         elementAfterKey(*content, keyBegin) +
                                                         ", not the <string> that can be read and written");
    }
    std::vector<SettingValue> values;
    std::array<PlistPlace, slotCount> places;
    for (size_t slot = 0; slot < slotCount; ++slot) {
        values.push_back(std::move(*found.fields[slot]));
        places[slot] = *found.keys[slot]->place;
    }
    return std::make_shared<const IosInfoPlist>(Passkey{}, path, content, std::move(values), places, bundleNameKeyLine);
}

std::shared_ptr<const IosInfoPlist>
IosInfoPlist::withResolved(const std::array<std::optional<Resolved>, 3>& resolved) const
{
    auto copy = std::make_shared<IosInfoPlist>(*this);
    for (size_t slot = 0; slot < slotCount; ++slot) {
        if (!resolved[slot])
            continue;
        copy->showResolved(slot, resolved[slot]->value, resolved[slot]->readOnly);
        copy->_resolved[slot] = true;
    }
    return copy;
}

std::string IosInfoPlist::updatedContent() const
{
    if (!isModified())
        return content();
    // Each changed value is written where it was read; an empty <string/>
    // becomes a string element. Without a display name key, CFBundleName stays
    // and a display name key is inserted before its line.
    std::vector<std::pair<size_t, size_t>> order;  // (offset, slot)
    for (size_t slot = 0; slot < slotCount; ++slot) {
        if (value(slot).isModified() && !_resolved[slot] && !(slot == displayNameIndex && _bundleNameKeyLine))
            order.emplace_back(_places[slot].begin, slot);
    }
    const bool insert = _bundleNameKeyLine && value(displayNameIndex).isModified() && !_resolved[displayNameIndex];
    if (insert)
        order.emplace_back(*_bundleNameKeyLine, slotCount);
    std::sort(order.begin(), order.end());
    const std::string& text = content();
    std::string out;
    out.reserve(text.size() + 64);
    size_t copied = 0;
    for (const auto& [offset, slot] : order) {
        out.append(text, copied, offset - copied);
        if (slot == slotCount) {
            out.append(insertedDisplayNameLines());
            copied = offset;
            continue;
        }
        const PlistPlace& place = _places[slot];
        appendPlistValue(out, place, value(slot).written());
        copied = place.end;
    }
    out.append(text, copied);
    return out;
}

std::vector<ValueProblem> IosInfoPlist::problems() const
{
    // Whether a value reads back depends on more than its own line: a value
    // line that also holds a later key, two keys that share a value line, or
    // a display name key inserted before CFBundleName all change which lines
    // a save gives to which key. Info.plist is small, so the full check is
    // cheap enough for every keystroke.
    if (!isModified())
        return {};
    return readBackProblems(updatedContent());
}

std::vector<ValueProblem> IosInfoPlist::readBackProblems(std::string_view updated) const
{
    std::shared_ptr<const IosInfoPlist> again;
    try {
        again = fromXml(std::make_shared<const std::string>(updated), path());
    } catch (const Error&) {
        return problemsOf(nullptr);
    }
    std::vector<std::optional<std::string>> read = shownBy(again->values());
    // A resolved value is written where its setting is defined: here its
    // reference must stand as it did.
    for (size_t slot = 0; slot < slotCount; ++slot) {
        if (_resolved[slot] && again->value(slot).raw == value(slot).raw)
            read[slot] = value(slot).shown();
    }
    return problemsOf(&read);
}

}  // namespace lockstep

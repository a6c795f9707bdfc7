#include "fs/access/ios_info_plist.h"

#include "error.h"
#include "fs/access/ecma_regex.h"
#include "fs/access/line_match.h"
#include "fs/access/line_text.h"
#include "fs/access/not_found_error.h"
#include "fs/access/value_rules.h"
#include "fs/access/text_file.h"
#include "fs/access/value_escaping.h"

#include <array>

namespace lockstep {

namespace {

const EcmaRegex displayNameKeyPattern("<key>CFBundleDisplayName</key>");

const EcmaRegex versionStringKeyPattern("<key>CFBundleShortVersionString</key>");

const EcmaRegex versionNumberKeyPattern("<key>CFBundleVersion</key>");

// Names the app in a file without a display name key.
const EcmaRegex bundleNameKeyPattern("<key>CFBundleName</key>");

constexpr std::string_view displayNameKey = "<key>CFBundleDisplayName</key>";

const EcmaRegex valuePattern(R"((<string>)([^<]+)(</string>.*))");

enum Slot { displayNameSlot, versionNameSlot, versionNumberSlot, slotCount };

const EcmaRegex& keyPattern(size_t slot)
{
    switch (slot) {
    case displayNameSlot: return displayNameKeyPattern;
    case versionNameSlot: return versionStringKeyPattern;
    default: return versionNumberKeyPattern;
    }
}

const std::array<SettingDefinition, slotCount> definitions = {{
    {Setting::appName, "CFBundleDisplayName", &requiredTextRule},
    {Setting::visibleVersion, "CFBundleShortVersionString", &requiredTextRule},
    {Setting::internalVersion, "CFBundleVersion", &requiredTextRule},
}};

// What one scan of the lines found: for each setting, whether its key was
// seen and the value after it; and the line of the display name's key (the
// last one seen before its value).
struct PlistScan {
    std::array<bool, slotCount> keySeen{};
    std::array<std::optional<SettingValue>, slotCount> fields;
    std::optional<size_t> displayNameKeyLine;
};

// Scans with `displayNameKey` as the key of the display name.
PlistScan scanLines(const std::string& content, const EcmaRegex& displayNameKey)
{
    PlistScan scan;
    for (const std::string_view line : splitLines(content)) {
        for (size_t slot = 0; slot < slotCount; ++slot) {
            if (scan.keySeen[slot] && !scan.fields[slot]) {
                if (const std::optional<EcmaRegex::Match> match = valuePattern.search(line)) {
                    scan.fields[slot] = SettingValue::read(match->group(line, 2),
                                                           static_cast<size_t>(line.data() - content.data()),
                                                           Escaping::xmlText);
                    continue;
                }
            }
            const EcmaRegex& key = slot == displayNameSlot ? displayNameKey : keyPattern(slot);
            if (!scan.fields[slot] && key.isFoundIn(line)) {
                scan.keySeen[slot] = true;
                // The display name's key line is not looked at for the others.
                if (slot == displayNameSlot) {
                    scan.displayNameKeyLine = static_cast<size_t>(line.data() - content.data());
                    break;
                }
            }
        }
    }
    return scan;
}

// One setting's rewrite during a save: the value on the first line after the
// key's line that carries a string value.
class PlistFieldUpdate {
public:
    PlistFieldUpdate(const EcmaRegex& keyPattern, const EcmaRegex& valuePattern, std::string value)
        : _keyPattern(&keyPattern)
        , _valuePattern(&valuePattern)
        , _value(std::move(value))
    {
    }

    std::optional<std::string> updateLine(std::string_view line)
    {
        if (_keyFound) {
            if (const std::optional<EcmaRegex::Match> match = _valuePattern->search(line)) {
                _done = true;
                return replaceValue(line, *match, _value);
            }
        }
        if (_keyPattern->isFoundIn(line))
            _keyFound = true;
        return std::nullopt;
    }

    bool done() const { return _done; }

private:
    const EcmaRegex* _keyPattern;
    const EcmaRegex* _valuePattern;
    std::string _value;
    bool _keyFound = false;
    bool _done = false;
};

}  // namespace

IosInfoPlist::IosInfoPlist(Passkey, std::string_view path, std::shared_ptr<const std::string> content,
                           std::vector<SettingValue> values, std::optional<size_t> bundleNameKeyLine)
    : SettingsRecord(path, SettingSource::ios, std::move(content), std::move(values))
    , _bundleNameKeyLine(bundleNameKeyLine)
{
}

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
    lines.append(indent).append("<string>").append(value(displayNameIndex).written()).append("</string>").append(lineEnd);
    return lines;
}

std::shared_ptr<const IosInfoPlist> IosInfoPlist::fromXml(std::shared_ptr<const std::string> content,
                                                         std::string_view path)
{
    PlistScan scan = scanLines(*content, displayNameKeyPattern);
    std::optional<size_t> bundleNameKeyLine;
    bool noAppName = false;
    if (!scan.fields[displayNameSlot] && content->find(displayNameKey) == std::string::npos) {
        // Older files name the app with CFBundleName alone.
        PlistScan byBundleName = scanLines(*content, bundleNameKeyPattern);
        if (byBundleName.fields[displayNameSlot]) {
            scan = std::move(byBundleName);
            bundleNameKeyLine = scan.displayNameKeyLine;
        } else {
            noAppName = !byBundleName.keySeen[displayNameSlot];
        }
    }
    for (size_t slot = 0; slot < slotCount; ++slot) {
        if (scan.fields[slot])
            continue;
        const std::string where = std::string(path) + ": ";
        if (slot == displayNameSlot && noAppName)
            throw NotFoundError("values missing in xml", where + "neither CFBundleDisplayName nor CFBundleName found");
        const std::string key(definitions[slot].key);
        throw NotFoundError("values missing in xml",
                            where + (scan.keySeen[slot] ? "no string value after " + key : key + " not found"));
    }
    std::vector<SettingValue> values;
    for (std::optional<SettingValue>& field : scan.fields)
        values.push_back(std::move(*field));
    return std::make_shared<const IosInfoPlist>(Passkey{}, path, content, std::move(values), bundleNameKeyLine);
}

std::string IosInfoPlist::updatedContent() const
{
    if (!isModified())
        return content();
    const SettingValue& displayName = value(displayNameIndex);
    // Without a display name key, the first update walks the CFBundleName key
    // and its value as the load did, writing that value back as it stood, so
    // that the other updates meet the lines the load gave them; a new display
    // name is inserted before the CFBundleName key's line.
    std::array<PlistFieldUpdate, slotCount> updates = {
        _bundleNameKeyLine ? PlistFieldUpdate(bundleNameKeyPattern, valuePattern, displayName.raw)
                           : PlistFieldUpdate(displayNameKeyPattern, valuePattern, displayName.written()),
        PlistFieldUpdate(versionStringKeyPattern, valuePattern, value(versionNameIndex).written()),
        PlistFieldUpdate(versionNumberKeyPattern, valuePattern, value(versionNumberIndex).written())};
    const bool insert = _bundleNameKeyLine && displayName.isModified();
    const std::string inserted = insert ? insertedDisplayNameLines() : std::string();
    return rewriteLines(content(), [&](std::string_view line) -> std::optional<std::string> {
        std::optional<std::string> result;
        for (PlistFieldUpdate& update : updates) {
            if (update.done())
                continue;
            if ((result = update.updateLine(line)))
                break;
        }
        if (insert && line.data() == content().data() + *_bundleNameKeyLine)
            return inserted + (result ? *result : std::string(line));
        return result;
    });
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
    const std::vector<std::optional<std::string>> read = shownBy(again->values());
    return problemsOf(&read);
}

}  // namespace lockstep

/*
 * Reads an Xcode project file into a record of the app's bundle identifier, with optional further
 * build settings as values after it. `read` parses the project structure and takes the identifier
 * from one of three sources, in order: a literal id in the file, an identifier inherited from
 * elsewhere, or a Release reference resolved by the caller. It then collects every literal place
 * holding that id or a dotted extension of it, keeping each place's suffix. Edits produce new
 * records through `edited`. `updatedContent` splices encoded values into those places in text
 * order, and `problems`, `readBackProblems` and `idReadFrom` check that a save would read back as
 * shown.
 */
#include "fs/access/ios_xcode_project.h"

#include "error.h"
#include "fs/access/name_rules.h"
#include "fs/access/not_found_error.h"
#include "fs/access/value_rules.h"
#include "fs/access/xcconfig_file.h"

#include <algorithm>

namespace lockstep {

namespace {

constexpr std::string_view bundleIdKey = "PRODUCT_BUNDLE_IDENTIFIER";

// True when `id` is `base` followed by "." and a suffix.
bool isDottedExtension(std::string_view id, std::string_view base)
{
    // Example: with base "com.a", "com.a.ext" gives 9 > 6, a matching prefix and '.' at [5], so
    // true. "com.ab" fails on 'b', and "com.a." fails on length, so an empty suffix never counts.
    return id.size() > base.size() + 1 && id.starts_with(base) && id[base.size()] == '.';
}

// An identifier written out, not a reference to another build setting.
bool isLiteral(std::string_view id)
{
    // Dollar signs, parentheses, braces, blanks, quotes or line breaks mark a reference or an
    // unusual form, not an id written out; an empty id is never literal.
    return !id.empty() && id.find_first_of("$(){} \t\r\n\"") == std::string_view::npos;
}

// The configuration's identifier, when it has one written out.
const xcode::BuildSetting* literalId(const xcode::BuildConfiguration& configuration)
{
    // A list-valued setting, or one whose value is not literal, gives nullptr, so callers pass
    // over that configuration.
    const xcode::BuildSetting* setting = configuration.setting(bundleIdKey);
    return setting && !setting->isList && isLiteral(setting->value) ? setting : nullptr;
}

// Every configuration that may hold the identifier: the targets', or every
// one of a file without targets.
template <typename Visit>
void forEachConfiguration(const xcode::ProjectStructure& structure, Visit visit)
{
    // Targets' configurations come first, in target order, then loose ones; project-level
    // configurations are not visited here.
    for (const xcode::Target& target : structure.targets) {
        for (const xcode::BuildConfiguration& c : target.configurations)
            visit(c);
    }
    for (const xcode::BuildConfiguration& c : structure.looseConfigurations)
        visit(c);
}

// Looks in targets' and loose configurations first, then in project configurations, and keeps the
// first whose id matches; nullptr when none does.
const xcode::BuildConfiguration* configurationWithId(const xcode::ProjectStructure& structure, std::string_view id)
{
    const xcode::BuildConfiguration* found = nullptr;
    forEachConfiguration(structure, [&](const xcode::BuildConfiguration& c) {
        if (!found && c.id == id)
            found = &c;
    });
    for (const xcode::BuildConfiguration& c : structure.projectConfigurations) {
        if (!found && c.id == id)
            found = &c;
    }
    return found;
}

// The bundle identifier is always value 0 of a record; `definition` returns this for index 0 and
// the build setting lines' definitions after it.
const SettingDefinition bundleIdDefinition{Setting::applicationId, "PRODUCT_BUNDLE_IDENTIFIER", &appleBundleIdRule};

// The value as the file writes it: bare when it stood bare and the syntax
// takes it so (hyphens included), else in quotes.
std::string encodedValue(std::string_view id, bool quoted)
{
    // Bare only when the value stood bare and is non-empty: "com.example-app" stays bare, "My App"
    // becomes "\"My App\"", a value read quoted stays quoted, and an empty value is written as two
    // quotes.
    const bool bare = !quoted && !id.empty() && std::all_of(id.begin(), id.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '.' ||
               c == '-';
    });
    if (bare)
        return std::string(id);
    std::string out = "\"";
    // Only quotes and backslashes get a backslash before them; every other byte is copied as it
    // is.
    for (const char c : id) {
        if (c == '"' || c == '\\')
            out.push_back('\\');
        out.push_back(c);
    }
    out.push_back('"');
    return out;
}

}  // namespace

// With targets, only the app target's Release (or first) configuration counts: a missing app
// target or a non-literal id there gives nullopt, even when other configurations hold literal ids.
std::optional<XcodeAppBundleId> appBundleId(const xcode::ProjectStructure& structure)
{
    if (!structure.targets.empty()) {
        const xcode::Target* app = structure.appTarget();
        const xcode::BuildConfiguration* release = app ? app->releaseOrFirstConfiguration() : nullptr;
        const xcode::BuildSetting* setting = release ? literalId(*release) : nullptr;
        if (!setting)
            return std::nullopt;
        return XcodeAppBundleId{setting->value, setting};
    }
    // No target to go by: the first identifier, or the shortest of which it
    // is a dotted extension.
    std::optional<XcodeAppBundleId> found;
    std::string first;
    for (const xcode::BuildConfiguration& c : structure.looseConfigurations) {
        const xcode::BuildSetting* setting = literalId(c);
        if (!setting)
            continue;
        // Example: loose ids "com.a.dev", "com.a", "com.b" give first "com.a.dev"; "com.a" is
        // shorter and the first extends it, so it is chosen; "com.b" is not. Candidates are
        // measured against the first id, not the current choice.
        if (!found) {
            found = XcodeAppBundleId{setting->value, setting};
            first = setting->value;
        } else if (isDottedExtension(first, setting->value) && setting->value.size() < found->id.size()) {
            found = XcodeAppBundleId{setting->value, setting};
        }
    }
    return found;
}

IosXcodeProject::IosXcodeProject(Passkey, std::string_view path, SettingSource source,
                                 std::shared_ptr<const std::string> content,
                                 std::shared_ptr<const xcode::ProjectStructure> structure,
                                 std::vector<SettingValue> values, std::vector<Place> places, bool inherited)
    : SettingsRecord(path, source, std::move(content), std::move(values))
    , _structure(std::move(structure))
    , _places(std::make_shared<const std::vector<Place>>(std::move(places)))
    , _inherited(inherited)
{}

const SettingDefinition& IosXcodeProject::definition(size_t index) const
{
    return index == 0 ? bundleIdDefinition : _lines->definitions[index - 1];
}

std::shared_ptr<const IosXcodeProject> IosXcodeProject::fromPbxproj(std::shared_ptr<const std::string> content)
{
    return fromPbxproj(std::move(content), filePath, SettingSource::ios);
}

std::shared_ptr<const IosXcodeProject> IosXcodeProject::fromPbxproj(std::shared_ptr<const std::string> content,
                                                                    std::string_view path, SettingSource source)
{
    return read(std::move(content), path, source, std::nullopt);
}

std::shared_ptr<const IosXcodeProject> IosXcodeProject::fromPbxproj(std::shared_ptr<const std::string> content,
                                                                    std::string_view path, SettingSource source,
                                                                    std::string_view inheritedId)
{
    return read(std::move(content), path, source, inheritedId);
}

std::shared_ptr<const IosXcodeProject> IosXcodeProject::fromPbxproj(std::shared_ptr<const std::string> content,
                                                                    std::string_view path, SettingSource source,
                                                                    const ResolvedId& resolved)
{
    return read(std::move(content), path, source, std::nullopt, &resolved);
}

std::shared_ptr<const IosXcodeProject> IosXcodeProject::read(std::shared_ptr<const std::string> content,
                                                             std::string_view path, SettingSource source,
                                                             std::optional<std::string_view> inheritedId,
                                                             const ResolvedId* resolvedId)
{
    auto structure = std::make_shared<const xcode::ProjectStructure>(xcode::readProjectStructure(*content, path));
    const std::optional<XcodeAppBundleId> app = appBundleId(*structure);
    // An inherited id is used only when the file yields no app id of its own and the inherited id
    // is literal.
    const bool inherited = !app && inheritedId && isLiteral(*inheritedId);
    const auto notFound = [&] {
        return NotFoundError("PRODUCT_BUNDLE_IDENTIFIER not found in pbxproj",
                             std::string(path) + ": PRODUCT_BUNDLE_IDENTIFIER not found");
    };
    // The id as the Release configuration writes it, when it is resolved from other build settings.
    std::optional<std::string> reference;
    // The Release value is kept raw, reference or not, and only when there is no literal app id
    // and the caller passes a resolved id.
    if (!app && resolvedId) {
        const xcode::Target* target = structure->appTarget();
        const xcode::BuildConfiguration* release = target ? target->releaseOrFirstConfiguration() : nullptr;
        const xcode::BuildSetting* setting = release ? release->setting(bundleIdKey) : nullptr;
        if (setting && !setting->isList)
            reference = setting->value;
    }
    // None of the three sources gives an id, so the load fails.
    if (!app && !inherited && !reference)
        throw notFound();
    // Precedence is app id, then inherited id, then the resolved id; `resolvedId` is non-null here
    // because `reference` is set only when it is given.
    const std::string id = app ? app->id : inherited ? std::string(*inheritedId) : resolvedId->id;
    std::vector<Place> places;
    // Example: with id "com.a", a configuration holding "com.a.widget" gives a place with suffix
    // ".widget", and an exact match gives suffix "".
    forEachConfiguration(*structure, [&](const xcode::BuildConfiguration& c) {
        const xcode::BuildSetting* setting = literalId(c);
        if (!setting || (setting->value != id && !isDottedExtension(setting->value, id)))
            return;
        // A configuration two targets share is written once.
        if (std::any_of(places.begin(), places.end(), [&](const Place& p) { return p.begin == setting->valueBegin; }))
            return;
        places.push_back(Place{setting->valueBegin, setting->valueEnd, (*content)[setting->valueBegin] == '"',
                               setting->value.substr(id.size())});
    });
    // Sorted by offset so that two reads of the same text list their places alike; `idReadFrom`
    // compares them index by index.
    std::sort(places.begin(), places.end(), [](const Place& a, const Place& b) { return a.begin < b.begin; });
    // With a reference, a file with no literal place still loads: its id is the resolved one.
    if (places.empty() && !reference)
        throw notFound();
    // An inherited identifier is found where its first place stands.
    SettingValue bundleId = SettingValue::read(id,
                                               app              ? app->setting->valueBegin
                                               : places.empty() ? 0
                                                                : places.front().begin,
                                               Escaping::plain);
    // A resolved reference may carry a read-only reason, which the value takes on.
    if (reference && resolvedId)
        bundleId.readOnly = resolvedId->readOnly;
    std::vector<SettingValue> values = {std::move(bundleId)};
    auto record = std::make_shared<IosXcodeProject>(Passkey{}, path, source, content, std::move(structure),
                                                    std::move(values), std::move(places), inherited);
    // Set after construction because the constructor takes no reference.
    record->_reference = std::move(reference);
    return record;
}

// A record with a missing id and no places, for a file where no identifier is wanted; the
// structure is still parsed, so a parse error still throws.
std::shared_ptr<const IosXcodeProject> IosXcodeProject::withoutId(std::shared_ptr<const std::string> content,
                                                                  std::string_view path, SettingSource source)
{
    auto structure = std::make_shared<const xcode::ProjectStructure>(xcode::readProjectStructure(*content, path));
    return std::make_shared<const IosXcodeProject>(Passkey{}, path, source, std::move(content), std::move(structure),
                                                   std::vector<SettingValue>{SettingValue::missing(Escaping::plain)},
                                                   std::vector<Place>{}, false);
}

std::vector<std::optional<std::string>> IosXcodeProject::buildSettingsReadFrom(std::string_view updated) const
{
    return buildSettingsReadFrom(xcode::readProjectStructure(updated, path()));
}

// Each line's value is read from its first configuration, and each listed configuration adds a
// place, with an empty suffix. A missing or list-valued setting throws. Lines with no
// configuration ids are dropped, so value i+1 matches `places[i]` and `definitions[i]`. Earlier
// extra values are replaced, while value 0 keeps its pending state.
std::shared_ptr<const IosXcodeProject> IosXcodeProject::withBuildSettingLines(std::vector<BuildSettingLine> lines) const
{
    auto held = std::make_shared<Lines>();
    std::vector<SettingValue> values = {value(0)};
    for (BuildSettingLine& line : lines) {
        std::vector<Place> places;
        for (const std::string& id : line.configurationIds) {
            const xcode::BuildConfiguration* c = configurationWithId(*_structure, id);
            const xcode::BuildSetting* setting = c ? c->setting(line.key) : nullptr;
            if (!setting || setting->isList)
                throw NotFoundError("build setting not found in pbxproj",
                                    std::string(path()) + ": " + line.key + " not found");
            if (places.empty())
                values.push_back(SettingValue::read(setting->value, setting->valueBegin, Escaping::plain));
            places.push_back(Place{setting->valueBegin, setting->valueEnd, content()[setting->valueBegin] == '"', {}});
        }
        if (places.empty())
            continue;
        held->places.push_back(std::move(places));
        held->lines.push_back(std::move(line));
    }
    for (const BuildSettingLine& line : held->lines)
        held->definitions.push_back(buildSettingDefinition(line.setting, line.key));
    // Content and structure are shared with this record; the bundle id's places are copied.
    auto copy = std::make_shared<IosXcodeProject>(Passkey{}, path(), source(), sharedContent(), _structure,
                                                  std::move(values), std::vector<Place>(*_places), _inherited);
    copy->_reference = _reference;
    copy->_lines = std::move(held);
    return copy;
}

// Returns the value index, counting from 1 past the bundle id, of the first line with this key
// that lists the configuration.
std::optional<size_t> IosXcodeProject::buildSettingIndex(std::string_view key, std::string_view configurationId) const
{
    if (!_lines)
        return std::nullopt;
    for (size_t i = 0; i < _lines->lines.size(); ++i) {
        const BuildSettingLine& line = _lines->lines[i];
        if (line.key == key && std::find(line.configurationIds.begin(), line.configurationIds.end(), configurationId) !=
                                   line.configurationIds.end())
            return i + 1;
    }
    return std::nullopt;
}

// Every other value is left unchanged; `index` must be below `values().size()`.
std::shared_ptr<const IosXcodeProject> IosXcodeProject::editBuildSetting(size_t index, const std::string& value) const
{
    std::vector<std::optional<std::string>> changes(values().size());
    changes[index] = value;
    return edited(*this, changes);
}

std::vector<std::optional<std::string>>
IosXcodeProject::buildSettingsReadFrom(const xcode::ProjectStructure& structure) const
{
    std::vector<std::optional<std::string>> read;
    if (!_lines)
        return read;
    // A line reads back only when every configuration holds it, none as a list, and all hold the
    // same value; otherwise it gives nullopt.
    for (const BuildSettingLine& line : _lines->lines) {
        // Each configuration must hold it again, all alike.
        std::optional<std::string> found;
        for (const std::string& id : line.configurationIds) {
            const xcode::BuildConfiguration* c = configurationWithId(structure, id);
            const xcode::BuildSetting* setting = c ? c->setting(line.key) : nullptr;
            if (!setting || setting->isList || (found && *found != setting->value)) {
                found.reset();
                break;
            }
            found = setting->value;
        }
        read.push_back(found);
    }
    return read;
}

std::string IosXcodeProject::updatedContent() const
{
    // An unmodified record writes its text back byte for byte.
    if (!isModified())
        return content();
    // (place, value written there), in the order of the text.
    std::vector<std::pair<const Place*, std::string>> writes;
    // Each place gets the new id plus its own suffix: new "org.b" at a ".widget" place writes
    // "org.b.widget".
    if (value(0).isModified()) {
        for (const Place& place : *_places)
            writes.emplace_back(&place, bundleId() + place.suffix);
    }
    for (size_t i = 1; i < values().size(); ++i) {
        if (!value(i).isModified())
            continue;
        for (const Place& place : _lines->places[i - 1])
            writes.emplace_back(&place, value(i).shown());
    }
    // Sorted by offset so the copy below walks the text forward once, copying the bytes between
    // places as they stand.
    std::sort(writes.begin(), writes.end(),
              [](const auto& a, const auto& b) { return a.first->begin < b.first->begin; });
    const std::string& text = content();
    std::string out;
    out.reserve(text.size() + writes.size() * 16);
    size_t copied = 0;
    // Example: a place at [10, 15) with copied at 0 appends bytes 0 to 9, then the encoded value,
    // and moves copied to 15.
    for (const auto& [place, written] : writes) {
        out.append(text, copied, place->begin - copied);
        out.append(encodedValue(written, place->quoted));
        copied = place->end;
    }
    out.append(text, copied);
    return out;
}

// Example: loaded "com.a", new "org.b", id "com.a.widget" gives "org.b.widget". An unmodified
// record, a non-literal id or an unrelated id is returned unchanged.
std::string IosXcodeProject::savedIdOf(std::string_view id) const
{
    const std::string& loaded = loadedBundleId();
    if (!isModified() || !isLiteral(id) || (id != loaded && !isDottedExtension(id, loaded)))
        return std::string(id);
    return bundleId() + std::string(id.substr(loaded.size()));
}

std::vector<ValueProblem> IosXcodeProject::problems() const
{
    if (!isModified())
        return {};
    // Each value is written whole in its own place and reads back as written.
    // The app target's Release value is one of them; a file without targets
    // is read again from its values as a save leaves them.
    std::vector<std::optional<std::string>> read = shownBy(values());
    // Without targets, the id a load shows is picked by the first-or-shortest rule, so renaming
    // can change which one wins. The rule is rerun on the values a save would leave.
    if (_structure->targets.empty() && !_inherited) {
        std::optional<std::string> first;
        std::optional<std::string> shortest;
        for (const xcode::BuildConfiguration& c : _structure->looseConfigurations) {
            const xcode::BuildSetting* setting = literalId(c);
            if (!setting)
                continue;
            std::string id = setting->value;
            // A place matched by offset stands for what the save writes there: the new id plus
            // that place's suffix.
            for (const Place& place : *_places) {
                if (place.begin == setting->valueBegin)
                    id = bundleId() + place.suffix;
            }
            if (!isLiteral(id))
                continue;
            if (!first)
                first = shortest = id;
            else if (isDottedExtension(*first, id) && id.size() < shortest->size())
                shortest = id;
        }
        read[0] = shortest;
    }
    return problemsOf(&read);
}

std::vector<ValueProblem> IosXcodeProject::readBackProblems(std::string_view updated) const
{
    // An id that cannot be read again makes every value a problem, through `problemsOf(nullptr)`.
    const std::optional<std::string> again = idReadFrom(updated);
    if (!again)
        return problemsOf(nullptr);
    std::vector<std::optional<std::string>> read = {again};
    if (_lines) {
        try {
            for (std::optional<std::string>& line : buildSettingsReadFrom(xcode::readProjectStructure(updated, path())))
                read.push_back(std::move(line));
        } catch (const Error&) {
            return problemsOf(nullptr);
        }
    }
    return problemsOf(&read);
}

std::optional<std::string> IosXcodeProject::idReadFrom(std::string_view updated) const
{
    // A record without an id writes none, so the shown value stands as read back.
    if (!value(0).isFound())
        return value(0).shown();  // none read, none written
    // The updated text is loaded again with the current id as the resolved one. A literal app id
    // found there replaces the reference; otherwise the reference and each place's suffix must
    // match.
    if (_reference) {
        // A later load resolves the same reference: it must stand as it did,
        // and each place written out hold the id with its suffix again.
        const ResolvedId resolved{bundleId()};
        std::shared_ptr<const IosXcodeProject> again;
        try {
            again = read(std::make_shared<const std::string>(updated), path(), source(), std::nullopt, &resolved);
        } catch (const Error&) {
            return std::nullopt;
        }
        if (!again->_reference)
            return again->bundleId();
        if (*again->_reference != *_reference || again->_places->size() != _places->size())
            return std::nullopt;
        for (size_t i = 0; i < _places->size(); ++i) {
            if ((*again->_places)[i].suffix != (*_places)[i].suffix)
                return std::nullopt;
        }
        return bundleId();
    }
    if (_inherited) {
        // A later load names the identifier again: it must find it where the
        // one read stood, each place with its suffix. Should the app target
        // have gained one of its own, that one is what a load shows. (The
        // source only names problems, and this record reports none.)
        std::shared_ptr<const IosXcodeProject> again;
        try {
            again = read(std::make_shared<const std::string>(updated), path(), SettingSource::ios, bundleId());
        } catch (const Error&) {
            return std::nullopt;
        }
        // The app target gained an id of its own, which a load shows in place of the inherited
        // one.
        if (!again->_inherited)
            return again->bundleId();
        const auto suffixes = [](const std::vector<Place>& places) {
            std::vector<std::string> out;
            for (const Place& place : places)
                out.push_back(place.suffix);
            return out;
        };
        if (suffixes(*again->_places) != suffixes(*_places))
            return std::nullopt;
        return bundleId();
    }
    // A plain record reads back through `appBundleId` on the updated text; a parse error gives
    // nullopt.
    try {
        const xcode::ProjectStructure structure = xcode::readProjectStructure(updated, path());
        if (std::optional<XcodeAppBundleId> app = appBundleId(structure))
            return std::move(app->id);
    } catch (const Error&) {
    }
    return std::nullopt;
}

}  // namespace lockstep

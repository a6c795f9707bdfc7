/*
 * Reads xcconfig text into assignments and includes, and resolves a setting's value for one target
 * and configuration. BuildSettings gathers definitions in layers: the project configuration of the
 * same name comes before the target's, and each layer is its base xcconfig, with includes read
 * where they stand, followed by its own settings. Lookups scan from the end, so the later
 * definition wins. resolve expands references, nested names and modifiers through expand and
 * expandName, tracking one editable place, a pubspec origin, an unset name, or a mix. Includes and
 * expansions stop at maximumDepth.
 */
#include "fs/access/xcode_build_settings.h"

#include <algorithm>
#include <filesystem>

namespace lockstep::xcode {

namespace {

// Deeper than any project goes: a setting that refers to itself, or files
// that include each other.
constexpr int maximumDepth = 32;

// \r counts as a blank, so a CRLF line loses it along with the other trailing blanks.
bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r';
}

bool isNameCharacter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

// The end of the reference that opens at `at` ("$(" or "${"), just past its
// closing bracket; npos when it does not close.
size_t referenceEnd(std::string_view text, size_t at)
{
    // Only the bracket kind that opened is counted, starting at the bracket itself. In $(A$(B))
    // the depth rises to 2 and falls to 0 at the last ), which returns 8.
    const char open = text[at + 1];
    const char close = open == '(' ? ')' : '}';
    int depth = 0;
    for (size_t i = at + 1; i < text.size(); ++i) {
        if (text[i] == open)
            ++depth;
        else if (text[i] == close && --depth == 0)
            return i + 1;
    }
    return std::string_view::npos;
}

bool opensReference(std::string_view text, size_t at)
{
    return text[at] == '$' && at + 1 < text.size() && (text[at + 1] == '(' || text[at + 1] == '{');
}

std::string normalPath(const std::filesystem::path& path)
{
    // lexically_normal folds . and .. and generic_string uses /, so one file reached by two
    // relative paths gives one string for _filesRead and read.
    return path.lexically_normal().generic_string();
}

}  // namespace

std::vector<XcconfigLine> readXcconfig(std::string_view text)
{
    std::vector<XcconfigLine> lines;
    std::vector<std::pair<std::string, size_t>> counts;
    size_t begin = 0;
    // <= reads a last line that has no newline; text ending in a newline yields one more empty
    // line, which adds nothing.
    while (begin <= text.size()) {
        size_t end = text.find('\n', begin);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = text.substr(begin, end - begin);
        // Everything from the first // on is dropped, even within a value, so raw and the value's
        // end stop before it.
        if (const size_t comment = line.find("//"); comment != std::string_view::npos)
            line = line.substr(0, comment);
        while (!line.empty() && isBlank(line.back()))
            line.remove_suffix(1);
        size_t at = 0;
        while (at < line.size() && isBlank(line[at]))
            ++at;
        const std::string_view rest = line.substr(at);
        // Also matches #include?. The path is the text between the first two quotes; a line
        // without both quotes adds nothing.
        if (rest.starts_with("#include")) {
            const size_t open = rest.find('"');
            const size_t close = open == std::string_view::npos ? open : rest.find('"', open + 1);
            if (close != std::string_view::npos)
                lines.push_back({std::nullopt, std::string(rest.substr(open + 1, close - open - 1))});
        } else if (!rest.empty() && isNameCharacter(rest.front())) {
            size_t nameEnd = 0;
            while (nameEnd < rest.size() && isNameCharacter(rest[nameEnd]))
                ++nameEnd;
            size_t next = nameEnd;
            while (next < rest.size() && isBlank(rest[next]))
                ++next;
            // A key followed by anything other than blanks and then =, such as KEY[sdk=iphoneos*]
            // = v, is not read as an assignment.
            if (next < rest.size() && rest[next] == '=') {
                ++next;
                while (next < rest.size() && isBlank(rest[next]))
                    ++next;
                // Offsets are into the whole text. For two blanks then NAME = a b // c at 100, the
                // value runs from 109 to 112 and raw is a b.
                XcconfigAssignment assignment{std::string(rest.substr(0, nameEnd)), std::string(rest.substr(next)),
                                              begin + at + next, begin + line.size(), 0};
                auto count = std::find_if(counts.begin(), counts.end(),
                                          [&](const auto& c) { return c.first == assignment.key; });
                if (count == counts.end())
                    count = counts.insert(counts.end(), {assignment.key, 0});
                assignment.occurrence = count->second++;
                lines.push_back({std::move(assignment), {}});
            }
        }
        begin = end + 1;
    }
    return lines;
}

std::optional<std::string> applyModifier(std::string_view modifier, std::string_view value)
{
    // Touches ASCII only. rfc1034identifier turns each underscore, and each character other than
    // letters, digits, dots and hyphens, into a hyphen, so My App_1 becomes My-App-1. identifier
    // turns non-name characters into underscores and puts one before a leading digit, so 2 go
    // becomes _2_go.
    std::string out(value);
    if (modifier == "lower") {
        std::transform(out.begin(), out.end(), out.begin(), [](char c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; });
    } else if (modifier == "upper") {
        std::transform(out.begin(), out.end(), out.begin(), [](char c) { return c >= 'a' && c <= 'z' ? c - 32 : c; });
    } else if (modifier == "rfc1034identifier") {
        for (char& c : out) {
            if (!isNameCharacter(c) && c != '.' && c != '-')
                c = '-';
            else if (c == '_')
                c = '-';
        }
    } else if (modifier == "c99extidentifier" || modifier == "identifier") {
        for (char& c : out) {
            if (!isNameCharacter(c))
                c = '_';
        }
        if (!out.empty() && out.front() >= '0' && out.front() <= '9')
            out.insert(out.begin(), '_');
    } else {
        return std::nullopt;
    }
    return out;
}

BuildSettings::BuildSettings(const ProjectStructure& structure, const Target& target,
                             const BuildConfiguration& configuration, std::string_view projectFile,
                             std::string_view sourceRoot, const ReadProjectFile& read)
    : _configurationName(configuration.name)
    , _targetName(target.name)
    , _sourceRoot(sourceRoot)
{
    // The project configuration goes in first and the target's after it, so with last-match
    // lookups the target overrides the project; inside each layer, the settings override the base
    // xcconfig.
    for (const BuildConfiguration& c : structure.projectConfigurations) {
        if (c.name == configuration.name) {
            addConfiguration(c, projectFile, sourceRoot, read);
            break;
        }
    }
    addConfiguration(configuration, projectFile, sourceRoot, read);
}

void BuildSettings::addConfiguration(const BuildConfiguration& configuration, std::string_view projectFile,
                                     std::string_view sourceRoot, const ReadProjectFile& read)
{
    if (!configuration.baseConfiguration.empty())
        readXcconfigFile(normalPath(std::filesystem::path(sourceRoot) / configuration.baseConfiguration), read, 0);
    for (const BuildSetting& setting : configuration.settings) {
        if (!setting.isList)
            _definitions.push_back({setting.key, setting.value,
                                    BuildSettingPlace{std::string(projectFile), setting.key, configuration.id}});
    }
}

void BuildSettings::readXcconfigFile(const std::string& path, const ReadProjectFile& read, int depth)
{
    // Past maximumDepth a file is skipped quietly; files that include each other are read again at
    // each level until then.
    if (depth > maximumDepth)
        return;
    const std::optional<std::string> text = read(path);
    if (!text)
        return;
    if (std::find(_filesRead.begin(), _filesRead.end(), path) == _filesRead.end())
        _filesRead.push_back(path);
    for (XcconfigLine& line : readXcconfig(*text)) {
        if (line.assignment) {
            XcconfigAssignment& a = *line.assignment;
            _definitions.push_back({a.key, a.raw, BuildSettingPlace{path, a.key, {}, a.occurrence}});
            continue;
        }
        // Beside the including file first, then in the platform folder.
        const std::filesystem::path beside = std::filesystem::path(path).parent_path() / line.include;
        std::string included = normalPath(beside);
        // The path beside the including file is kept only when read returns text for it; otherwise
        // the path under the source root is used, which adds nothing if it is absent.
        if (!read(included))
            included = normalPath(std::filesystem::path(_sourceRoot) / line.include);
        // Reading the include where it stands puts its lines before the rest of the including
        // file, which can then override them.
        readXcconfigFile(included, read, depth + 1);
    }
}

const BuildSettings::Definition* BuildSettings::lookup(std::string_view key, size_t before, size_t* index) const
{
    // Counts down from before, excluding it: the result is the last definition of key below that
    // index, which is what $(inherited) needs with before set to its own index.
    for (size_t i = std::min(before, _definitions.size()); i-- > 0;) {
        if (_definitions[i].key == key) {
            *index = i;
            return &_definitions[i];
        }
    }
    return nullptr;
}

// Place survives only while the value is exactly one definition's literal text.
struct BuildSettings::Expansion {
    std::string value;
    std::optional<BuildSettingPlace> place;
    std::optional<std::string> undefined;  // the first name nothing sets
    std::optional<std::string> madeFrom;   // the first text that is more than one reference
    bool fromPubspec = false;
    bool tooDeep = false;

    // Keeps the first unset name and the first madeFrom, ORs the flags, and drops the part's
    // place, since a joined value has no single place.
    void take(const Expansion& part)
    {
        value += part.value;
        if (!undefined)
            undefined = part.undefined;
        if (!madeFrom)
            madeFrom = part.madeFrom;
        fromPubspec = fromPubspec || part.fromPubspec;
        tooDeep = tooDeep || part.tooDeep;
    }
};

BuildSettings::Expansion BuildSettings::expandName(std::string_view name, std::string_view ownKey, size_t ownIndex,
                                                   int depth) const
{
    Expansion out;
    if (depth > maximumDepth) {
        out.tooDeep = true;
        return out;
    }
    if (name == "FLUTTER_BUILD_NAME" || name == "FLUTTER_BUILD_NUMBER") {
        // Generated from the pubspec's version for each build.
        out.value = "$(" + std::string(name) + ")";
        out.fromPubspec = true;
        return out;
    }
    // madeFrom with no place makes resolve show these values as read-only.
    if (name == "CONFIGURATION" || name == "TARGET_NAME") {
        out.value = name == "CONFIGURATION" ? _configurationName : _targetName;
        out.madeFrom = "$(" + std::string(name) + "), which Xcode sets";
        return out;
    }
    const bool inherited = name == "inherited";
    size_t index = 0;
    // $(inherited) looks only below the defining line, for the same key; any other name takes the
    // last definition of all, even one set after the line that refers to it.
    const Definition* definition =
        inherited ? lookup(ownKey, ownIndex, &index) : lookup(name, _definitions.size(), &index);
    if (!definition) {
        if (inherited)
            return out;  // nothing below: empty
        if (name == "PRODUCT_NAME")
            return expandName("TARGET_NAME", ownKey, ownIndex, depth + 1);
        // The reference is kept as written; an unset name makes resolve keep the whole original
        // text.
        out.value = "$(" + std::string(name) + ")";
        out.undefined = name;
        return out;
    }
    if (definition->raw.find('$') == std::string::npos) {
        out.value = definition->raw;
        out.place = definition->place;
        return out;
    }
    // The definition's own key and index go along, so an $(inherited) inside it finds what lies
    // below it.
    return expand(definition->raw, definition->key, index, depth + 1, definition->place.file);
}

BuildSettings::Expansion BuildSettings::expand(std::string_view text, std::string_view ownKey, size_t ownIndex,
                                               int depth, std::string_view file) const
{
    // One reference and nothing else: the value is the name's, and so is its place.
    if (text.size() > 3 && opensReference(text, 0) && referenceEnd(text, 0) == text.size()) {
        const std::string_view inner = text.substr(2, text.size() - 3);
        if (!inner.empty() && std::all_of(inner.begin(), inner.end(), isNameCharacter))
            return expandName(inner, ownKey, ownIndex, depth);
    }
    Expansion out;
    // A text that is not one plain reference never gets a place, so resolve shows it as built from
    // this unless a name is unset, too deep, or comes from the pubspec.
    out.madeFrom = std::string(text) + (file.empty() ? "" : " in " + std::string(file));
    size_t at = 0;
    while (at < text.size()) {
        const size_t open = text.find('$', at);
        // A $ that opens no reference stays as text together with what precedes it, and the scan
        // resumes after it.
        if (open == std::string_view::npos || !opensReference(text, open)) {
            const size_t literalEnd = open == std::string_view::npos ? text.size() : open + 1;
            out.value.append(text.substr(at, literalEnd - at));
            at = literalEnd;
            continue;
        }
        out.value.append(text.substr(at, open - at));
        const size_t end = referenceEnd(text, open);
        if (end == std::string_view::npos) {
            out.value.append(text.substr(open));
            break;
        }
        const std::string_view inner = text.substr(open + 2, end - open - 3);
        // A name, then its modifiers: NAME:rfc1034identifier:lower. A name
        // made from other names is resolved first.
        const Expansion name = expand(inner, ownKey, ownIndex, depth + 1, file);
        std::string_view nameText = name.value;
        const size_t colon = nameText.find(':');
        Expansion part = expandName(nameText.substr(0, colon), ownKey, ownIndex, depth + 1);
        // With PRODUCT_NAME = My App, com.example.$(PRODUCT_NAME:rfc1034identifier) yields
        // com.example.My-App; the place of My App is dropped because it is only part of the value.
        part.place.reset();
        // Modifiers apply from left to right and are skipped when the name is unset, so the
        // $(NAME) text stays.
        for (size_t from = colon; from != std::string_view::npos && !part.undefined;) {
            const size_t next = nameText.find(':', from + 1);
            const std::string_view modifier =
                nameText.substr(from + 1, next == std::string_view::npos ? next : next - from - 1);
            const std::optional<std::string> modified = applyModifier(modifier, part.value);
            if (modified)
                part.value = *modified;
            from = next;
        }
        part.take(Expansion{{}, {}, name.undefined, {}, name.fromPubspec, name.tooDeep});
        out.take(part);
        at = end;
    }
    return out;
}

// Checked in order: an unset name or too deep an expansion keeps the original text as read-only, a
// pubspec value is flagged, a single literal gets its place, and anything else is read-only with
// what it was built from.
ResolvedSetting BuildSettings::resolve(std::string_view text, std::string_view file) const
{
    const Expansion e = expand(text, {}, _definitions.size(), 0, file);
    ResolvedSetting resolved;
    resolved.value = e.value;
    if (e.undefined) {
        resolved.value = std::string(text);
        resolved.undefinedName = true;
        resolved.readOnly = "set at build time by $(" + *e.undefined + ")";
    } else if (e.tooDeep) {
        resolved.value = std::string(text);
        resolved.readOnly = "built from " + std::string(text) + ", a build setting that refers to itself";
    } else if (e.fromPubspec) {
        resolved.fromPubspec = true;
    } else if (e.place) {
        resolved.place = e.place;
    } else {
        resolved.readOnly = "built from " + e.madeFrom.value_or(std::string(text));
    }
    return resolved;
}

}  // namespace lockstep::xcode

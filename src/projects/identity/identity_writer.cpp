/*
 * Turns an IdentityDocument into YAML or JSON text. documentEntries first flattens the document
 * into a tree of Entry values in one fixed key order, leaving out absent values and empty
 * mappings. writeYaml and writeJson then walk that same tree, so both formats share one order.
 * YAML keys and values pass through yamlScalar, which keeps text plain only when a YAML reader
 * would read it back as the same string. JSON text goes through the jsonString escaping.
 */
#include "projects/identity/identity_writer.h"

#include "fs/access/value_escaping.h"
#include "projects/identity/identity_keys.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace lockstep {

namespace {

// One key of the document in the order it is written: a scalar or a mapping.
struct Entry {
    std::string key;
    std::optional<std::string> value;  // none for a mapping
    std::vector<Entry> children;
    bool number = false;  // written unquoted in JSON too
};

// Adds a scalar only when the document holds the value, so an absent key is left out rather than
// written empty.
void add(std::vector<Entry>& to, std::string_view key, const std::optional<IdentityDocument::Text>& text)
{
    if (text)
        to.push_back({std::string(key), text->value, {}});
}

// An empty mapping is dropped, so a platform or flavour that ends up with no values leaves no bare
// key behind. The icon key also vanishes when all its parts are absent.
void addMapping(std::vector<Entry>& to, std::string_view key, std::vector<Entry> children)
{
    if (!children.empty())
        to.push_back({std::string(key), std::nullopt, std::move(children)});
}

// Walks platforms() rather than the map, so per-platform keys come out in that list's order,
// whatever order the map's keys sort in. Each platform is keyed by its folder name, and make
// decides what, if anything, to add for it.
template <typename Value, typename Make>
std::vector<Entry> perPlatform(const std::map<SupportedPlatform, Value>& values, Make make)
{
    std::vector<Entry> entries;
    for (const PlatformFacts& facts : platforms()) {
        if (const auto found = values.find(facts.platform); found != values.end())
            make(entries, std::string(facts.folder), found->second);
    }
    return entries;
}

std::vector<Entry> documentEntries(const IdentityDocument& d)
{
    using Text = IdentityDocument::Text;
    std::vector<Entry> top;
    // The format number comes first. It is the only entry marked number, so it is written bare in
    // both YAML and JSON rather than quoted.
    top.push_back({std::string(identity_keys::format), std::to_string(IdentityDocument::format), {}, true});
    const auto platformText = [](std::vector<Entry>& to, std::string key, const Text& text) {
        to.push_back({std::move(key), text.value, {}});
    };
    add(top, identity_keys::name, d.name);
    addMapping(top, identity_keys::names, perPlatform(d.names, platformText));
    add(top, identity_keys::id, d.id);
    addMapping(top, identity_keys::ids, perPlatform(d.ids, platformText));
    add(top, identity_keys::version, d.version);
    add(top, identity_keys::build, d.build);
    // Each platform's own versions become a nested mapping holding version, then build; a platform
    // with neither is dropped by addMapping.
    addMapping(top, identity_keys::versions,
               perPlatform(d.versions, [](std::vector<Entry>& to, std::string key, const auto& own) {
                   std::vector<Entry> values;
                   add(values, identity_keys::version, own.version);
                   add(values, identity_keys::build, own.build);
                   addMapping(to, std::move(key), std::move(values));
               }));
    // Locales are written in the order the Named container iterates them, each as a key under its
    // platform's folder name.
    const auto named = [](std::vector<Entry>& to, std::string key, const IdentityDocument::Named& names) {
        std::vector<Entry> values;
        for (const auto& [locale, text] : names)
            values.push_back({locale, text.value, {}});
        addMapping(to, std::move(key), std::move(values));
    };
    addMapping(top, identity_keys::translations, perPlatform(d.translations, named));
    addMapping(top, identity_keys::listings, perPlatform(d.listings, named));
    // Flavours nest three deep: platform folder, then flavour name, then the four optional values.
    // A flavour with none of them is not written.
    addMapping(top, identity_keys::flavours,
               perPlatform(d.flavours, [](std::vector<Entry>& to, std::string key, const auto& flavours) {
                   std::vector<Entry> byName;
                   for (const auto& [name, flavour] : flavours) {
                       std::vector<Entry> values;
                       add(values, identity_keys::id, flavour.id);
                       add(values, identity_keys::idSuffix, flavour.idSuffix);
                       add(values, identity_keys::name, flavour.name);
                       add(values, identity_keys::versionSuffix, flavour.versionSuffix);
                       addMapping(byName, name, std::move(values));
                   }
                   addMapping(to, std::move(key), std::move(byName));
               }));
    addMapping(top, identity_keys::targets,
               perPlatform(d.targets, [](std::vector<Entry>& to, std::string key, const auto& targets) {
                   std::vector<Entry> byName;
                   for (const auto& [name, target] : targets) {
                       std::vector<Entry> values;
                       add(values, identity_keys::id, target.id);
                       add(values, identity_keys::version, target.version);
                       add(values, identity_keys::build, target.build);
                       addMapping(byName, name, std::move(values));
                   }
                   addMapping(to, std::move(key), std::move(byName));
               }));
    // The icon holds the source and the five variants first, then each platform's current image
    // under current.
    if (d.icon) {
        std::vector<Entry> icon;
        add(icon, identity_keys::source, d.icon->source);
        add(icon, identity_keys::foreground, d.icon->foreground);
        add(icon, identity_keys::background, d.icon->background);
        add(icon, identity_keys::monochrome, d.icon->monochrome);
        add(icon, identity_keys::dark, d.icon->dark);
        add(icon, identity_keys::tinted, d.icon->tinted);
        addMapping(icon, identity_keys::current, perPlatform(d.icon->current, platformText));
        addMapping(top, identity_keys::icon, std::move(icon));
    }
    return top;
}

// Returns true for text a YAML reader could take as a boolean, null, infinity, NaN or number
// rather than a string, so yamlScalar quotes it. The word match ignores case: "Yes" and "NULL"
// both count.
bool isReservedPlain(std::string_view text)
{
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    for (const char* word :
         {"true", "false", "yes", "no", "on", "off", "y", "n", "null", "~", ".inf", "-.inf", "+.inf", ".nan"}) {
        if (lower == word)
            return true;
    }
    // Anything a YAML reader could take for a number, a date or a time:
    // digits, signs, dots, colons, exponents, and the 0x / 0o forms, with no
    // other letter.
    const bool numberLike = std::all_of(text.begin(), text.end(), [](unsigned char c) {
        return std::isdigit(c) || c == '.' || c == '+' || c == '-' || c == '_' || c == ':' || c == 'e' || c == 'E' ||
               c == 'x' || c == 'o' || c == 'X' || c == 'O';
    });
    // Needs at least one digit and fewer than two dots. So "1e5" and "1.2" are reserved, while "e"
    // (no digit) and "1.2.3" (two dots) stay plain.
    return numberLike && std::any_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); }) &&
           std::count(text.begin(), text.end(), '.') < 2;
}

// A scalar as YAML writes it: plain when it reads back as itself, a string,
// else in double quotes.
std::string yamlScalar(std::string_view text)
{
    // Plain text needs no leading or trailing space, no trailing colon, no leading indicator
    // character, no ": " or " #" inside, and no reserved form. "My App" stays plain, while "a: b",
    // "#fff" and "true" are quoted.
    bool plain = !text.empty() && text.front() != ' ' && text.back() != ' ' && text.back() != ':' &&
                 std::string_view("-?:,[]{}#&*!|>'\"%@`").find(text.front()) == std::string_view::npos &&
                 text.find(": ") == std::string_view::npos && text.find(" #") == std::string_view::npos &&
                 !isReservedPlain(text);
    // Any control character, newline and tab included, or DEL also forces quotes.
    for (const char c : text)
        plain = plain && static_cast<unsigned char>(c) >= 0x20 && c != 0x7f;
    if (plain)
        return std::string(text);
    std::string out = "\"";
    for (const char c : text) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\t': out += "\\t"; break;
        case '\r': out += "\\r"; break;
        default:
            // Other control bytes become \x escapes with two hex digits; byte 0x01 is written as
            // \x01.
            if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\x%02X", static_cast<unsigned>(c));
                out += escaped;
            } else {
                out += c;
            }
        }
    }
    return out + "\"";
}

std::string jsonText(std::string_view text)
{
    return '"' + encodeValue(Escaping::jsonString, text) + '"';
}

// Each key is indented two spaces per depth. A scalar follows its key on the same line, while a
// mapping's children start on the next line, one level deeper.
void writeYaml(std::string& out, const std::vector<Entry>& entries, size_t depth)
{
    for (const Entry& entry : entries) {
        out.append(depth * 2, ' ');
        out += yamlScalar(entry.key) + ":";
        if (entry.value) {
            out += " " + (entry.number ? *entry.value : yamlScalar(*entry.value)) + "\n";
        } else {
            out += "\n";
            writeYaml(out, entry.children, depth + 1);
        }
    }
}

// Writes one object. The caller has already written the key, so a nested object opens on the key's
// line and closes at the key's own indent. Every entry but the last ends with a comma.
void writeJson(std::string& out, const std::vector<Entry>& entries, size_t depth)
{
    out += "{\n";
    for (size_t i = 0; i < entries.size(); ++i) {
        const Entry& entry = entries[i];
        out.append((depth + 1) * 2, ' ');
        out += jsonText(entry.key) + ": ";
        if (entry.value)
            out += entry.number ? *entry.value : jsonText(*entry.value);
        else
            writeJson(out, entry.children, depth + 1);
        out += i + 1 < entries.size() ? ",\n" : "\n";
    }
    out.append(depth * 2, ' ');
    out += "}";
}

}  // namespace

// The header comment is the only line outside the entry tree; the reader skips comments.
std::string identityYaml(const IdentityDocument& document)
{
    std::string out = "# Lockstep identity, format " + std::to_string(IdentityDocument::format) +
                      ". Image paths are relative to this file's folder.\n";
    writeYaml(out, documentEntries(document), 0);
    return out;
}

std::string identityJson(const IdentityDocument& document)
{
    std::string out;
    writeJson(out, documentEntries(document), 0);
    // The trailing newline ends the file after the closing brace.
    return out + "\n";
}

}  // namespace lockstep

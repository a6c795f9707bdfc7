/*
 * Parses an icon set's Contents.json into entries that remember the byte span of their objects,
 * and adds to the text by splicing at those spans so that every other byte stays.
 * readIconSetContents supplies the offsets that addIconSetFilename and appendIconSetEntry use, so
 * both must be given the text it read. jsonLiteral quotes each key and value they insert, and the
 * spacing of new members is copied from neighbouring entries through layoutOf.
 */
#include "fs/access/icon_set_contents.h"

#include "fs/access/json_scan.h"

#include <cmath>
#include <cstdio>
#include <memory>

namespace lockstep {

std::optional<int> IconSetEntry::pixels() const
{
    const size_t x = size.find('x');
    if (x == std::string::npos)
        return std::nullopt;
    double width = 0;
    double height = 0;
    double factor = 1;
    // Both sides must read as numbers, be equal and lie in (0, 4096]; "20x40" or "0x0" gives none.
    if (std::sscanf(size.substr(0, x).c_str(), "%lf", &width) != 1 ||
        std::sscanf(size.substr(x + 1).c_str(), "%lf", &height) != 1 || width != height || width <= 0 || width > 4096)
        return std::nullopt;
    // sscanf counts only the number, so "3" reads the same as "3x"; the factor must lie in (0, 8],
    // and an empty scale leaves it at 1.
    if (!scale.empty() && (std::sscanf(scale.c_str(), "%lfx", &factor) != 1 || factor <= 0 || factor > 8))
        return std::nullopt;
    // lround rounds halves away from zero: "83.5x83.5" at "2x" gives 167, and "20x20" at "3x"
    // gives 60.
    return static_cast<int>(std::lround(width * factor));
}

IconSetContents readIconSetContents(std::string_view json)
{
    IconSetContents contents;
    std::optional<JsonValue> root = parseJson(json);
    // Text that does not read, or has no "images" array, returns valid false and no entries.
    if (!root || root->kind != JsonValue::Kind::object)
        return contents;
    const JsonValue* images = root->member("images");
    if (!images || images->kind != JsonValue::Kind::array)
        return contents;
    contents.valid = true;
    // The array's end lies just past its ']', so this is the offset of the ']' itself, where an
    // entry is inserted into an empty list.
    contents.imagesEnd = images->end - 1;
    for (const JsonValue& item : images->items) {
        // Items that are not objects are skipped, so entry indices need not match positions in the
        // array.
        if (item.kind != JsonValue::Kind::object)
            continue;
        IconSetEntry entry;
        entry.size = item.string("size");
        entry.idiom = item.string("idiom");
        entry.scale = item.string("scale");
        entry.platform = item.string("platform");
        if (const JsonValue* filename = item.member("filename"); filename && filename->kind == JsonValue::Kind::string)
            entry.filename = filename->text;
        if (const JsonValue* appearances = item.member("appearances");
            appearances && appearances->kind == JsonValue::Kind::array) {
            // When several luminosity appearances are listed, the last one wins; one without a
            // string "value" yields "".
            for (const JsonValue& a : appearances->items) {
                if (a.kind == JsonValue::Kind::object && a.string("appearance") == "luminosity")
                    entry.appearance = a.string("value");
            }
        }
        entry.begin = item.begin;
        entry.end = item.end;
        contents.entries.push_back(std::move(entry));
    }
    return contents;
}

std::string jsonLiteral(std::string_view value)
{
    std::string out = "\"";
    for (char c : value) {
        if (c == '"' || c == '\\') {
            out.push_back('\\');
            out.push_back(c);
        } else if (static_cast<unsigned char>(c) < 0x20) {
            char buffer[8];
            std::snprintf(buffer, sizeof buffer, "\\u%04x", static_cast<unsigned>(c));
            out.append(buffer);
        } else {
            out.push_back(c);
        }
    }
    out.push_back('"');
    return out;
}

std::string addIconSetFilename(std::string_view json, const IconSetEntry& entry, std::string_view filename)
{
    const MemberLayout layout = layoutOf(json, entry.begin, entry.end);
    const std::string_view object = json.substr(entry.begin, entry.end - entry.begin);
    const size_t firstQuote = object.find('"');
    std::string member = jsonLiteral("filename") + layout.colon + jsonLiteral(filename);
    std::string out(json.substr(0, entry.begin));
    // An entry's span runs from its '{' to just past its '}', so json.substr(entry.end) below
    // resumes right after the closing brace.
    if (firstQuote == std::string_view::npos) {
        // An empty object: the member goes between its braces.
        out.append("{").append(member).append("}");
    } else {
        // Before the first member, and the same break and indent after it.
        out.append(object.substr(0, firstQuote));
        out.append(member);
        out.append(layout.between);
        if (layout.multiline)
            out.append(layout.memberIndent);
        out.append(object.substr(firstQuote));
    }
    out.append(json.substr(entry.end));
    return out;
}

std::string appendIconSetEntry(std::string_view json, const IconSetContents& contents,
                               const std::vector<std::pair<std::string, std::string>>& members)
{
    std::string out;
    // An empty list gets a compact object with no spaces, such as
    // {"size":"20x20","idiom":"iphone"}, placed just before the ']'.
    if (contents.entries.empty()) {
        std::string object = "{";
        for (size_t i = 0; i < members.size(); ++i) {
            if (i)
                object.append(",");
            object.append(jsonLiteral(members[i].first)).append(":").append(jsonLiteral(members[i].second));
        }
        object.append("}");
        out.append(json.substr(0, contents.imagesEnd)).append(object).append(json.substr(contents.imagesEnd));
        return out;
    }
    const IconSetEntry& last = contents.entries.back();
    const MemberLayout layout = layoutOf(json, last.begin, last.end);
    const std::string objectIndent = indentOf(json, last.begin);
    // CRLF is recognised only when the separator is exactly ",\r\n".
    const bool crlf = layout.between == ",\r\n";
    const std::string newline = crlf ? "\r\n" : "\n";
    std::string object = "{";
    if (layout.multiline)
        object.append(newline);
    for (size_t i = 0; i < members.size(); ++i) {
        if (i)
            object.append(layout.between);
        if (layout.multiline)
            object.append(layout.memberIndent);
        object.append(jsonLiteral(members[i].first)).append(layout.colon).append(jsonLiteral(members[i].second));
    }
    if (layout.multiline)
        object.append(newline).append(objectIndent);
    object.append("}");
    // After the last entry, separated from it as it is from the one before.
    std::string separator = ",";
    // With two or more entries, the text between the last two is copied verbatim (for instance
    // ",\n    "), so the new entry is spaced exactly as the others are.
    if (contents.entries.size() >= 2) {
        const IconSetEntry& previous = contents.entries[contents.entries.size() - 2];
        separator = std::string(json.substr(previous.end, last.begin - previous.end));
    } else if (layout.multiline) {
        separator = "," + newline + objectIndent;
    }
    out.append(json.substr(0, last.end)).append(separator).append(object).append(json.substr(last.end));
    return out;
}

}  // namespace lockstep

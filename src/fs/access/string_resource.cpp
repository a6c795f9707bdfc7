/*
 * Finds one named <string> element in an Android resource XML text and builds a one-setting record
 * for it. read() scans each line outside XML comments for a start tag with the name and refuses a
 * second definition, then passes LineSettingsFile a description from describe(), whose storage the
 * record also holds. defines() and mentions() answer without a record: the first needs the whole
 * element on one line, the second any start tag of that name. stringResourceName() takes the name
 * out of an "@string/" reference.
 */
#include "fs/access/string_resource.h"

#include "fs/access/comment_ranges.h"
#include "fs/access/ecma_regex.h"
#include "fs/access/line_text.h"
#include "fs/access/not_found_error.h"
#include "fs/access/text_file.h"
#include "fs/access/value_rules.h"

namespace lockstep {

namespace {

// The name as a pattern: resource names hold letters, digits, underscores and dots.
std::string escapedName(std::string_view name)
{
    std::string out;
    for (const char c : name) {
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_'))
            out.push_back('\\');
        out.push_back(c);
    }
    return out;
}

// Group 1 is the start tag, group 2 the body up to the end tag (no element
// inside it), group 3 the end tag.
std::string stringPattern(std::string_view name)
{
    // The optional group lets other attributes come before name, and the quote right after the
    // escaped name keeps "app_name" from matching "app_name_short". Since [^<]* stops at the first
    // '<', a body holding markup or running past its line does not match.
    return R"((<string\s(?:[^>]*\s)?name\s*=\s*")" + escapedName(name) + R"("[^>]*>)([^<]*)(</string>))";
}

std::shared_ptr<const OwnedDescription::Storage> describe(std::string path, std::string_view name)
{
    auto storage = std::make_shared<OwnedDescription::Storage>();
    storage->path = std::move(path);
    storage->literal = "\"" + std::string(name) + "\"";
    storage->description = FileDescription{
        .path = storage->path,
        .source = SettingSource::android,
        .settings = {{.definition = {Setting::appName, "string", &requiredTextRule},
                      .literal = storage->literal,
                      .pattern = linePattern(stringPattern(name)),
                      .escaping = Escaping::androidString}},
        .comments = CommentSyntax::xml,
    };
    return storage;
}

}  // namespace

StringResource::StringResource(Passkey, std::shared_ptr<const Storage> storage, std::string name,
                               std::shared_ptr<const std::string> content)
    : OwnedDescription{std::move(storage)}
    , LineSettingsFile(OwnedDescription::storage->description, std::move(content))
    , _name(std::move(name))
{}

std::shared_ptr<const StringResource> StringResource::read(std::string path, std::string_view name,
                                                           std::shared_ptr<const std::string> content)
{
    // A resource defined twice in one file fails the build, and would leave
    // one of its texts unwritten.
    const EcmaRegex startTag(R"(<string\s(?:[^>]*\s)?name\s*=\s*")" + escapedName(name) + "\"");
    const CommentRanges comments = CommentRanges::of(*content, CommentSyntax::xml);
    std::vector<size_t> lines;
    size_t number = 0;
    for (const std::string_view line : splitLines(*content)) {
        ++number;
        const size_t lineStart = static_cast<size_t>(line.data() - content->data());
        // The plain search for the name skips most lines before the regex runs; lineStart, the
        // line's offset in content, places the line against comment ranges taken over the whole
        // text.
        if (line.find(name) != std::string_view::npos && searchOutsideComments(startTag, line, lineStart, comments))
            lines.push_back(number);
    }
    if (lines.size() > 1) {
        const std::string detail = path + " line " + std::to_string(lines[1]) + ": string " + std::string(name) +
                                   " is defined a second time (first on line " + std::to_string(lines[0]) +
                                   "); keep one, since the build refuses a resource defined twice";
        throw NotFoundError(detail, detail);
    }
    // A NotFoundError from building the record is replaced by one naming the path and the string,
    // with the same text for both messages.
    try {
        return std::make_shared<const StringResource>(Passkey{}, describe(path, name), std::string(name),
                                                      std::move(content));
    } catch (const NotFoundError&) {
        throw NotFoundError(path + ": string " + std::string(name) + " not found",
                            path + ": string " + std::string(name) + " not found");
    }
}

bool StringResource::defines(std::string_view content, std::string_view name)
{
    const EcmaRegex pattern(stringPattern(name));
    const CommentRanges comments = CommentRanges::of(content, CommentSyntax::xml);
    bool found = false;
    // Only lines holding the quoted name are tried, and the full pattern must match within one
    // line outside comments; the callback returns false once one does.
    forEachLineContaining(content, "\"" + std::string(name) + "\"", [&](size_t lineStart, std::string_view line) {
        found = searchOutsideComments(pattern, line, lineStart, comments).has_value();
        return !found;
    });
    return found;
}

bool StringResource::mentions(std::string_view content, std::string_view name)
{
    const EcmaRegex pattern(R"(<string\s(?:[^>]*\s)?name\s*=\s*")" + escapedName(name) + "\"");
    return searchOutsideComments(pattern, content, 0, CommentRanges::of(content, CommentSyntax::xml)).has_value();
}

std::optional<std::string> stringResourceName(std::string_view attributeValue)
{
    static constexpr std::string_view prefix = "@string/";
    // "@string/" alone gives nothing, as does "@android:string/x", which lacks the prefix;
    // "@string/app_name" gives "app_name", but "@string/app-name" nothing.
    if (!attributeValue.starts_with(prefix) || attributeValue.size() == prefix.size())
        return std::nullopt;
    const std::string_view name = attributeValue.substr(prefix.size());
    for (const char c : name) {
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '.'))
            return std::nullopt;
    }
    return std::string(name);
}

}  // namespace lockstep

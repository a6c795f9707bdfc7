#include "fs/access/line_settings_file.h"

#include "fs/access/line_match.h"
#include "fs/access/line_text.h"
#include "fs/access/not_found_error.h"
#include "fs/access/text_file.h"
#include "fs/access/value_rules.h"

#include <algorithm>
#include <map>

namespace lockstep {

namespace {

// The quote the value stands in: for a kind that quotes its own values, the
// one it was read in; else one that closes group 1 and opens group 3.
char quoteOf(const LineSetting& setting, std::string_view line, const EcmaRegex::Match& match)
{
    const std::string_view raw = match.group(line, 2);
    if (setting.escaping == Escaping::kotlinValue || setting.escaping == Escaping::groovyValue)
        return decodeValue(setting.escaping, raw) != raw ? raw.front() : 0;
    const std::string_view before = match.group(line, 1);
    const std::string_view after = match.group(line, 3);
    if (!before.empty() && !after.empty() && before.back() == after.front() &&
        (after.front() == '"' || after.front() == '\''))
        return after.front();
    return 0;
}

SettingValue valueOn(const LineSetting& setting, std::string_view line, size_t lineStart, const EcmaRegex::Match& match)
{
    return SettingValue::read(match.group(line, 2), lineStart, setting.escaping, quoteOf(setting, line, match));
}

// The values a load of `text` finds, each absent when its setting is not
// found; a line in a comment holds none.
std::vector<std::optional<SettingValue>> scan(const FileDescription& description, std::string_view text,
                                              const CommentRanges& comments)
{
    const std::vector<LineSetting>& settings = description.settings;
    std::vector<std::optional<SettingValue>> found(settings.size());
    if (description.scan == LineScan::eachOnItsOwn) {
        for (size_t i = 0; i < settings.size(); ++i) {
            forEachLineContaining(text, settings[i].literal, [&](size_t lineStart, std::string_view line) {
                const std::optional<EcmaRegex::Match> match =
                    searchOutsideComments(*settings[i].pattern, line, lineStart, comments);
                if (match)
                    found[i] = valueOn(settings[i], line, lineStart, *match);
                return !match;
            });
        }
        return found;
    }
    size_t missing = settings.size();
    for (const std::string_view line : splitLines(text)) {
        const size_t lineStart = static_cast<size_t>(line.data() - text.data());
        for (size_t i = 0; i < settings.size() && missing > 0; ++i) {
            if (found[i])
                continue;
            if (const std::optional<EcmaRegex::Match> match =
                    searchOutsideComments(*settings[i].pattern, line, lineStart, comments)) {
                found[i] = valueOn(settings[i], line, lineStart, *match);
                --missing;
                break;
            }
        }
        if (missing == 0)
            break;
    }
    return found;
}

bool isWordCharacter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

// Why a setting was not found: its key may stand in the file with a value
// its pattern cannot take (empty, unquoted, of another type). Then the line
// is named; else the key is missing.
std::string missingSettingDetail(const FileDescription& description, const LineSetting& setting, std::string_view text,
                                 const CommentRanges& comments)
{
    const std::string key(setting.definition.key);
    const std::string_view literal = setting.literal;
    for (size_t at = literal.empty() ? text.npos : text.find(literal); at != text.npos;
         at = text.find(literal, at + 1)) {
        const size_t end = at + literal.size();
        // A longer name that holds the key (versionNameSuffix, flutter.versionCode) is another thing.
        const bool inLongerName =
            (end < text.size() && isWordCharacter(text[end]) && isWordCharacter(literal.back())) ||
            (at > 0 && (isWordCharacter(text[at - 1]) || text[at - 1] == '.') && isWordCharacter(literal.front()));
        if (comments.contains(at) || inLongerName)
            continue;
        const size_t lineNumber = static_cast<size_t>(std::count(text.begin(), text.begin() + at, '\n')) + 1;
        const size_t newline = text.rfind('\n', at);
        std::string_view line = lineAt(text, newline == text.npos ? 0 : newline + 1);
        const size_t first = line.find_first_not_of(" \t");
        line = first == line.npos ? std::string_view() : line.substr(first);
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t'))
            line.remove_suffix(1);
        return std::string(description.path) + " line " + std::to_string(lineNumber) + ": " + key +
               " holds no value that can be read there: " + echoedValue(line);
    }
    return std::string(description.path) + ": " + key + " not found";
}

// The values of `text`, or the first setting missing.
std::vector<SettingValue> readValues(const FileDescription& description, std::string_view text,
                                     const CommentRanges& comments)
{
    std::vector<std::optional<SettingValue>> found = scan(description, text, comments);
    std::vector<SettingValue> values;
    values.reserve(found.size());
    for (size_t i = 0; i < found.size(); ++i) {
        if (!found[i] && description.settings[i].optional) {
            values.push_back(SettingValue::missing(description.settings[i].escaping));
            continue;
        }
        if (!found[i]) {
            const std::string detail = missingSettingDetail(description, description.settings[i], text, comments);
            throw NotFoundError(description.notFoundText.empty() ? detail : std::string(description.notFoundText),
                                detail);
        }
        values.push_back(std::move(*found[i]));
    }
    if (description.afterRead)
        description.afterRead(values);
    return values;
}

// What a scan of `text` passes over: its comments and the stretches that hold
// values of something else.
CommentRanges passedOver(const FileDescription& description, std::string_view text)
{
    CommentRanges ranges = CommentRanges::of(text, description.comments);
    if (description.otherValues)
        ranges = ranges.with(description.otherValues(text));
    return ranges;
}

// Every repeat of the value read, wherever it stands, written anew; other
// repeats and every other byte as they are.
std::string rewriteRepeats(const std::string& text, const LineSetting& setting, const SettingValue& value,
                           const CommentRanges& passed)
{
    std::vector<std::pair<size_t, std::string>> rewritten;
    forEachLineContaining(text, setting.repeatLiteral, [&](size_t lineStart, std::string_view line) {
        std::string out;
        size_t copied = 0;
        size_t from = 0;
        bool changed = false;
        while (from <= line.size()) {
            const std::optional<EcmaRegex::Match> match = setting.repeatPattern->search(line, from);
            if (!match)
                break;
            from = std::max(match->end(), match->start() + 1);
            const auto [valueStart, valueEnd] = match->groups[2];
            if (passed.overlaps(lineStart + match->start(), lineStart + valueEnd) ||
                decodeValue(setting.escaping, match->group(line, 2)) != value.loaded)
                continue;
            out.append(line.substr(copied, valueStart - copied));
            out.append(value.written());
            copied = valueEnd;
            changed = true;
        }
        if (changed) {
            out.append(line.substr(copied));
            rewritten.emplace_back(lineStart, std::move(out));
        }
        return true;
    });
    return replaceLines(text, rewritten);
}

}  // namespace

LineSettingsFile::LineSettingsFile(const FileDescription& description, std::shared_ptr<const std::string> content)
    : LineSettingsFile(description, content, std::make_shared<const CommentRanges>(passedOver(description, *content)))
{}

LineSettingsFile::LineSettingsFile(const FileDescription& description, std::shared_ptr<const std::string> content,
                                   std::shared_ptr<const CommentRanges> comments)
    : SettingsRecord(description.path, description.source, content, readValues(description, *content, *comments))
    , _description(&description)
    , _comments(std::move(comments))
{}

void LineSettingsFile::resolve(size_t index, std::string shown, std::optional<std::string> readOnly)
{
    _resolved.resize(values().size());
    _resolved[index] = true;
    showResolved(index, std::move(shown), std::move(readOnly));
}

bool LineSettingsFile::isFromPubspec(size_t index) const
{
    const std::vector<std::string_view>& references = _description->settings[index].fromPubspec;
    return std::find(references.begin(), references.end(), value(index).raw) != references.end();
}

std::string LineSettingsFile::updatedContent() const
{
    if (!isModified())
        return content();
    // The settings to write on each line, in the description's order.
    std::map<size_t, std::vector<size_t>> lines;
    std::vector<size_t> repeats;
    for (size_t i = 0; i < values().size(); ++i) {
        const SettingValue& v = value(i);
        // A value the file lacks has no line to be written on; a resolved one
        // is written where its setting is defined.
        if (!v.isModified() || !v.isFound() || isResolved(i))
            continue;
        const LineSetting& setting = _description->settings[i];
        if (setting.rewrite == Rewrite::firstLine) {
            lines[v.line].push_back(i);
            continue;
        }
        if (setting.rewrite == Rewrite::everyRepeat) {
            repeats.push_back(i);
            continue;
        }
        // A line whose first value is another (an intent filter's label) keeps it.
        forEachLineContaining(content(), setting.literal, [&](size_t lineStart, std::string_view line) {
            const std::optional<EcmaRegex::Match> match =
                searchOutsideComments(*setting.pattern, line, lineStart, comments());
            if (match && decodeValue(setting.escaping, match->group(line, 2)) == v.loaded)
                lines[lineStart].push_back(i);
            return true;
        });
    }
    std::vector<std::pair<size_t, std::string>> rewritten;
    for (const auto& [lineStart, settings] : lines) {
        // The matches found on the line as read, written from the last to the
        // first so that each stands where it was found.
        const std::string_view original = lineAt(content(), lineStart);
        std::vector<std::pair<EcmaRegex::Match, size_t>> matches;
        for (const size_t i : settings) {
            if (std::optional<EcmaRegex::Match> match =
                    searchOutsideComments(*_description->settings[i].pattern, original, lineStart, comments()))
                matches.emplace_back(std::move(*match), i);
        }
        std::sort(matches.begin(), matches.end(),
                  [](const auto& a, const auto& b) { return a.first.start() > b.first.start(); });
        std::string line(original);
        size_t limit = line.size();
        for (const auto& [match, i] : matches) {
            if (match.end() > limit)
                continue;  // two settings found on one stretch: the first written keeps it
            line = replaceValue(line, match, value(i).written());
            limit = match.start();
        }
        rewritten.emplace_back(lineStart, std::move(line));
    }
    std::string updated = replaceLines(content(), rewritten);
    for (const size_t i : repeats)
        updated = rewriteRepeats(updated, _description->settings[i], value(i), passedOver(*_description, updated));
    return updated;
}

std::vector<ValueProblem> LineSettingsFile::problems() const
{
    if (!isModified())
        return {};
    // The check below moves the comments that follow a value along with it,
    // which holds while neither the value read nor the one written holds a
    // mark that opens or closes a string or a comment. A value that does (a
    // quoted one, or text no real file holds there, such as an unquoted
    // value with a quote inside) can change how the rest of the file reads:
    // the full check answers for it. The files are small.
    if (_description->comments != CommentSyntax::none) {
        const auto marks = [](std::string_view text) { return text.find_first_of("\"'`/*#<") != text.npos; };
        for (size_t i = 0; i < values().size(); ++i) {
            const SettingValue& v = value(i);
            if (v.isModified() && !isResolved(i) && (marks(v.raw) || marks(v.written())))
                return readBackProblems(updatedContent());
        }
    }
    const std::vector<LineSetting>& settings = _description->settings;
    std::vector<std::optional<std::string>> read = shownBy(values());
    for (size_t i = 0; i < settings.size(); ++i) {
        const SettingValue& v = value(i);
        // A value the file lacks has no line: it is refused for its reason
        // alone; a resolved one is written where its setting is defined.
        if (!v.isModified() || !v.isFound() || isResolved(i))
            continue;
        const std::string_view line = lineAt(content(), v.line);
        const std::optional<EcmaRegex::Match> match =
            searchOutsideComments(*settings[i].pattern, line, v.line, comments());
        if (!match)
            continue;  // not the record's own content; cannot happen
        const std::string written = v.written();
        const std::string rewritten = replaceValue(line, *match, written);
        // The value opens and closes no comment: the line's comments stand, moved.
        const size_t valueBegin = v.line + match->groups[2].first;
        const CommentRanges commentsAfter =
            comments().afterSplice(valueBegin, v.line + match->groups[2].second, written.size());
        // A line break in a value would end the line there.
        const std::string_view lineRead = lineAt(rewritten, 0);
        read[i].reset();
        if (_description->scan == LineScan::eachOnItsOwn) {
            if (const std::optional<EcmaRegex::Match> again =
                    searchOutsideComments(*settings[i].pattern, lineRead, v.line, commentsAfter))
                read[i] = decodeValue(settings[i].escaping, again->group(lineRead, 2));
            continue;
        }
        // The line feeds the first setting, of those not found on an earlier
        // line, whose pattern it holds.
        for (size_t other = 0; other < settings.size(); ++other) {
            if (value(other).line < v.line)
                continue;
            if (const std::optional<EcmaRegex::Match> again =
                    searchOutsideComments(*settings[other].pattern, lineRead, v.line, commentsAfter)) {
                if (other == i)
                    read[i] = decodeValue(settings[i].escaping, again->group(lineRead, 2));
                break;
            }
        }
    }
    return problemsOf(&read);
}

std::vector<ValueProblem> LineSettingsFile::readBackProblems(std::string_view updated) const
{
    std::vector<std::optional<SettingValue>> again = scan(*_description, updated, passedOver(*_description, updated));
    std::vector<std::optional<std::string>> read;
    for (size_t i = 0; i < again.size(); ++i) {
        if (again[i] && isResolved(i))
            // Its reference must stand as it did.
            read.emplace_back(again[i]->raw == value(i).raw ? std::optional(value(i).shown()) : std::nullopt);
        else if (again[i])
            read.emplace_back(again[i]->loaded);
        else if (_description->settings[i].optional && !value(i).isFound())
            read.emplace_back(value(i).shown());  // missing before, missing still
        else if (_description->settings[i].optional)
            read.emplace_back(std::nullopt);
        else
            return problemsOf(nullptr);
    }
    return problemsOf(&read);
}

}  // namespace lockstep

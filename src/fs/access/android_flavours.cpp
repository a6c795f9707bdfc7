/*
 * Reads the productFlavors and buildTypes blocks of a Groovy or Kotlin Android build script and
 * rewrites single values in them in place. `tokens` turns the script into names, strings,
 * punctuation and line breaks, skipping the comment ranges CommentRanges reports. `Reader` walks
 * those tokens to find each container block, and for each entry records the plain-string values it
 * states together with their byte offsets and quote. The public functions edit by replacing bytes
 * at a recorded place. withFlavourValue and withFlavourNamesFollowing then read the script again
 * and throw lockstep::Error when the result does not read back as intended.
 */
#include "fs/access/android_flavours.h"

#include "error.h"
#include "fs/access/value_escaping.h"

#include <algorithm>
#include <array>

namespace lockstep {

namespace {

// The pieces of a build script that its blocks are made of. Comments are
// dropped; a line break is kept, as it ends a statement.
struct Token {
    // A name starts with a letter or underscore and goes on with letters, digits and underscores;
    // punctuation is one byte of {}()=,.; and any other byte is a token of its own kind `other`.
    enum class Kind { name, string, punctuation, lineBreak, other };
    Kind kind = Kind::other;
    std::string_view text;   // a string's text is inside its quotes, as written
    // For a string this is the offset just after its opening quote or quotes, so for a one-quote
    // string `begin - 1` is the quote itself, which place() and appNameQuote read.
    size_t begin = 0;        // byte offset of `text`
    bool escaped = false;    // a string with backslash escapes
    bool templated = false;  // a string with a template ("${appId}.beta"): code
    bool raw = false;        // a string in three quotes, whose backslashes are text
};

// A string's text with its escapes decoded.
std::string decoded(const Token& token)
{
    // Raw strings come back as written. In the others a backslash before n or t gives a line feed
    // or tab, and before any other byte gives that byte alone: `a\"b\\` decodes to a"b\. A lone
    // backslash at the very end is kept.
    if (token.raw)
        return std::string(token.text);
    std::string out;
    for (size_t i = 0; i < token.text.size(); ++i) {
        char c = token.text[i];
        if (c == '\\' && i + 1 < token.text.size()) {
            c = token.text[++i];
            if (c == 'n')
                c = '\n';
            else if (c == 't')
                c = '\t';
        }
        out += c;
    }
    return out;
}

bool isNameStart(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}
bool isNameChar(char c)
{
    return isNameStart(c) || (c >= '0' && c <= '9');
}

// Comments are checked first at every position, so a comment's range wins over whatever byte
// starts it; the scan then resumes at the comment's end offset.
std::vector<Token> tokens(std::string_view s, const CommentRanges& comments)
{
    std::vector<Token> out;
    size_t i = 0;
    const auto push = [&](Token::Kind kind, size_t begin, size_t end, bool escaped = false, bool templated = false,
                          bool raw = false) {
        out.push_back({kind, s.substr(begin, end - begin), begin, escaped, templated, raw});
    };
    while (i < s.size()) {
        const char c = s[i];
        if (const std::optional<CommentRanges::Range> comment = comments.firstOverlap(i, i + 1)) {
            i = comment->second;
        } else if (c == '\n') {
            push(Token::Kind::lineBreak, i, i + 1);
            ++i;
        } else if (c == ' ' || c == '\t' || c == '\r' || c == '\f') {
            ++i;
        } else if (s.substr(i, 3) == "\"\"\"" || s.substr(i, 3) == "'''") {
            // A string of several lines ends at the same three quotes.
            const size_t end = s.find(s.substr(i, 3), i + 3);
            // An unclosed triple-quoted string runs to the end of the script, and `i` jumps there
            // so nothing after it is tokenized.
            const size_t stop = end == std::string_view::npos ? s.size() : end;
            // Such a string is raw: its backslashes are text, so it is taken as written or not at all.
            const std::string_view text = s.substr(i + 3, stop - i - 3);
            push(Token::Kind::string, i + 3, stop, text.find('\\') != std::string_view::npos,
                 s[i] == '"' && text.find('$') != std::string_view::npos, true);
            i = end == std::string_view::npos ? s.size() : end + 3;
        } else if (c == '"' || c == '\'') {
            // A string on one line; an unclosed one ends with its line.
            size_t j = i + 1;
            bool escaped = false;
            bool templated = false;
            while (j < s.size() && s[j] != c && s[j] != '\n') {
                if (s[j] == '\\') {
                    escaped = true;
                    ++j;
                } else if (s[j] == '$' && c == '"') {
                    templated = true;
                }
                ++j;
            }
            // A backslash as the last byte steps `j` two past it, beyond the end of the script, so
            // it is clamped here.
            const size_t stop = std::min(j, s.size());
            push(Token::Kind::string, i + 1, stop, escaped, templated);
            // The closing quote is consumed only when it was found; an unclosed string stops
            // before its line feed, which then becomes a lineBreak token.
            i = stop < s.size() && s[stop] == c ? stop + 1 : stop;
        } else if (isNameStart(c)) {
            size_t j = i;
            while (j < s.size() && isNameChar(s[j]))
                ++j;
            push(Token::Kind::name, i, j);
            i = j;
        } else if (std::string_view("{}()=,.;").find(c) != std::string_view::npos) {
            push(Token::Kind::punctuation, i, i + 1);
            ++i;
        } else {
            push(Token::Kind::other, i, i + 1);
            ++i;
        }
    }
    return out;
}

// Walks the tokens of one script.
class Reader {
public:
    // The tokens are made once, here; `blocks`, when given, collects the byte range of every entry
    // block container() meets, and `appName` is the resource name appName() matches in a resValue.
    Reader(std::string_view script, CommentSyntax syntax, std::vector<CommentRanges::Range>* blocks = nullptr,
           std::string_view appName = "app_name")
        : _script(script)
        , _appName(appName)
        , _t(tokens(script, CommentRanges::of(script, syntax)))
        , _blocks(blocks)
    {}

    // Any name token productFlavors or buildTypes followed, past line breaks, by `{` opens a
    // container; container() returns the index of its closing brace, so the loop's ++i resumes
    // after it and names inside are not scanned again.
    std::vector<AndroidFlavour> flavours()
    {
        std::vector<AndroidFlavour> found;
        for (size_t i = 0; i < _t.size(); ++i) {
            if (!isName(i, "productFlavors") && !isName(i, "buildTypes"))
                continue;
            const AndroidFlavour::Kind kind =
                isName(i, "productFlavors") ? AndroidFlavour::Kind::flavour : AndroidFlavour::Kind::buildType;
            const size_t open = skipBreaks(i + 1);
            if (!isPunct(open, '{'))
                continue;
            i = container(open, kind, found);
        }
        return found;
    }

private:
    bool is(size_t i, Token::Kind kind) const { return i < _t.size() && _t[i].kind == kind; }
    bool isPunct(size_t i, char c) const { return is(i, Token::Kind::punctuation) && _t[i].text[0] == c; }
    bool isName(size_t i, std::string_view name) const { return is(i, Token::Kind::name) && _t[i].text == name; }
    size_t skipBreaks(size_t i) const
    {
        while (is(i, Token::Kind::lineBreak))
            ++i;
        return i;
    }
    // The index after the brace that closes the one at `open`.
    size_t blockEnd(size_t open) const
    {
        int depth = 0;
        for (size_t i = open; i < _t.size(); ++i) {
            if (isPunct(i, '{'))
                ++depth;
            else if (isPunct(i, '}') && --depth == 0)
                return i + 1;
        }
        return _t.size();
    }
    // A statement ends with its line, a semicolon or its block.
    bool endsStatement(size_t i) const
    {
        // A closing brace ends a statement too, so `beta { applicationId "x" }` on one line is
        // read.
        return i >= _t.size() || is(i, Token::Kind::lineBreak) || isPunct(i, ';') || isPunct(i, '}');
    }

    // The entries of a productFlavors or buildTypes block; returns the index after it.
    size_t container(size_t open, AndroidFlavour::Kind kind, std::vector<AndroidFlavour>& found) const
    {
        const size_t end = blockEnd(open);
        size_t i = open + 1;
        while (i + 1 < end) {
            std::optional<std::string_view> name;
            size_t body = 0;
            static constexpr std::array<std::string_view, 5> calls = {"create", "register", "getByName", "maybeCreate",
                                                                      "named"};
            if (is(i, Token::Kind::name) && std::find(calls.begin(), calls.end(), _t[i].text) != calls.end() &&
                isPunct(i + 1, '(') && is(i + 2, Token::Kind::string) && isPunct(i + 3, ')')) {
                name = _t[i + 2].text;
                body = skipBreaks(i + 4);
                if (isPunct(body, '.') && isName(body + 1, "apply"))
                    body = skipBreaks(body + 2);
            } else if (is(i, Token::Kind::name) && !isName(i, "all") && !isName(i, "configureEach") &&
                       (i == open + 1 || !isPunct(i - 1, '.'))) {
                name = _t[i].text;
                body = skipBreaks(i + 1);
            }
            if (name && isPunct(body, '{')) {
                AndroidFlavour flavour = entry(body, kind, std::string(*name));
                // Every entry block is collected, even a build type that is then left out of
                // `found`, so flavourBlocks covers all of them.
                if (_blocks)
                    _blocks->emplace_back(flavour.blockBegin, flavour.blockEnd);
                if (kind == AndroidFlavour::Kind::flavour || flavour.applicationId || flavour.idByCode ||
                    flavour.applicationIdSuffix || flavour.versionNameSuffix || flavour.appName)
                    found.push_back(std::move(flavour));
                // Jumping past the entry's block keeps names inside it from being taken as
                // entries.
                i = blockEnd(body);
            } else if (isPunct(i, '{')) {
                i = blockEnd(i);
            } else {
                ++i;
            }
        }
        // The closing brace's index, so that the caller's ++i steps past it.
        return end == 0 ? 0 : end - 1;
    }

    // The string value of `key` in the statement at `i` (key "x", key = "x",
    // key("x")), when it is a plain string the statement ends with.
    std::optional<size_t> stringValue(size_t i) const
    {
        size_t v = i + 1;
        const bool call = isPunct(v, '(');
        if (call || isPunct(v, '='))
            ++v;
        if (!is(v, Token::Kind::string))
            return std::nullopt;
        size_t after = v + 1;
        if (call) {
            if (!isPunct(after, ')'))
                return std::nullopt;
            ++after;
        }
        return endsStatement(after) ? std::optional<size_t>(v) : std::nullopt;
    }

    // resValue "string", "app_name", "Beta" or resValue("string", "app_name", "Beta"):
    // the index of the name's string token.
    std::optional<size_t> appName(size_t i) const
    {
        size_t v = i + 1;
        const bool call = isPunct(v, '(');
        if (call)
            ++v;
        if (!is(v, Token::Kind::string) || _t[v].text != "string" || !isPunct(v + 1, ',') ||
            !is(v + 2, Token::Kind::string) || _t[v + 2].text != _appName || !isPunct(v + 3, ',') ||
            !is(v + 4, Token::Kind::string) || _t[v + 4].templated)
            return std::nullopt;
        size_t after = v + 5;
        if (call && !isPunct(after++, ')'))
            return std::nullopt;
        if (!endsStatement(after))
            return std::nullopt;
        return v + 4;
    }

    // What one flavour's block says; statements in nested blocks (an if, a
    // closure) are not the flavour's own and are left out.
    AndroidFlavour entry(size_t open, AndroidFlavour::Kind kind, std::string name) const
    {
        AndroidFlavour flavour{.kind = kind, .name = std::move(name)};
        const size_t end = blockEnd(open);
        flavour.blockBegin = _t[open].begin;
        flavour.blockEnd = _t[end - 1].begin + _t[end - 1].text.size();
        int depth = 0;
        for (size_t i = open; i < end; ++i) {
            if (isPunct(i, '{')) {
                ++depth;
                continue;
            }
            if (isPunct(i, '}')) {
                --depth;
                continue;
            }
            // Only a statement's first word names what it sets.
            const bool first =
                i > open && (is(i - 1, Token::Kind::lineBreak) || isPunct(i - 1, ';') || isPunct(i - 1, '{'));
            if (depth != 1 || !first || !is(i, Token::Kind::name))
                continue;
            if (isName(i, "resValue")) {
                if (const std::optional<size_t> v = appName(i)) {
                    const Token& name = _t[*v];
                    flavour.appName = decoded(name);
                    // A name in three quotes is taken, but not written.
                    flavour.appNameQuote = name.raw ? 0 : _script[name.begin - 1];
                    flavour.appNameBegin = name.begin;
                    flavour.appNameEnd = name.begin + name.text.size();
                    flavour.appNamePlace = place(name);
                }
                continue;
            }
            const std::optional<size_t> v = stringValue(i);
            // An id that is not a plain string is set by code: the flavour's
            // id cannot be told.
            if (isName(i, "applicationId") && (!v || _t[*v].escaped || _t[*v].templated)) {
                if (is(i + 1, Token::Kind::string) || is(i + 1, Token::Kind::name) || isPunct(i + 1, '=') ||
                    isPunct(i + 1, '(')) {
                    flavour.applicationId.reset();
                    flavour.idByCode = true;
                }
                continue;
            }
            if (!v || _t[*v].templated)
                continue;
            const std::string text = decoded(_t[*v]);
            if (isName(i, "applicationId")) {
                // A later plain id replaces code set by an earlier statement.
                flavour.idByCode = false;
                flavour.applicationId = text;
                flavour.idBegin = _t[*v].begin;
                // The decoded length equals the written length here, since escaped ids never reach
                // this branch.
                flavour.idEnd = _t[*v].begin + text.size();
                flavour.idPlace = place(_t[*v]);
            } else if (isName(i, "applicationIdSuffix")) {
                flavour.applicationIdSuffix = text;
                flavour.suffixPlace = place(_t[*v]);
            } else if (isName(i, "versionNameSuffix")) {
                flavour.versionNameSuffix = text;
                flavour.versionSuffixPlace = place(_t[*v]);
            }
        }
        return flavour;
    }

    FlavourValuePlace place(const Token& token) const
    {
        // The quote is '\0' for a raw string, whose text is not rewritten.
        return {token.begin, token.begin + token.text.size(), token.raw ? '\0' : _script[token.begin - 1]};
    }

    std::string_view _script;
    std::string_view _appName;
    std::vector<Token> _t;
    std::vector<CommentRanges::Range>* _blocks;
};

}  // namespace

// Example: with no id of its own, defaultId "com.ex.app" and suffix ".beta" give
// "com.ex.app.beta"; an id by code gives "".
std::string AndroidFlavour::idWith(std::string_view defaultId) const
{
    if (applicationId)
        return *applicationId;
    if (idByCode)
        return {};
    return std::string(defaultId) + applicationIdSuffix.value_or("");
}

const std::optional<std::string>& AndroidFlavour::stated(FlavourValue which) const
{
    switch (which) {
    case FlavourValue::applicationId: return applicationId;
    case FlavourValue::applicationIdSuffix: return applicationIdSuffix;
    case FlavourValue::versionNameSuffix: return versionNameSuffix;
    // appName falls through to the return below, as does any value outside the enum.
    case FlavourValue::appName: break;
    }
    return appName;
}

std::optional<FlavourValuePlace> AndroidFlavour::placeOf(FlavourValue which) const
{
    switch (which) {
    case FlavourValue::applicationId: return idPlace;
    case FlavourValue::applicationIdSuffix: return suffixPlace;
    case FlavourValue::versionNameSuffix: return versionSuffixPlace;
    case FlavourValue::appName: break;
    }
    return appNamePlace;
}

std::string_view flavourValueKey(FlavourValue which)
{
    switch (which) {
    case FlavourValue::applicationId: return "applicationId";
    case FlavourValue::applicationIdSuffix: return "applicationIdSuffix";
    case FlavourValue::versionNameSuffix: return "versionNameSuffix";
    case FlavourValue::appName: break;
    }
    return "resValue";
}

namespace {

// Two passes, so that a flavour named like a build type is found before it.
const AndroidFlavour* flavourNamed(const std::vector<AndroidFlavour>& flavours, std::string_view name)
{
    // A product flavour first: a build type of the same name comes second.
    for (const AndroidFlavour::Kind kind : {AndroidFlavour::Kind::flavour, AndroidFlavour::Kind::buildType}) {
        for (const AndroidFlavour& flavour : flavours) {
            if (flavour.kind == kind && flavour.name == name)
                return &flavour;
        }
    }
    return nullptr;
}

}  // namespace

// Checks run in order: the name not found, the id made by code, an id set only by its suffix, the
// value not stated, and the value in three quotes. The list names only what readAndroidFlavours
// kept, so build types that state nothing are absent from it.
std::optional<std::string> flavourValueRefusal(const std::vector<AndroidFlavour>& flavours, std::string_view path,
                                               std::string_view name, FlavourValue which)
{
    const AndroidFlavour* flavour = flavourNamed(flavours, name);
    if (!flavour) {
        std::string list;
        for (const AndroidFlavour& f : flavours)
            list += (list.empty() ? "" : ", ") + f.name;
        return "no flavour or build type " + std::string(name) + " in " + std::string(path) +
               (list.empty() ? ": it has none that states an id, name or version suffix" : ": it has " + list);
    }
    const std::string what = flavour->kind == AndroidFlavour::Kind::flavour ? "flavour" : "build type";
    const std::string key(flavourValueKey(which));
    if (which == FlavourValue::applicationId && flavour->idByCode)
        return "the " + what + " " + flavour->name + " makes its applicationId by code in " + std::string(path) +
               ": edit it there";
    if (which == FlavourValue::applicationId && !flavour->applicationId && flavour->applicationIdSuffix)
        return "the " + what + " " + flavour->name +
               " sets an applicationIdSuffix, not an applicationId of its own, "
               "in " +
               std::string(path) + ": set its suffix";
    if (!flavour->stated(which)) {
        const std::string line = which == FlavourValue::appName ? "resValue line of the app's name" : key + " line";
        return "the " + what + " " + flavour->name + " sets no " +
               (which == FlavourValue::appName ? std::string("app name") : key) + " as a plain string: add the " +
               line + " in " + std::string(path) + " first";
    }
    // A place with quote 0 is a value in three quotes.
    if (!flavour->placeOf(which) || !flavour->placeOf(which)->quote)
        return "the " + key + " of the " + what + " " + flavour->name + " in " + std::string(path) +
               " stands in three quotes, which Lockstep does not write";
    return std::nullopt;
}

std::string withFlavourValue(std::string_view script, std::string_view path, std::string_view name, FlavourValue which,
                             std::string_view text, CommentSyntax syntax, std::string_view appName)
{
    const std::vector<AndroidFlavour> flavours = readAndroidFlavours(script, syntax, appName);
    if (const std::optional<std::string> refusal = flavourValueRefusal(flavours, path, name, which))
        throw Error("cannot write the " + std::string(flavourValueKey(which)) + " \"" + std::string(text) +
                    "\": " + *refusal);
    // Not null: flavourValueRefusal has just found it.
    const AndroidFlavour& flavour = *flavourNamed(flavours, name);
    const FlavourValuePlace place = *flavour.placeOf(which);
    std::string out(script);
    // The new text is encoded for the quote the old value stood in and replaces only the bytes
    // inside those quotes.
    out.replace(place.begin, place.end - place.begin, encodeValue(Escaping::gradleString, text, place.quote));
    const std::vector<AndroidFlavour> after = readAndroidFlavours(out, syntax, appName);
    const AndroidFlavour* written = flavourNamed(after, name);
    // Reading again checks that the written value is read as that same plain string; if it is read
    // as code, or not at all, stated() differs and the function throws instead of returning the
    // script.
    if (!written || written->stated(which) != std::optional<std::string>(text))
        throw Error("cannot write the " + std::string(flavourValueKey(which)) + " \"" + std::string(text) +
                    "\" of the flavour " + flavour.name + " to " + std::string(path) + ": it would not read back");
    return out;
}

std::vector<AndroidFlavour> readAndroidFlavours(std::string_view script, CommentSyntax syntax, std::string_view appName)
{
    return Reader(script, syntax, nullptr, appName).flavours();
}

std::vector<CommentRanges::Range> flavourBlocks(std::string_view script, CommentSyntax syntax)
{
    std::vector<CommentRanges::Range> blocks;
    Reader(script, syntax, &blocks).flavours();
    return blocks;
}

// Example with base "com.a": "com.a" and "com.a.beta" extend it, "com.ab" does not, and neither
// does "com.a." (a byte must follow the dot).
bool extendsId(std::string_view id, std::string_view base)
{
    return id.starts_with(base) &&
           (id.size() == base.size() || (id.size() > base.size() + 1 && id[base.size()] == '.'));
}

std::string withFlavourIdsFollowing(const std::vector<AndroidFlavour>& flavours, std::string_view script,
                                    std::string_view path, std::string_view oldId, std::string_view newId,
                                    std::vector<AndroidFlavour>* unrelated, CommentSyntax syntax)
{
    std::string out(script);
    if (oldId == newId)
        return out;
    const std::vector<AndroidFlavour> now = readAndroidFlavours(script, syntax);
    const auto sameNames = [](const AndroidFlavour& a, const AndroidFlavour& b) {
        return a.kind == b.kind && a.name == b.name;
    };
    // The two readings must list the same kinds and names in the same order, so that index i names
    // the same flavour in both.
    if (!std::equal(flavours.begin(), flavours.end(), now.begin(), now.end(), sameNames))
        throw Error("cannot write the flavours' application ids in " + std::string(path) +
                    ": its flavours read otherwise after the default id was written");
    // From the last to the first, so that the offsets of the earlier ones hold.
    for (size_t i = now.size(); i-- > 0;) {
        const AndroidFlavour& read = flavours[i];
        // Only an id read the same before and now is followed; one the default-id rewrite already
        // changed differs and is left alone.
        if (!read.applicationId || now[i].applicationId != read.applicationId)
            continue;
        if (!extendsId(*read.applicationId, oldId)) {
            if (unrelated)
                unrelated->insert(unrelated->begin(), read);
            continue;
        }
        // Example: oldId "com.old.app", id "com.old.app.beta" and newId "com.new.app" give
        // "com.new.app.beta".
        const std::string followed = std::string(newId) + read.applicationId->substr(oldId.size());
        out.replace(now[i].idBegin, now[i].idEnd - now[i].idBegin, followed);
    }
    return out;
}

std::string withFlavourNamesFollowing(const std::vector<AndroidFlavour>& flavours, std::string_view script,
                                      std::string_view path, std::string_view oldName, std::string_view newName,
                                      std::vector<AndroidFlavour>* kept, CommentSyntax syntax, std::string_view appName)
{
    std::string out(script);
    if (oldName == newName)
        return out;
    const std::vector<AndroidFlavour> now = readAndroidFlavours(script, syntax, appName);
    const auto sameNames = [](const AndroidFlavour& a, const AndroidFlavour& b) {
        return a.kind == b.kind && a.name == b.name;
    };
    if (!std::equal(flavours.begin(), flavours.end(), now.begin(), now.end(), sameNames))
        throw Error("cannot write the flavours' app names in " + std::string(path) +
                    ": its flavours read otherwise after the default name was written");
    std::vector<size_t> followed;
    // From the last to the first, so that the offsets of the earlier ones hold.
    for (size_t i = now.size(); i-- > 0;) {
        const AndroidFlavour& read = flavours[i];
        // Only names unchanged between the two readings are followed, as for ids above.
        if (!read.appName || now[i].appName != read.appName)
            continue;
        if (*read.appName != oldName) {
            if (kept)
                kept->insert(kept->begin(), read);
            continue;
        }
        // Quote 0 marks a name in three quotes, which is refused rather than written.
        if (!now[i].appNameQuote)
            throw Error("cannot write the app name of the flavour " + read.name + " to " + std::string(path) +
                        ": it stands in three quotes");
        out.replace(now[i].appNameBegin, now[i].appNameEnd - now[i].appNameBegin,
                    encodeValue(Escaping::gradleString, newName, now[i].appNameQuote));
        followed.push_back(i);
    }
    const std::vector<AndroidFlavour> after = readAndroidFlavours(out, syntax, appName);
    for (const size_t i : followed) {
        // The index bound covers a new reading that lists fewer flavours than the old one.
        if (i >= after.size() || after[i].appName != newName)
            throw Error("cannot write the app name \"" + std::string(newName) + "\" of the flavour " +
                        flavours[i].name + " to " + std::string(path) + ": it would not read back");
    }
    return out;
}

}  // namespace lockstep

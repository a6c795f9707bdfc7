/*
 * Turns ECMAScript patterns into PCRE2 patterns, compiles them once in UTF mode, and searches
 * UTF-8 text by byte offset. translate rewrites \s, \d, \w, their negations and '.' into explicit
 * classes, and tracks whether it is inside a bracket class. The constructor compiles the
 * translation, rejects patterns with more groups than the per-thread match block holds, and tries
 * JIT. search fills a thread's shared match block and falls back to the interpreter when the JIT
 * stack runs out. replaceAll calls search repeatedly and steps over empty matches one UTF-8
 * character at a time.
 */
#include "fs/access/ecma_regex.h"

#include "error.h"

// PCRE2 needs the code unit width before its header; 8 selects the byte API whose code type the
// header declares.
#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <memory>

namespace lockstep {

namespace {

// ECMAScript's white space and line terminators, as the members of a class.
constexpr std::string_view spaceSet =
    "\\t\\n\\x0B\\f\\r \\x{A0}\\x{1680}\\x{2000}-\\x{200A}\\x{2028}\\x{2029}\\x{202F}\\x{205F}\\x{3000}\\x{FEFF}";
constexpr std::string_view digitSet = "0-9";
constexpr std::string_view wordSet = "A-Za-z0-9_";

std::string pcreMessage(int code)
{
    PCRE2_UCHAR buffer[256];
    pcre2_get_error_message(code, buffer, sizeof buffer);
    return reinterpret_cast<const char*>(buffer);
}

// One match data block per thread, large enough for every pattern we use.
constexpr uint32_t maxPairs = 32;

pcre2_match_data* threadMatchData()
{
    struct Holder {
        // The constructor refuses any pattern that needs more than maxPairs offset pairs, so every
        // match fits in this block.
        pcre2_match_data* data = pcre2_match_data_create(maxPairs, nullptr);
        ~Holder() { pcre2_match_data_free(data); }
    };
    // thread_local keeps concurrent searches on one shared EcmaRegex from writing the same match
    // data; the block is freed when the thread ends.
    thread_local Holder holder;
    return holder.data;
}

}  // namespace

std::string_view EcmaRegex::Match::group(std::string_view subject, size_t i) const
{
    // An index past the groups and an unset group both give an empty view, the same as a group
    // that matched empty text.
    if (i >= groups.size() || groups[i].first == unset)
        return {};
    return subject.substr(groups[i].first, groups[i].second - groups[i].first);
}

std::string EcmaRegex::translate(std::string_view ecma)
{
    std::string out;
    out.reserve(ecma.size() * 2);
    bool inClass = false;
    for (size_t i = 0; i < ecma.size(); ++i) {
        const char c = ecma[i];
        if (c == '\\' && i + 1 < ecma.size()) {
            const char e = ecma[++i];
            std::string_view set;
            bool negated = false;
            switch (e) {
            case 's': set = spaceSet; break;
            case 'S':
                set = spaceSet;
                negated = true;
                break;
            case 'd': set = digitSet; break;
            case 'D':
                set = digitSet;
                negated = true;
                break;
            case 'w': set = wordSet; break;
            case 'W':
                set = wordSet;
                negated = true;
                break;
            // Other escapes, such as \] or \\, are copied as a pair so the class tracking never
            // takes an escaped ']' as the end of a class.
            default:
                out.push_back('\\');
                out.push_back(e);
                continue;
            }
            // Inside a class the members are spliced in bare, so "[\d_]" becomes "[0-9_]"; a
            // negated set cannot be written as members, so it throws.
            if (inClass) {
                if (negated)
                    throw Error("unsupported regular expression: negated class escape inside a class in " +
                                std::string(ecma));
                out.append(set);
            } else {
                out.append(negated ? "[^" : "[").append(set).append("]");
            }
            continue;
        }
        if (inClass) {
            if (c == ']')
                inClass = false;
            out.push_back(c);
            continue;
        }
        if (c == '[') {
            inClass = true;
            out.push_back(c);
            // ECMAScript closes "[]" and "[^]" at once; ALLOW_EMPTY_CLASS does the same.
            continue;
        }
        // Only outside a class: inside one, '.' is literal and the class branch above copies it.
        if (c == '.') {
            out.append("[^\\n\\r\\x{2028}\\x{2029}]");
            continue;
        }
        out.push_back(c);
    }
    return out;
}

EcmaRegex::EcmaRegex(std::string_view ecmaPattern) : _pattern(ecmaPattern)
{
    const std::string translated = translate(ecmaPattern);
    int errorCode = 0;
    PCRE2_SIZE errorOffset = 0;
    _code =
        pcre2_compile(reinterpret_cast<PCRE2_SPTR>(translated.data()), translated.size(),
                      PCRE2_UTF | PCRE2_DOLLAR_ENDONLY | PCRE2_ALLOW_EMPTY_CLASS, &errorCode, &errorOffset, nullptr);
    if (!_code)
        throw Error("invalid regular expression " + _pattern + ": " + pcreMessage(errorCode));
    uint32_t captures = 0;
    pcre2_pattern_info(_code, PCRE2_INFO_CAPTURECOUNT, &captures);
    // Group 0 takes a pair too, so 31 groups need 32 pairs and pass, while 32 groups fail; the
    // code is freed here because the destructor does not run when the constructor throws.
    if (captures + 1 > maxPairs) {
        pcre2_code_free(_code);
        throw Error("regular expression has too many groups: " + _pattern);
    }
    _groupCount = captures;
    // JIT is an optimisation only; without it the interpreter serves.
    pcre2_jit_compile(_code, PCRE2_JIT_COMPLETE);
}

EcmaRegex::~EcmaRegex()
{
    pcre2_code_free(_code);
}

std::optional<EcmaRegex::Match> EcmaRegex::search(std::string_view subject, size_t from) const
{
    pcre2_match_data* data = threadMatchData();
    const auto* text = reinterpret_cast<PCRE2_SPTR>(subject.data());
    int rc = pcre2_match(_code, text, subject.size(), from, 0, data, nullptr);
    if (rc == PCRE2_ERROR_JIT_STACKLIMIT) {
        // The interpreter keeps its backtracking state on the heap.
        rc = pcre2_match(_code, text, subject.size(), from, PCRE2_NO_JIT, data, nullptr);
    }
    if (rc == PCRE2_ERROR_NOMATCH)
        return std::nullopt;
    if (rc < 0)
        throw Error("cannot search for " + _pattern + ": " + pcreMessage(rc));

    const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(data);
    Match match;
    match.groups.resize(_groupCount + 1, {Match::unset, Match::unset});
    // rc counts pairs up to the highest group that matched; groups past it, and unset ones below
    // it, stay (unset, unset).
    for (size_t i = 0; i <= _groupCount && i < static_cast<size_t>(rc); ++i) {
        if (ovector[2 * i] != PCRE2_UNSET)
            match.groups[i] = {ovector[2 * i], ovector[2 * i + 1]};
    }
    return match;
}

std::string EcmaRegex::replaceAll(std::string_view subject, std::string_view replacement) const
{
    std::string out;
    size_t copied = 0;
    size_t from = 0;
    // Using <= lets an empty match at the very end be found.
    while (from <= subject.size()) {
        const std::optional<Match> match = search(subject, from);
        if (!match)
            break;
        out.append(subject.substr(copied, match->start() - copied));
        out.append(replacement);
        copied = match->end();
        from = match->end();
        // With the pattern "x*" and the replacement "-", the text "ab" matches empty at 0, 1 and
        // 2, which gives "-a-b-". Continuation bytes are skipped so the next start offset falls on
        // a character boundary, which the UTF check of pcre2_match requires.
        if (match->end() == match->start()) {
            // An empty match: step over one whole character.
            if (from >= subject.size())
                break;
            ++from;
            while (from < subject.size() && (static_cast<unsigned char>(subject[from]) & 0xC0) == 0x80)
                ++from;
        }
    }
    out.append(subject.substr(copied));
    return out;
}

}  // namespace lockstep

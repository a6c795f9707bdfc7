#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct pcre2_real_code_8;

namespace lockstep {

// A regular expression written in ECMAScript syntax and applied with
// ECMAScript meaning (no flags: case-sensitive, not multi-line) to UTF-8 text.
// The escapes whose meaning differs between ECMAScript and PCRE2 ('.', \s, \S,
// \d, \w, '$') are rewritten before compiling. Offsets are byte offsets into
// the searched text, so a rewrite splices bytes and leaves the rest untouched.
//
// A compiled expression is immutable and may be used from several threads.
// A search never recurses on the call stack, so no line length can crash it;
// a search that exceeds the engine's limits throws lockstep::Error.
class EcmaRegex {
public:
    struct Match {
        static constexpr size_t unset = static_cast<size_t>(-1);
        // (start, end) byte offsets of group 0 (the whole match) and of each
        // capturing group; a group that took no part is (unset, unset).
        std::vector<std::pair<size_t, size_t>> groups;

        size_t start() const { return groups[0].first; }
        size_t end() const { return groups[0].second; }
        // The text of group i, empty when the group did not take part.
        std::string_view group(std::string_view subject, size_t i) const;
    };

    // Throws lockstep::Error when the pattern does not compile.
    explicit EcmaRegex(std::string_view ecmaPattern);
    ~EcmaRegex();
    EcmaRegex(const EcmaRegex&) = delete;
    EcmaRegex& operator=(const EcmaRegex&) = delete;

    // The leftmost match at or after byte offset `from`, or nothing.
    std::optional<Match> search(std::string_view subject, size_t from = 0) const;
    bool isFoundIn(std::string_view subject) const { return search(subject).has_value(); }
    // Replaces every match by `replacement` taken literally.
    std::string replaceAll(std::string_view subject, std::string_view replacement) const;

    const std::string& pattern() const { return _pattern; }

    // The PCRE2 pattern that gives `ecmaPattern` its ECMAScript meaning.
    static std::string translate(std::string_view ecmaPattern);

private:
    std::string _pattern;
    pcre2_real_code_8* _code = nullptr;
    size_t _groupCount = 0;
};

}  // namespace lockstep

/*
 * Locates lines by the byte offset where they start, visits only the lines that hold a literal,
 * and splices replacement lines back into the text, copying every byte outside them.
 */
#include "fs/access/line_text.h"

namespace lockstep {

std::string_view lineAt(std::string_view text, size_t lineStart)
{
    const size_t end = text.find('\n', lineStart);
    return text.substr(lineStart, end == std::string_view::npos ? std::string_view::npos : end - lineStart);
}

void forEachLineContaining(std::string_view text, std::string_view literal,
                           const std::function<bool(size_t, std::string_view)>& visit)
{
    size_t from = 0;
    while (from <= text.size()) {
        const size_t found = text.find(literal, from);
        if (found == std::string_view::npos)
            return;
        // Searching from found - 1 keeps a "\n" at the literal's own start from counting as the
        // break before its line.
        const size_t newlineBefore = found == 0 ? std::string_view::npos : text.rfind('\n', found - 1);
        const size_t lineStart = newlineBefore == std::string_view::npos ? 0 : newlineBefore + 1;
        const std::string_view line = lineAt(text, lineStart);
        if (!visit(lineStart, line))
            return;
        // Resuming past the line's "\n" visits each line once, however often it holds the literal;
        // after a last line with no "\n", from exceeds the size and the loop ends.
        from = lineStart + line.size() + 1;
    }
}

std::string replaceLines(std::string_view text, const std::vector<std::pair<size_t, std::string>>& replacements)
{
    std::string out;
    out.reserve(text.size() + 64);
    size_t copied = 0;
    for (const auto& [lineStart, line] : replacements) {
        out.append(text.substr(copied, lineStart - copied));
        out.append(line);
        // copied skips the old line but not its "\n", which the next append copies.
        copied = lineStart + lineAt(text, lineStart).size();
    }
    out.append(text.substr(copied));
    return out;
}

}  // namespace lockstep

/*
 * Scans XML text in one pass into a flat list of elements in document order, each with its depth
 * and the byte ranges of its start tag, its whole extent and its attribute values, all as views
 * into the scanned text, which must outlive the result. A stack of indices into that list holds
 * the elements still open, and an end tag sets the end of the innermost open element of its name
 * and of any left open inside it. children then picks an element's direct children out of the flat
 * list by depth and range, so it needs the list elements built from the same text.
 */
#include "fs/access/xml_scan.h"

#include <string>

namespace lockstep::xml {

const Attribute* Element::attribute(std::string_view attributeName) const
{
    // The first attribute of that name wins; a repeated attribute's later copies are never
    // returned.
    for (const Attribute& a : attributes) {
        if (a.name == attributeName)
            return &a;
    }
    return nullptr;
}

namespace {

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool isNameChar(char c)
{
    // A name runs to whitespace or a delimiter of tag syntax, so a prefixed name such as
    // android:icon stays whole.
    return !isSpace(c) && c != '>' && c != '/' && c != '=' && c != '<' && c != '"' && c != '\'';
}

// Skips the markup at `pos` that is no element; the offset just past it, or
// npos when it does not end.
size_t skipNonElement(std::string_view text, size_t pos)
{
    // The offset just past the first `close` found from `pos`, or npos when there is none.
    auto past = [&](std::string_view close) {
        const size_t at = text.find(close, pos);
        return at == std::string_view::npos ? at : at + close.size();
    };
    if (text.substr(pos, 4) == "<!--")
        return past("-->");
    if (text.substr(pos, 9) == "<![CDATA[")
        return past("]]>");
    if (text.substr(pos, 2) == "<?")
        return past("?>");
    return past(">");  // <!DOCTYPE ...> without an internal subset
}

}  // namespace

std::vector<Element> elements(std::string_view text)
{
    std::vector<Element> found;
    std::vector<size_t> open;  // indices into found
    size_t pos = 0;
    while ((pos = text.find('<', pos)) != std::string_view::npos) {
        // A '<' as the last byte can open nothing, so the scan stops there.
        if (pos + 1 >= text.size())
            break;
        const char next = text[pos + 1];
        if (next == '!' || next == '?') {
            // An unterminated comment, CDATA section or processing instruction ends the whole
            // scan.
            pos = skipNonElement(text, pos);
            if (pos == std::string_view::npos)
                break;
            continue;
        }
        if (next == '/') {
            const size_t close = text.find('>', pos);
            if (close == std::string_view::npos)
                break;
            // The name between "</" and '>', trailing blanks trimmed: "</item >" gives "item".
            std::string_view name = text.substr(pos + 2, close - pos - 2);
            while (!name.empty() && isSpace(name.back()))
                name.remove_suffix(1);
            // Closes the innermost open element of that name and any left open inside it.
            for (size_t i = open.size(); i-- > 0;) {
                if (found[open[i]].name == name) {
                    for (size_t j = i; j < open.size(); ++j)
                        found[open[j]].end = close + 1;
                    // Drops the closed element and all above it from the stack; an end tag that
                    // matches no open element changes nothing.
                    open.resize(i);
                    break;
                }
            }
            pos = close + 1;
            continue;
        }
        Element element;
        element.begin = pos;
        // The depth is the number of elements still open, so the root gets 0.
        element.depth = static_cast<int>(open.size());
        size_t at = pos + 1;
        while (at < text.size() && isNameChar(text[at]))
            ++at;
        element.name = text.substr(pos + 1, at - pos - 1);
        bool complete = false;
        // Any attribute that is not name = quoted value breaks out with complete still false,
        // which ends the whole scan below.
        while (at < text.size()) {
            while (at < text.size() && isSpace(text[at]))
                ++at;
            if (at >= text.size())
                break;
            if (text[at] == '>') {
                complete = true;
                ++at;
                break;
            }
            if (text[at] == '/' && at + 1 < text.size() && text[at + 1] == '>') {
                element.selfClosing = true;
                complete = true;
                at += 2;
                break;
            }
            const size_t nameBegin = at;
            while (at < text.size() && isNameChar(text[at]))
                ++at;
            if (at == nameBegin)
                break;
            Attribute attribute;
            attribute.name = text.substr(nameBegin, at - nameBegin);
            while (at < text.size() && isSpace(text[at]))
                ++at;
            if (at >= text.size() || text[at] != '=')
                break;
            ++at;
            while (at < text.size() && isSpace(text[at]))
                ++at;
            if (at >= text.size() || (text[at] != '"' && text[at] != '\''))
                break;
            const char quote = text[at];
            // The value runs to the next matching quote with no escapes, so a '>' inside quotes
            // does not end the tag.
            const size_t valueEnd = text.find(quote, at + 1);
            if (valueEnd == std::string_view::npos)
                break;
            attribute.valueBegin = at + 1;
            attribute.valueEnd = valueEnd;
            attribute.value = text.substr(at + 1, valueEnd - at - 1);
            element.attributes.push_back(attribute);
            at = valueEnd + 1;
        }
        // A start tag that breaks off or holds something other than attributes ends the scan; the
        // elements already found are kept.
        if (!complete)
            break;
        element.startTagEnd = at;
        // A later end tag overwrites this; a self-closing element, or one never closed, keeps the
        // end of its start tag.
        element.end = at;
        found.push_back(element);
        // Self-closing elements never go on the stack, so no end tag can match them.
        if (!element.selfClosing)
            open.push_back(found.size() - 1);
        pos = at;
    }
    return found;
}

std::vector<const Element*> children(const std::vector<Element>& all, const Element& parent)
{
    std::vector<const Element*> result;
    for (const Element& e : all) {
        // A parent never closed keeps end equal to startTagEnd, so no element fits inside it and
        // it gets no children.
        if (e.depth == parent.depth + 1 && e.begin >= parent.startTagEnd && e.end <= parent.end && !parent.selfClosing)
            result.push_back(&e);
    }
    return result;
}

}  // namespace lockstep::xml

#pragma once

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

namespace lockstep::xml {

// A small scanner over the bytes of the resource files Lockstep edits
// (manifests, adaptive icon definitions, colour lists). It finds elements and
// the byte ranges of their attribute values, so that an edit can splice a
// value and leave every other byte as it was. Comments, processing
// instructions, CDATA and doctype sections are skipped. Not a validating
// parser: text it cannot make sense of ends the scan, it never throws.

struct Attribute {
    std::string_view name;   // as written, with its prefix ("android:icon")
    std::string_view value;  // between the quotes, entities not decoded
    size_t valueBegin = 0;   // byte offsets of the value in the scanned text
    size_t valueEnd = 0;
};

struct Element {
    std::string_view name;   // as written, with its prefix
    size_t begin = 0;        // offset of '<'
    size_t startTagEnd = 0;  // offset just past the start tag's '>'
    size_t end = 0;          // offset just past the end tag (or the start tag when it is empty)
    bool selfClosing = false;
    int depth = 0;  // 0 for the root element
    std::vector<Attribute> attributes;

    const Attribute* attribute(std::string_view attributeName) const;
};

// Every element of `text` in document order, with its depth. A document that
// breaks off gives the elements found up to there.
std::vector<Element> elements(std::string_view text);

// The elements nested directly in `parent` (one of `all`).
std::vector<const Element*> children(const std::vector<Element>& all, const Element& parent);

}  // namespace lockstep::xml

#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace lockstep {

// How the settings files hold characters their syntax reserves. Values are
// shown and typed decoded; a value is encoded only when it is written anew.

// How a setting's value stands in its line. A file of a new kind that quotes
// its values in its own way adds its kind here, with its decoding and encoding.
enum class Escaping {
    plain,          // as it stands: nothing is reserved
    xmlText,        // element text: &, < and > escaped, references decoded
    xmlAttribute,   // a double-quoted attribute: " escaped as well, a leading @ or ? as \@ \?
    kotlinValue,    // a Kotlin string with its double quotes, or a reference (flutter.versionName) written bare
    groovyValue,    // the same in Groovy, whose strings stand in double or single quotes
    gradleString,   // the body of a Kotlin or Groovy string, inside its quotes: \, the quote and $ escaped
    androidString,  // an Android string resource: element text whose backslash escapes and quotes the
                    // resource compiler reads too (\' \" \\ \n \t \@ \?)
    jsonString,     // the body of a JSON string: \" \\ and the other JSON escapes
    htmlText,       // HTML element text: &, < and > escaped, references decoded
    htmlAttribute,  // a double-quoted HTML attribute: " escaped as well
    rcString,       // the body of a resource script string: "" for a quote, \\ for a backslash
    cString,        // the body of a C or C++ string literal (wide or narrow): \" and \\ and the C escapes
    xcconfigValue,  // the rest of a build settings line: "//" would start a comment, so it is written /$()/
};

// Appends the UTF-8 bytes of one code point.
void appendUtf8(std::string& out, uint32_t codePoint);

// The value shown for the raw text of a line.
std::string decodeValue(Escaping escaping, std::string_view raw);

// The raw text a value shown is written as. `quote` is the quote character a
// Groovy string is written in; the other kinds have their own.
std::string encodeValue(Escaping escaping, std::string_view text, char quote = '"');

// A name or a dotted path of names (flutter.versionName), which a build script
// takes as a reference to a variable, not as text.
bool isIdentifierPath(std::string_view text);

// Decodes the escapes of a JSON string's body; an escape JSON does not know
// stays as it stands.
std::string decodeJsonString(std::string_view body);
// Writes ", \ and the control characters as JSON escapes.
std::string escapeJsonString(std::string_view text);

// Decodes the escapes of a C string literal's body (\\ \" \' \? \a \b \f \n
// \r \t \v, octal and \x escapes, \u and \U); an unknown one stays as it stands.
std::string decodeCString(std::string_view body);
// Writes \\, " and the control characters as C escapes.
std::string escapeCString(std::string_view text);

// Decodes the predefined XML entities (&amp; &lt; &gt; &quot; &apos;) and
// numeric character references (&#38; &#x26;). Anything that is not a valid
// reference stays as it stands.
std::string decodeXmlText(std::string_view raw);

// Writes &, < and > as &amp; &lt; &gt;, and " as &quot; when escapeQuote.
std::string escapeXmlText(std::string_view text, bool escapeQuote);

// Decodes the escapes of a Kotlin string literal's body (\\ \" \$ \' \t \b
// \n \r \uXXXX). An escape Kotlin does not know stays as it stands.
std::string decodeKotlinString(std::string_view body);

// Writes \, " and $ as \\ \" \$, so that the text reads back literally from
// between double quotes.
std::string escapeKotlinString(std::string_view text);

// The text an Android string resource's element body gives: XML references
// decoded, then a string in double quotes unquoted and the resource
// compiler's backslash escapes decoded.
std::string decodeAndroidString(std::string_view raw);

// The element body that reads back as `text`: \ ' and " escaped with a
// backslash, a leading @ or ? too (which would make it a reference), then &,
// < and > as XML references.
std::string encodeAndroidString(std::string_view text);

// Writes \ and ' as \\ and \', so that the text reads back literally from
// between the single quotes of a Groovy string (whose escapes
// decodeKotlinString decodes too).
std::string escapeSingleQuotedString(std::string_view text);

}  // namespace lockstep

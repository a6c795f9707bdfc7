#pragma once

#include <string>
#include <string_view>

namespace lockstep {

// How the settings files hold characters their syntax reserves. Values are
// shown and typed decoded; a value is encoded only when it is written anew.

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

// Writes \ and ' as \\ and \', so that the text reads back literally from
// between the single quotes of a Groovy string (whose escapes
// decodeKotlinString decodes too).
std::string escapeSingleQuotedString(std::string_view text);

}  // namespace lockstep

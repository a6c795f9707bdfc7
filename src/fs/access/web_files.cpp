/*
 * Tells where the web app's name sits in web/manifest.json and web/index.html, and whether
 * index.html belongs to the app. Each description is built on its first call and kept in a
 * function-local static, so later calls return the same object. Each setting pairs a definition
 * and its rule with a literal, a three-group line pattern (the text before the value, the value,
 * the text after) and the escaping the value is written in.
 */
#include "fs/access/web_files.h"

#include "fs/access/name_rules.h"
#include "fs/access/value_rules.h"

namespace lockstep {

namespace {

// The body of a JSON string as written, with escapes left undecoded: runs of characters other than
// a quote or a backslash, or a backslash and the character after it, so an escaped quote inside
// the name does not end the match.
constexpr std::string_view jsonStringBody = R"(((?:[^"\\]|\\.)*))";

}  // namespace

const FileDescription& WebManifest::description()
{
    static const FileDescription manifest{
        .path = filePath,
        .source = SettingSource::web,
        .settings = {{.definition = {Setting::appName, "name", &requiredTextRule},
                      .literal = "\"name\"",
                      .pattern = linePattern(std::string(R"(("name"\s*:\s*"))") + std::string(jsonStringBody) + "(\")"),
                      .escaping = Escaping::jsonString},
                     {.definition = {Setting::appName, "short_name", &requiredTextRule},
                      .literal = "\"short_name\"",
                      .pattern =
                          linePattern(std::string(R"(("short_name"\s*:\s*"))") + std::string(jsonStringBody) + "(\")"),
                      .escaping = Escaping::jsonString,
                      .optional = true}},
    };
    return manifest;
}

const FileDescription& WebIndexHtml::description()
{
    static const FileDescription page{
        .path = filePath,
        .source = SettingSource::web,
        .settings = {{.definition = {Setting::appName, "<title>", &requiredTextRule},
                      .literal = "<title>",
                      .pattern = linePattern(R"((<title>)([^<]*)(<\/title>))"),
                      .escaping = Escaping::htmlText,
                      .optional = true},
                     {.definition = {Setting::appName, "apple-mobile-web-app-title", &requiredTextRule},
                      .literal = "apple-mobile-web-app-title",
                      .pattern = linePattern(R"((<meta\s+name="apple-mobile-web-app-title"\s+content=")([^"]*)("))"),
                      .escaping = Escaping::htmlAttribute,
                      .optional = true}},
        .comments = CommentSyntax::xml,
    };
    return page;
}

bool WebIndexHtml::isAppPage(std::string_view content)
{
    // Accepts href="manifest.json" or href="./manifest.json" in a double-quoted attribute of any
    // link element; the pattern is compiled once.
    static const EcmaRegex manifestLink(R"(<link\s[^>]*href="(?:\.\/)?manifest\.json")");
    return manifestLink.isFoundIn(content);
}

}  // namespace lockstep

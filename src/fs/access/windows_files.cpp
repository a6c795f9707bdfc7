/*
 * Tells where the Windows app's name sits in the resource script and in main.cpp, and finds a
 * version written in the script as a literal. Descriptions are built once in function-local
 * statics. Both script values share one pattern maker, and that maker also serves the version
 * search. The window title carries a second pattern for the other wide literals that are rewritten
 * along with it.
 */
#include "fs/access/windows_files.h"

#include "fs/access/line_text.h"
#include "fs/access/name_rules.h"
#include "fs/access/value_rules.h"

namespace lockstep {

namespace {

// A resource script string: "" stands for a quote.
std::shared_ptr<const EcmaRegex> versionValuePattern(std::string_view key)
{
    // key goes into the regex unescaped, so it must be plain letters, as every caller here passes.
    // The value group takes plain characters, a backslash escape, or a doubled quote, which stays
    // inside the value rather than ending it.
    return linePattern(R"((VALUE\s+")" + std::string(key) + R"("\s*,\s*")((?:[^"\\]|""|\\.)*)("))");
}

}  // namespace

const FileDescription& WindowsRunnerRc::description()
{
    static const FileDescription runnerRc{
        .path = filePath,
        .source = SettingSource::windows,
        .settings = {{.definition = {Setting::appName, "ProductName", &requiredTextRule},
                      .literal = "\"ProductName\"",
                      .pattern = versionValuePattern("ProductName"),
                      .escaping = Escaping::rcString},
                     {.definition = {Setting::appName, "FileDescription", &requiredTextRule},
                      .literal = "\"FileDescription\"",
                      .pattern = versionValuePattern("FileDescription"),
                      .escaping = Escaping::rcString,
                      .optional = true}},
        .comments = CommentSyntax::groovy,
    };
    return runnerRc;
}

std::optional<std::string> WindowsRunnerRc::literalVersion(std::string_view content)
{
    static const std::shared_ptr<const EcmaRegex> productVersion = versionValuePattern("ProductVersion");
    std::optional<std::string> version;
    // Only lines holding the quoted key are searched, and the callback returns false once a
    // version is decoded. A line like VALUE "ProductVersion", VERSION_AS_STRING has no quoted
    // value after the comma, so the result stays empty.
    forEachLineContaining(content, "\"ProductVersion\"", [&](size_t, std::string_view line) {
        if (const std::optional<EcmaRegex::Match> match = productVersion->search(line))
            version = decodeValue(Escaping::rcString, match->group(line, 2));
        return !version;
    });
    return version;
}

const FileDescription& WindowsMainCpp::description()
{
    static const FileDescription mainCpp{
        .path = filePath,
        .source = SettingSource::windows,
        .settings = {{.definition = {Setting::appName, "window title", &requiredTextRule},
                      .literal = "Create",
                      .pattern = linePattern(R"((\bCreate(?:AndShow)?\(\s*L")((?:[^"\\]|\\.)*)("))"),
                      .escaping = Escaping::cString,
                      .rewrite = Rewrite::everyRepeat,
                      .optional = true,
                      .repeatPattern = linePattern(R"(((?<![\w])L")((?:[^"\\]|\\.)*)("))"),
                      .repeatLiteral = "L\""}},
        .comments = CommentSyntax::groovy,
    };
    return mainCpp;
}

}  // namespace lockstep

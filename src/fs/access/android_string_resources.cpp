/*
 * Finds the string resource an Android label names: res/values is scanned first for a file that
 * defines it, then each res/values-* folder for a translation in that folder's locale. When no
 * default file defines it, no translation is searched and the result carries only a read-only
 * reason, chosen in a fixed order: a file that mentions the string without defining it, then a
 * resValue in the build script, then plain absence. Folders are listed by name so results do not
 * depend on directory order, and an unreadable or missing folder yields no files rather than an
 * error.
 */
#include "fs/access/android_string_resources.h"

#include "fs/access/comment_ranges.h"
#include "fs/access/ecma_regex.h"
#include "fs/access/text_file.h"

#include <algorithm>

namespace lockstep {

namespace {

// The .xml files of one resource folder, relative to the project folder;
// strings.xml first, the others by name.
std::vector<std::string> resourceFiles(const std::filesystem::path& projectDir, const std::string& folder)
{
    namespace fs = std::filesystem;
    std::vector<std::string> names;
    std::error_code ec;
    // Passing an error code makes a missing or unreadable folder end the loop quietly, giving an
    // empty list instead of throwing.
    for (fs::directory_iterator it(projectDir / folder, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.ends_with(".xml") && it->is_regular_file(ec))
            names.push_back(name);
    }
    // strings.xml sorts before every other name, the rest alphabetically: {b.xml, strings.xml,
    // a.xml} becomes {strings.xml, a.xml, b.xml}.
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        if ((a == "strings.xml") != (b == "strings.xml"))
            return a == "strings.xml";
        return a < b;
    });
    std::vector<std::string> files;
    for (const std::string& name : names)
        files.push_back(folder + "/" + name);
    return files;
}

// The folders of qualified values (values-de, values-night), by name.
std::vector<std::string> qualifiedValueFolders(const std::filesystem::path& projectDir)
{
    namespace fs = std::filesystem;
    std::vector<std::string> folders;
    std::error_code ec;
    for (fs::directory_iterator it(projectDir / androidResourcesDir, ec); !ec && it != fs::directory_iterator();
         it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.starts_with("values-") && it->is_directory(ec))
            folders.push_back(std::string(androidResourcesDir) + "/" + name);
    }
    std::sort(folders.begin(), folders.end());
    return folders;
}

// The locale a values folder is for: values-de gives "de", values-pt-rBR
// "pt-BR", values-b+sr+Latn "sr-Latn"; other qualifiers stay as written
// (values-night gives "night").
std::string androidLocale(std::string_view folder)
{
    // Every folder passed in starts with "values-", so this keeps what follows the first dash:
    // "values-pt-rBR" gives "pt-rBR".
    std::string_view qualifiers = folder.substr(folder.find('-') + 1);
    if (qualifiers.starts_with("b+")) {
        std::string locale(qualifiers.substr(2));
        std::replace(locale.begin(), locale.end(), '+', '-');
        return locale;
    }
    std::string locale(qualifiers);
    // The region marker needs two letters after "-r": in "pt-rBR" it sits at 2, 2 + 4 <= 6, and
    // erasing the r gives "pt-BR".
    if (const size_t region = locale.find("-r"); region != std::string::npos && region + 4 <= locale.size())
        locale.erase(region + 1, 1);
    return locale;
}

// Dots are escaped so a name like app.name matches only itself in the pattern.
bool setByResValue(std::string_view buildScript, std::string_view buildScriptPath, std::string_view name)
{
    std::string escaped;
    for (const char c : name) {
        if (c == '.')
            escaped.push_back('\\');
        escaped.push_back(c);
    }
    const EcmaRegex pattern(R"(resValue\s*\(?\s*["']string["']\s*,\s*["'])" + escaped + R"(["'])");
    // A commented-out resValue sets nothing.
    const CommentSyntax syntax = buildScriptPath.ends_with(".kts") ? CommentSyntax::kotlin : CommentSyntax::groovy;
    return searchOutsideComments(pattern, buildScript, 0, CommentRanges::of(buildScript, syntax)).has_value();
}

}  // namespace

AndroidLabelString findLabelString(const std::filesystem::path& projectDir, std::string_view name,
                                   std::string_view buildScript, std::string_view buildScriptPath)
{
    AndroidLabelString found;
    const std::string valuesDir = std::string(androidResourcesDir) + "/values";
    std::optional<std::string> mentionedIn;
    // The first defining file wins; earlier files only record where the string was first
    // mentioned, for the reason below.
    for (const std::string& file : resourceFiles(projectDir, valuesDir)) {
        auto content = std::make_shared<const std::string>(readTextFile(projectDir, file));
        if (StringResource::defines(*content, name)) {
            found.resource = StringResource::read(file, name, std::move(content));
            break;
        }
        if (!mentionedIn && StringResource::mentions(*content, name))
            mentionedIn = file;
    }
    // A mention outranks a resValue, which outranks absence, so the most specific reason is
    // reported.
    if (!found.resource) {
        if (mentionedIn)
            found.readOnlyReason =
                "the string " + std::string(name) + " in " + *mentionedIn + " is not written on one line";
        else if (setByResValue(buildScript, buildScriptPath, name))
            found.readOnlyReason = "set by resValue in " + std::string(buildScriptPath);
        else
            found.readOnlyReason = "no file in " + valuesDir + " defines " + std::string(name);
        return found;
    }
    // Each qualified folder gives at most one translation, from its first defining file; folders
    // that do not define the string are skipped.
    for (const std::string& folder : qualifiedValueFolders(projectDir)) {
        for (const std::string& file : resourceFiles(projectDir, folder)) {
            auto content = std::make_shared<const std::string>(readTextFile(projectDir, file));
            if (StringResource::defines(*content, name)) {
                found.translations.push_back({LocalizedNameKind::translation,
                                              androidLocale(folder.substr(folder.rfind('/') + 1)),
                                              StringResource::read(file, name, std::move(content)),
                                              {0}});
                break;
            }
        }
    }
    return found;
}

}  // namespace lockstep

/*
 * Describes where the Linux desktop project keeps its application id and app name: a
 * set(APPLICATION_ID "...") line in the CMake file, and the title strings passed to the GTK header
 * bar and window calls. Each description is built once into a function-local static and returned
 * by reference, so records can keep a pointer to it.
 */
#include "fs/access/linux_files.h"

#include "fs/access/name_rules.h"
#include "fs/access/value_rules.h"

namespace lockstep {

const FileDescription& LinuxCmakeLists::description()
{
    // The groups are the text up to the opening quote, the id with no quote allowed in it, and the
    // closing quote.
    static const FileDescription cmakeLists{
        .path = filePath,
        .source = SettingSource::linuxDesktop,
        .settings = {{.definition = {Setting::applicationId, "APPLICATION_ID", &linuxIdRule},
                      .literal = "APPLICATION_ID",
                      .pattern = linePattern(R"((\bset\(\s*APPLICATION_ID\s+")([^"]*)("))")}},
    };
    return cmakeLists;
}

namespace {

// Both title settings are optional, so a file with either call, or neither, still reads; both map
// to Setting::appName, and C-string escaping lets a title hold escapes such as \" that the pattern
// takes.
FileDescription applicationDescription(std::string_view path)
{
    // The title is the first string after the first argument; a window title
    // set again in another branch is the same setting.
    return FileDescription{
        .path = path,
        .source = SettingSource::linuxDesktop,
        .settings = {{.definition = {Setting::appName, "gtk_header_bar_set_title", &requiredTextRule},
                      .literal = "gtk_header_bar_set_title",
                      .pattern = linePattern(R"((\bgtk_header_bar_set_title\([^,"]*,\s*")((?:[^"\\]|\\.)*)("))"),
                      .escaping = Escaping::cString,
                      .rewrite = Rewrite::everyLineOfTheValue,
                      .optional = true},
                     {.definition = {Setting::appName, "gtk_window_set_title", &requiredTextRule},
                      .literal = "gtk_window_set_title",
                      .pattern = linePattern(R"((\bgtk_window_set_title\([^,"]*,\s*")((?:[^"\\]|\\.)*)("))"),
                      .escaping = Escaping::cString,
                      .rewrite = Rewrite::everyLineOfTheValue,
                      .optional = true}},
        .comments = CommentSyntax::groovy,
    };
}

}  // namespace

const FileDescription& LinuxApplication::description(std::string_view path)
{
    // The older path gets a description of its own carrying that path, so its record names the
    // file actually read; any other path gets the current one.
    static const FileDescription current = applicationDescription(filePath);
    static const FileDescription older = applicationDescription(olderFilePath);
    return path == olderFilePath ? older : current;
}

}  // namespace lockstep

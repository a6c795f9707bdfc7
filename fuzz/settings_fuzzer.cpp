// Feeds arbitrary bytes to the settings records: loading never crashes, an
// unedited record writes back the bytes it read, an edit that the cheap check
// lets through reads back when the whole new text is parsed again, no value is
// read from a comment (the text with the words of its comments changed shows
// the same values), and a save leaves the comments and the line ends as they were.
//
// Input: one byte choosing the record, then the file's text and the new
// value, separated by the first NUL byte.
#include "error.h"
#include "fs/access/android_manifest.h"
#include "fs/access/app_build_gradle.h"
#include "fs/access/comment_ranges.h"
#include "fs/access/ios_info_plist.h"
#include "fs/access/ios_xcode_project.h"
#include "fs/access/line_settings_file.h"
#include "fs/access/linux_files.h"
#include "fs/access/macos_app_info.h"
#include "fs/access/macos_info_plist.h"
#include "fs/access/macos_xcode_project.h"
#include "fs/access/pubspec_yaml.h"
#include "fs/access/text_file.h"
#include "fs/access/web_files.h"
#include "fs/access/windows_files.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

using namespace lockstep;

namespace {

void fail(const char* what)
{
    std::fprintf(stderr, "invariant broken: %s\n", what);
    std::abort();
}

// The text with the letters and digits of every comment changed, its marks
// and line ends kept, so that the text keeps its shape: a value read from a
// comment would change with them.
std::string blankedComments(const std::string& text, const CommentRanges& comments)
{
    std::string out = text;
    for (const auto& [begin, end] : comments.ranges()) {
        for (size_t i = begin; i < end; ++i) {
            const char c = out[i];
            if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))
                out[i] = c == 'x' ? 'y' : 'x';
            else if (c >= '0' && c <= '9')
                out[i] = c == '0' ? '1' : '0';
        }
    }
    return out;
}

// The line ends of a text, in order: 'n' for "\n", 'r' for "\r\n".
std::string lineEnds(std::string_view text)
{
    std::string ends;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n')
            ends.push_back(i > 0 && text[i - 1] == '\r' ? 'r' : 'n');
    }
    return ends;
}

template <typename Record, typename Edit>
void roundTrip(std::shared_ptr<const Record> record, Edit edit, CommentSyntax syntax, bool insertsLines)
{
    if (record->updatedContent() != record->content())
        fail("an unedited record changed its text");
    const std::shared_ptr<const Record> edited = edit(*record);
    const std::string updated = edited->updatedContent();
    if (edited->problems().empty() && !edited->readBackProblems(updated).empty())
        fail("a value the cheap check accepted does not read back");
    if (!edited->problems().empty())
        return;
    // Every comment of the text as read stands in the new text, in order.
    const CommentRanges comments = CommentRanges::of(record->content(), syntax);
    size_t from = 0;
    for (const auto& [begin, end] : comments.ranges()) {
        const size_t found = updated.find(std::string_view(record->content()).substr(begin, end - begin), from);
        if (found == std::string::npos)
            fail("a save changed a comment");
        from = found + (end - begin);
    }
    // Each kind of line end is kept, but for those inside a value that was
    // replaced (a property list's string may span lines) and in its new text.
    if (!insertsLines) {
        const auto count = [](std::string_view text, char kind) {
            const std::string ends = lineEnds(text);
            return static_cast<long>(std::count(ends.begin(), ends.end(), kind));
        };
        for (const char kind : {'n', 'r'}) {
            long expected = count(record->content(), kind);
            for (size_t i = 0; i < edited->values().size(); ++i) {
                if (edited->value(i).isModified())
                    expected += count(edited->value(i).written(), kind) - count(record->value(i).raw, kind);
            }
            if (count(updated, kind) != expected)
                fail("a save changed the line ends");
        }
    }
}

template <typename Record, typename Factory, typename Edit>
void load(const std::string& text, Factory factory, Edit edit, CommentSyntax syntax, bool insertsLines = false)
{
    std::shared_ptr<const Record> record;
    try {
        record = factory(std::make_shared<const std::string>(text));
    } catch (const Error&) {
        return;
    }
    // Blanking the comments out changes no value read.
    const CommentRanges comments = CommentRanges::of(text, syntax);
    if (!comments.empty()) {
        std::shared_ptr<const Record> blanked;
        try {
            blanked = factory(std::make_shared<const std::string>(blankedComments(text, comments)));
        } catch (const Error&) {
            fail("a file read only with its comments");
        }
        for (size_t i = 0; i < record->values().size(); ++i) {
            if (blanked->value(i).loaded != record->value(i).loaded)
                fail("a value was read from a comment");
        }
    }
    roundTrip(record, edit, syntax, insertsLines);
}

std::shared_ptr<const IosInfoPlist> plistFromXml(std::shared_ptr<const std::string> content)
{
    return IosInfoPlist::fromXml(std::move(content));
}

// A described file with every setting it holds set to `value`.
void loadDescribed(const std::string& text, const FileDescription& description, const std::string& value)
{
    load<DescribedFile>(
        text, [&](std::shared_ptr<const std::string> content) { return DescribedFile::read(description, content); },
        [&](const DescribedFile& r) {
            return r.edit(std::vector<std::optional<std::string>>(r.values().size(), value));
        },
        description.comments);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const std::string rest(reinterpret_cast<const char*>(data + 1), size - 1);
    const size_t split = rest.find('\0');
    const std::string text = rest.substr(0, split);
    const std::string value = split == std::string::npos ? "x" : rest.substr(split + 1);
    if (!isValidUtf8(text) || !isValidUtf8(value))
        return 0;

    switch (data[0] % 20) {
    case 0:
        load<PubspecYaml>(
            text, PubspecYaml::fromYaml, [&](const PubspecYaml& r) { return r.edit(r.versionNumber(), value); },
            CommentSyntax::yaml, true);
        break;
    case 1:
        load<PubspecYaml>(
            text, PubspecYaml::fromYaml, [&](const PubspecYaml& r) { return r.edit(value, r.versionName()); },
            CommentSyntax::yaml, true);
        break;
    case 2:
        load<AppBuildGradle>(
            text, AppBuildGradle::fromKts, [&](const AppBuildGradle& r) { return r.edit({.appId = value}); },
            CommentSyntax::kotlin);
        break;
    case 3:
        load<AppBuildGradle>(
            text, AppBuildGradle::fromKts, [&](const AppBuildGradle& r) { return r.edit({.versionName = value}); },
            CommentSyntax::kotlin);
        break;
    case 4:
        load<IosInfoPlist>(
            text, plistFromXml, [&](const IosInfoPlist& r) { return r.edit({.displayName = value}); },
            CommentSyntax::xml, true);
        break;
    case 5:
        load<IosInfoPlist>(
            text, plistFromXml, [&](const IosInfoPlist& r) { return r.edit({.versionNumber = value}); },
            CommentSyntax::xml);
        break;
    case 6:
        load<IosXcodeProject>(
            text,
            [](std::shared_ptr<const std::string> content) { return IosXcodeProject::fromPbxproj(std::move(content)); },
            [&](const IosXcodeProject& r) { return r.edit(value); }, CommentSyntax::pbxproj);
        break;
    case 8:
        load<AppBuildGradle>(
            text, AppBuildGradle::fromGroovy, [&](const AppBuildGradle& r) { return r.edit({.appId = value}); },
            CommentSyntax::groovy);
        break;
    case 9:
        load<AppBuildGradle>(
            text, AppBuildGradle::fromGroovy, [&](const AppBuildGradle& r) { return r.edit({.versionName = value}); },
            CommentSyntax::groovy);
        break;
    case 10: loadDescribed(text, MacosAppInfo::description(), value); break;
    case 11: loadDescribed(text, WebManifest::description(), value); break;
    case 12: loadDescribed(text, WebIndexHtml::description(), value); break;
    case 13: loadDescribed(text, WindowsRunnerRc::description(), value); break;
    case 14: loadDescribed(text, WindowsMainCpp::description(), value); break;
    case 15: loadDescribed(text, LinuxCmakeLists::description(), value); break;
    case 16: loadDescribed(text, LinuxApplication::description(), value); break;
    case 17:
        load<MacosXcodeProject>(
            text,
            [](std::shared_ptr<const std::string> content) {
                return MacosXcodeProject::fromPbxproj(std::move(content));
            },
            [&](const MacosXcodeProject& r) { return r.edit(value, value); }, CommentSyntax::none);
        break;
    case 18:
        // The app's id from the build settings file, the app target setting none.
        load<MacosXcodeProject>(
            text,
            [](std::shared_ptr<const std::string> content) {
                return MacosXcodeProject::fromPbxproj(std::move(content), "com.example.app");
            },
            [&](const MacosXcodeProject& r) { return r.edit(value, std::nullopt); }, CommentSyntax::none);
        break;
    case 19:
        load<MacosInfoPlist>(
            text, [](std::shared_ptr<const std::string> content) { return MacosInfoPlist::fromXml(std::move(content)); },
            [&](const MacosInfoPlist& r) { return r.edit(value); }, CommentSyntax::xml);
        break;
    default:
        load<AndroidManifest>(
            text, AndroidManifest::fromXml, [&](const AndroidManifest& r) { return r.edit(value); },
            CommentSyntax::xml);
        break;
    }
    return 0;
}

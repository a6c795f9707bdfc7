// Feeds arbitrary bytes to the settings records: loading never crashes, an
// unedited record writes back the bytes it read, and an edit that the cheap
// check lets through reads back when the whole new text is parsed again.
//
// Input: one byte choosing the record, then the file's text and the new
// value, separated by the first NUL byte.
#include "error.h"
#include "fs/access/android_manifest.h"
#include "fs/access/app_build_gradle.h"
#include "fs/access/ios_info_plist.h"
#include "fs/access/ios_xcode_project.h"
#include "fs/access/pubspec_yaml.h"
#include "fs/access/text_file.h"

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

template <typename Record, typename Edit>
void roundTrip(std::shared_ptr<const Record> record, Edit edit)
{
    if (record->updatedContent() != record->content())
        fail("an unedited record changed its text");
    const std::shared_ptr<const Record> edited = edit(*record);
    if (edited->problems().empty()) {
        const std::string updated = edited->updatedContent();
        if (!edited->readBackProblems(updated).empty())
            fail("a value the cheap check accepted does not read back");
    }
}

template <typename Record, typename Factory, typename Edit>
void load(const std::string& text, Factory factory, Edit edit)
{
    std::shared_ptr<const Record> record;
    try {
        record = factory(std::make_shared<const std::string>(text));
    } catch (const Error&) {
        return;
    }
    roundTrip(record, edit);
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

    switch (data[0] % 10) {
    case 0:
        load<PubspecYaml>(text, PubspecYaml::fromYaml,
                          [&](const PubspecYaml& r) { return r.edit(r.versionNumber(), value); });
        break;
    case 1:
        load<PubspecYaml>(text, PubspecYaml::fromYaml,
                          [&](const PubspecYaml& r) { return r.edit(value, r.versionName()); });
        break;
    case 2:
        load<AppBuildGradle>(text, AppBuildGradle::fromKts, [&](const AppBuildGradle& r) { return r.edit({.appId = value}); });
        break;
    case 3:
        load<AppBuildGradle>(text, AppBuildGradle::fromKts,
                             [&](const AppBuildGradle& r) { return r.edit({.versionName = value}); });
        break;
    case 4:
        load<IosInfoPlist>(text, IosInfoPlist::fromXml,
                           [&](const IosInfoPlist& r) { return r.edit({.displayName = value}); });
        break;
    case 5:
        load<IosInfoPlist>(text, IosInfoPlist::fromXml,
                           [&](const IosInfoPlist& r) { return r.edit({.versionNumber = value}); });
        break;
    case 6:
        load<IosXcodeProject>(text, IosXcodeProject::fromPbxproj, [&](const IosXcodeProject& r) { return r.edit(value); });
        break;
    case 8:
        load<AppBuildGradle>(text, AppBuildGradle::fromGroovy,
                             [&](const AppBuildGradle& r) { return r.edit({.appId = value}); });
        break;
    case 9:
        load<AppBuildGradle>(text, AppBuildGradle::fromGroovy,
                             [&](const AppBuildGradle& r) { return r.edit({.versionName = value}); });
        break;
    default:
        load<AndroidManifest>(text, AndroidManifest::fromXml, [&](const AndroidManifest& r) { return r.edit(value); });
        break;
    }
    return 0;
}

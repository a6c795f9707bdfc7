#include "fs/icons/icon_store.h"

#include "fs/access/ecma_regex.h"
#include "fs/access/text_file.h"
#include "fs/icons/launcher_icon_set.h"

#include <utility>

namespace lockstep {

IconStore::IconStore(std::filesystem::path projectDir) : _projectDir(std::move(projectDir)) {}

const EcmaRegex& IconStore::_androidLauncherPattern()
{
    static const EcmaRegex pattern(R"re(android:icon="@mipmap/([a-zA-Z0-9_]+)")re");
    return pattern;
}

std::optional<std::filesystem::path> IconStore::androidIconImage() const
{
    // A manifest that is missing gives none; one that exists, or whose
    // existence cannot be told, is read, and a failure to read it is thrown.
    std::error_code ec;
    if (!std::filesystem::exists(_projectDir / _androidManifestPath, ec) && !ec)
        return std::nullopt;
    const std::string manifest = readTextFile(_projectDir, _androidManifestPath);
    const std::optional<EcmaRegex::Match> match = _androidLauncherPattern().search(manifest);
    if (!match)
        return std::nullopt;
    return _imageFileAtPath(_androidIconFolder, std::string(match->group(manifest, 1)) + ".png");
}

std::optional<std::filesystem::path> IconStore::iosIconImage() const
{
    return _imageFileAtPath(_iosIconFolder, _iosIconFileName);
}

std::optional<std::filesystem::path> IconStore::_imageFileAtPath(std::string_view folder,
                                                                 std::string_view fileName) const
{
    std::filesystem::path file = _projectDir / folder / fileName;
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec))
        return std::nullopt;
    return file;
}

std::future<void> IconStore::replaceIcon(std::filesystem::path sourcePath, std::set<SupportedPlatform> platforms) const
{
    // The worker gets its own copies and shares nothing else; the project
    // folder is made absolute here, against the caller's working directory.
    return std::async(std::launch::async,
                      [projectDir = std::filesystem::absolute(_projectDir), sourcePath = std::move(sourcePath),
                       platforms = std::move(platforms)] {
                          generateLauncherIconSet(projectDir, sourcePath, platforms);
                      });
}

}  // namespace lockstep

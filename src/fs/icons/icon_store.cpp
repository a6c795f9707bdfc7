#include "fs/icons/icon_store.h"

#include "error.h"
#include "fs/access/ecma_regex.h"
#include "fs/access/text_file.h"
#include "fs/icons/launcher_icon_set.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

#include <utility>
#include <vector>

namespace lockstep {

IconStore::IconStore(std::filesystem::path projectDir) : _projectDir(std::move(projectDir))
{}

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
    const std::string name(match->group(manifest, 1));
    if (std::optional<std::filesystem::path> png = _imageFileAtPath(_androidIconFolder, name + ".png"))
        return png;
    return _imageFileAtPath(_androidIconFolder, name + ".webp");
}

std::optional<std::filesystem::path> IconStore::iosIconImage() const
{
    if (std::optional<std::filesystem::path> file = _imageFileAtPath(_iosIconFolder, _iosIconFileName))
        return file;
    return _iosIconNamedInContents();
}

std::optional<std::filesystem::path> IconStore::_iosIconNamedInContents() const
{
    std::string contents;
    try {
        contents = readFile(_projectDir, _iosIconSetContentsPath);
    } catch (const Error&) {
        return std::nullopt;  // no icon set description: no icon, as for a missing image
    }
    const QJsonArray images =
        QJsonDocument::fromJson(QByteArray::fromStdString(contents)).object().value(QStringLiteral("images")).toArray();
    // The App Store icon first; then any entry of the full size, such as the
    // single "universal" entry of newer icon sets.
    std::vector<std::string> names;
    for (const bool marketing : {true, false}) {
        for (const QJsonValue& value : images) {
            const QJsonObject image = value.toObject();
            const bool isMarketing = image.value(QStringLiteral("idiom")).toString() == QStringLiteral("ios-marketing");
            const QString scale = image.value(QStringLiteral("scale")).toString(QStringLiteral("1x"));
            if (marketing != isMarketing ||
                image.value(QStringLiteral("size")).toString() != QStringLiteral("1024x1024") ||
                scale != QStringLiteral("1x"))
                continue;
            const std::string name = image.value(QStringLiteral("filename")).toString().toStdString();
            // A name that leaves the icon set's folder is not followed.
            if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos)
                continue;
            names.push_back(name);
        }
    }
    for (const std::string& name : names) {
        if (std::optional<std::filesystem::path> file = _imageFileAtPath(_iosIconFolder, name))
            return file;
    }
    return std::nullopt;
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
    return std::async(std::launch::async, [projectDir = std::filesystem::absolute(_projectDir),
                                           sourcePath = std::move(sourcePath), platforms = std::move(platforms)] {
        generateLauncherIconSet(projectDir, sourcePath, platforms);
    });
}

}  // namespace lockstep

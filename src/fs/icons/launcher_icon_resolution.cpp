/*
 * Works out what launcher icons an Android project and an iOS project already have, reading files
 * only through this unit's lookups. A Resources object lists one res folder's subfolders once,
 * then answers lookups of density bitmaps, adaptive-icon XML, plain drawable XML and colour
 * values, the colours being read lazily and cached. resolveResource and resolveLayer walk a
 * resource reference through those lookups into layers of kind color, bitmap, vector or unknown,
 * each unknown one carrying a reason. resolveAndroidIcon picks the res folder that holds the
 * manifest's icon and resolves the round icon in that same folder. resolveIosIconSet locates the
 * Release icon set, reads its Contents.json and picks one image per appearance; read failures
 * along the way become a reason in the result instead of an exception.
 */
#include "fs/icons/launcher_icon_resolution.h"

#include "error.h"
#include "fs/access/adaptive_icon_xml.h"
#include "fs/access/text_file.h"
#include "fs/icons/vector_drawable.h"

#include <algorithm>
#include <array>
#include <map>

namespace lockstep {

namespace {

// Ordered lowest to highest density, so anything collected in this order ends with the sharpest
// bitmap.
constexpr std::array<std::string_view, 6> densities{"ldpi", "mdpi", "hdpi", "xhdpi", "xxhdpi", "xxxhdpi"};
// When one folder holds the same name in several formats, the earlier extension here is the one
// taken.
constexpr std::array<std::string_view, 3> bitmapExtensions{".png", ".webp", ".jpg"};

bool isFile(const std::filesystem::path& path)
{
    // The error_code overload makes an unreadable or missing path report false instead of
    // throwing.
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
}

// Turns any lockstep::Error from reading, including a file over the settings size limit, into an
// empty result, so callers can record a reason and carry on.
std::optional<std::string> readOptional(const std::filesystem::path& projectDir, const std::string& relative)
{
    try {
        return readFile(projectDir, relative, {.maxSize = settingsFileSizeLimit});
    } catch (const Error&) {
        return std::nullopt;
    }
}

// The folders of res/, read once per resolution.
class Resources {
public:
    // A missing or unreadable res folder leaves the folder list empty, and every later lookup then
    // finds nothing.
    explicit Resources(const std::filesystem::path& projectDir, std::string_view resFolder = androidResFolder)
        : _projectDir(projectDir)
        , _res(resFolder)
    {
        std::error_code ec;
        // Iteration stops at the first error; entries whose type cannot be read are skipped rather
        // than failing the scan.
        for (std::filesystem::directory_iterator it(projectDir / _res, ec), end; !ec && it != end; it.increment(ec)) {
            std::error_code typeEc;
            if (it->is_directory(typeEc))
                _folders.push_back(it->path().filename().string());
        }
        // directory_iterator gives no fixed order, so sorting keeps candidate and colour order the
        // same from run to run.
        std::sort(_folders.begin(), _folders.end());
    }

    const std::filesystem::path& projectDir() const { return _projectDir; }

    std::string path(std::string_view folder, std::string_view file) const
    {
        return _res + "/" + std::string(folder) + "/" + std::string(file);
    }

    bool has(std::string_view folder, std::string_view file) const { return isFile(_projectDir / path(folder, file)); }

    // The density bitmaps of `type`/`name`, lowest density first.
    std::vector<std::string> bitmaps(std::string_view type, std::string_view name) const
    {
        std::vector<std::string> found;
        auto look = [&](const std::string& folder) {
            for (std::string_view extension : bitmapExtensions) {
                const std::string file = std::string(name) + std::string(extension);
                if (has(folder, file)) {
                    found.push_back(path(folder, file));
                    // Only one file per folder is counted: with both mdpi/ic.png and mdpi/ic.webp,
                    // only the .png is listed.
                    return;
                }
            }
        };
        look(std::string(type));
        for (std::string_view density : densities)
            look(std::string(type) + "-" + std::string(density));
        return found;
    }

    // The XML files of `type`/`name` that may define an adaptive icon: the
    // anydpi folders (with their -v26 and -night variants), then the plain folder.
    std::vector<std::string> adaptiveCandidates(std::string_view type, std::string_view name) const
    {
        std::vector<std::string> found;
        const std::string prefix = std::string(type) + "-";
        // Sorted folder order decides which anydpi definition comes first; it is by name, not by
        // API level.
        for (const std::string& folder : _folders) {
            if (folder.starts_with(prefix) && folder.find("anydpi") != std::string::npos &&
                has(folder, std::string(name) + ".xml"))
                found.push_back(path(folder, std::string(name) + ".xml"));
        }
        // The plain folder comes last, so any anydpi definition outranks it.
        if (has(type, std::string(name) + ".xml"))
            found.push_back(path(type, std::string(name) + ".xml"));
        return found;
    }

    // The XML of a drawable that is no bitmap: the plain folder, else any folder of that type.
    std::optional<std::string> drawableXml(std::string_view type, std::string_view name) const
    {
        const std::string file = std::string(name) + ".xml";
        if (has(type, file))
            return path(type, file);
        // Night folders are skipped, so a day-mode drawable is never replaced by its dark variant.
        for (const std::string& folder : _folders) {
            if ((folder == type || folder.starts_with(std::string(type) + "-")) &&
                folder.find("night") == std::string::npos && has(folder, file))
                return path(folder, file);
        }
        return std::nullopt;
    }

    // Colours defined in values/ first, then in the other values folders
    // that are not for night mode.
    const std::map<std::string, std::string>& colors() const
    {
        // The result is filled on the first call and reused afterwards; the mutable members let
        // this const method fill the cache.
        if (_colorsRead)
            return _colors;
        _colorsRead = true;
        std::vector<std::string> folders;
        // The bare values folder is read before every qualified one, so its definitions win over
        // same-named ones elsewhere.
        if (std::find(_folders.begin(), _folders.end(), "values") != _folders.end())
            folders.emplace_back("values");
        for (const std::string& folder : _folders) {
            if (folder.starts_with("values-") && folder.find("night") == std::string::npos)
                folders.push_back(folder);
        }
        for (const std::string& folder : folders) {
            std::error_code ec;
            std::vector<std::filesystem::path> files;
            for (std::filesystem::directory_iterator it(_projectDir / _res / folder, ec), end; !ec && it != end;
                 it.increment(ec)) {
                if (it->path().extension() == ".xml")
                    files.push_back(it->path());
            }
            std::sort(files.begin(), files.end());
            for (const std::filesystem::path& file : files) {
                std::optional<std::string> text = readOptional(_projectDir, path(folder, file.filename().string()));
                if (!text)
                    continue;
                // emplace keeps an existing entry, so the first folder and file, in the order
                // above, that defines a name decides its value.
                for (auto& [name, value] : readColorResources(*text))
                    _colors.emplace(name, value);
            }
        }
        return _colors;
    }

private:
    std::filesystem::path _projectDir;
    std::string _res;
    std::vector<std::string> _folders;
    mutable bool _colorsRead = false;
    mutable std::map<std::string, std::string> _colors;
};

// Returns the ARGB value, or nullopt with `reason` set. Example: @color/brand defined as
// @color/blue, which is #FF0000FF, resolves in two steps. A chain still unresolved after four
// steps is reported as referring to itself.
std::optional<uint32_t> colorValue(const Resources& res, std::string value, std::string& reason)
{
    // A colour may name another colour; a few steps are followed.
    for (int step = 0; step < 4; ++step) {
        if (std::optional<uint32_t> argb = parseColor(value))
            return argb;
        const std::optional<ResourceReference> ref = ResourceReference::parse(value);
        if (!ref || ref->type != "color") {
            reason = "colour value " + value + " not understood";
            return std::nullopt;
        }
        const auto found = res.colors().find(ref->name);
        if (found == res.colors().end()) {
            reason = "colour " + ref->name + " not defined in any values folder";
            return std::nullopt;
        }
        value = found->second;
    }
    reason = "colour " + value + " refers to itself";
    return std::nullopt;
}

// `inset` is the fraction of each edge already taken by wrapping inset drawables; `depth` counts
// how many have been unwrapped.
AndroidIconLayer resolveLayer(const Resources& res, const std::string& drawable, double inset, int depth = 0)
{
    AndroidIconLayer layer;
    layer.reference = drawable;
    layer.inset = inset;
    if (drawable.empty()) {
        layer.kind = AndroidIconLayer::Kind::unknown;
        layer.reason = "no drawable named";
        return layer;
    }
    // A literal colour such as #FF112233 stands for itself and needs no file.
    if (parseColor(drawable)) {
        layer.kind = AndroidIconLayer::Kind::color;
        layer.color = parseColor(drawable);
        return layer;
    }
    const std::optional<ResourceReference> ref = ResourceReference::parse(drawable);
    if (!ref) {
        layer.kind = AndroidIconLayer::Kind::unknown;
        layer.reason = drawable + " is not a resource of the app";
        return layer;
    }
    // Colour resources resolve through the values folders, not the drawable folders.
    if (ref->type == "color") {
        std::string reason;
        if (std::optional<uint32_t> argb = colorValue(res, drawable, reason)) {
            layer.kind = AndroidIconLayer::Kind::color;
            layer.color = argb;
        } else {
            layer.kind = AndroidIconLayer::Kind::unknown;
            layer.reason = reason;
        }
        return layer;
    }
    const std::vector<std::string> bitmaps = res.bitmaps(ref->type, ref->name);
    if (!bitmaps.empty()) {
        layer.kind = AndroidIconLayer::Kind::bitmap;
        // The last bitmap is the highest density one, the best source for resizing.
        layer.file = bitmaps.back();
        return layer;
    }
    const std::optional<std::string> xmlFile = res.drawableXml(ref->type, ref->name);
    if (!xmlFile) {
        layer.kind = AndroidIconLayer::Kind::unknown;
        layer.reason = drawable + " not found";
        return layer;
    }
    const std::optional<std::string> text = readOptional(res.projectDir(), *xmlFile);
    if (!text) {
        layer.kind = AndroidIconLayer::Kind::unknown;
        layer.reason = "cannot read " + *xmlFile;
        return layer;
    }
    const std::string root = drawableRootElement(*text);
    if (root == "vector") {
        layer.kind = AndroidIconLayer::Kind::vector;
        layer.file = *xmlFile;
        // Each colour name the vector uses is looked up; names that do not resolve are left out of
        // the map and not reported.
        for (const std::string& name : vectorColorNames(*text)) {
            std::string unresolved;
            if (std::optional<uint32_t> argb = colorValue(res, "@color/" + name, unresolved))
                layer.colors.emplace(name, *argb);
        }
        return layer;
    }
    // Unwrapping stops after four nested insets; a deeper one falls through and is reported as
    // unknown.
    if (root == "inset" && depth < 4) {
        const std::optional<InsetDrawable> wrapped = readInsetDrawable(*text);
        if (wrapped && !wrapped->drawable.empty()) {
            // The inner inset applies to what the outer one leaves: outer 0.1 and inner 0.2 give
            // 0.1 + 0.2 × 0.8 = 0.26 of each edge.
            AndroidIconLayer inner =
                resolveLayer(res, wrapped->drawable, inset + wrapped->inset * (1 - 2 * inset), depth + 1);
            // The layer keeps the reference the definition named, not the drawable the inset
            // wraps.
            inner.reference = drawable;
            return inner;
        }
    }
    // Any other root element, an unreadable inset, or one nested too deep lands here, with the XML
    // file kept for the caller.
    layer.kind = AndroidIconLayer::Kind::unknown;
    layer.file = *xmlFile;
    layer.reason = *xmlFile + " is a <" + root + "> drawable";
    return layer;
}

// A layer absent from the definition gives a default-constructed layer, which callers can tell
// apart from an unresolved one.
AndroidIconLayer resolveDefinitionLayer(const Resources& res, const AdaptiveIconLayer& layer)
{
    if (!layer.present)
        return {};
    if (layer.inlineColor) {
        AndroidIconLayer color;
        color.reference = *layer.inlineColor;
        std::string reason;
        // `reason` stays empty when the colour resolves, so copying it is harmless on success.
        color.color = colorValue(res, *layer.inlineColor, reason);
        color.kind = color.color ? AndroidIconLayer::Kind::color : AndroidIconLayer::Kind::unknown;
        color.reason = reason;
        return color;
    }
    // With no inline inset the layer fills the whole icon.
    return resolveLayer(res, layer.drawable, layer.inlineInset.value_or(0.0));
}

AndroidLauncherIcon resolveResource(const Resources& res, std::string_view reference)
{
    AndroidLauncherIcon icon;
    icon.reference = std::string(reference);
    icon.resource = ResourceReference::parse(reference);
    // Only mipmap and drawable references are looked up; anything else returns with the raw
    // reference alone, no bitmaps and no definitions.
    if (!icon.resource || (icon.resource->type != "mipmap" && icon.resource->type != "drawable"))
        return icon;
    icon.bitmaps = res.bitmaps(icon.resource->type, icon.resource->name);
    for (const std::string& candidate : res.adaptiveCandidates(icon.resource->type, icon.resource->name)) {
        const std::optional<std::string> text = readOptional(res.projectDir(), candidate);
        if (!text)
            continue;
        const AdaptiveIconDefinition definition = readAdaptiveIcon(*text);
        if (!definition.isAdaptiveIcon)
            continue;
        // Every readable adaptive definition is listed, night ones included, although only one is
        // resolved into layers.
        icon.definitions.push_back(candidate);
        // A device in day mode takes the first definition that is not for night.
        if (!icon.adaptive && candidate.find("night") == std::string::npos) {
            AndroidAdaptiveIcon adaptive;
            adaptive.definition = candidate;
            adaptive.background = resolveDefinitionLayer(res, definition.background);
            adaptive.foreground = resolveDefinitionLayer(res, definition.foreground);
            adaptive.monochrome = resolveDefinitionLayer(res, definition.monochrome);
            icon.adaptive = std::move(adaptive);
        }
    }
    return icon;
}

}  // namespace

// The highest density bitmap, as bitmaps() lists them lowest first.
std::optional<std::string> AndroidLauncherIcon::legacy() const
{
    if (bitmaps.empty())
        return std::nullopt;
    return bitmaps.back();
}

// Builds a fresh Resources on each call, so nothing read here is shared with other calls.
AndroidLauncherIcon resolveAndroidResource(const std::filesystem::path& projectDir, std::string_view reference,
                                           std::string_view resFolder)
{
    const Resources res(projectDir, resFolder);
    return resolveResource(res, reference);
}

std::vector<std::string> androidResFolders(const std::filesystem::path& projectDir)
{
    std::vector<std::string> others;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(projectDir / androidSourceSets, ec), end; !ec && it != end;
         it.increment(ec)) {
        const std::string name = it->path().filename().string();
        std::error_code typeEc;
        // Tests build no app, and main comes first of all.
        if (name == "main" || name.starts_with("test") || name.starts_with("androidTest") ||
            !std::filesystem::is_directory(it->path() / "res", typeEc))
            continue;
        // Only source sets that have a res folder of their own are kept.
        others.push_back(name);
    }
    // What a release build takes first: the release build type's own
    // resources, then those of a production flavour.
    const auto rank = [](const std::string& name) {
        // Ties within a rank fall back to name order, so "beta" precedes "staging" among the
        // others.
        return name == "release" ? 0 : name == "production" || name == "prod" ? 1 : 2;
    };
    std::sort(others.begin(), others.end(), [&](const std::string& a, const std::string& b) {
        return std::pair(rank(a), a) < std::pair(rank(b), b);
    });
    // The app's own res folder always heads the list, ahead of every source set.
    std::vector<std::string> folders{std::string(androidResFolder)};
    for (const std::string& name : others)
        folders.push_back(std::string(androidSourceSets) + "/" + name + "/res");
    return folders;
}

// Each folder is scanned anew, so this costs one directory listing per source set.
std::vector<std::string> androidResFoldersHolding(const std::filesystem::path& projectDir, std::string_view reference)
{
    std::vector<std::string> holding;
    for (const std::string& folder : androidResFolders(projectDir)) {
        const AndroidLauncherIcon icon = resolveAndroidResource(projectDir, reference, folder);
        if (!icon.bitmaps.empty() || !icon.definitions.empty())
            holding.push_back(folder);
    }
    return holding;
}

AndroidIconResolution resolveAndroidIcon(const std::filesystem::path& projectDir)
{
    AndroidIconResolution resolution;
    std::string manifest;
    try {
        manifest = readTextFile(projectDir, androidManifestFile);
    } catch (const Error& error) {
        resolution.reason = error.what();
        return resolution;
    }
    const ManifestLauncherIcons names = readManifestLauncherIcons(manifest);
    if (!names.icon) {
        resolution.reason = "the manifest's <application> names no android:icon";
        return resolution;
    }
    // The app's own resources; when they lack the icon, the first source set
    // of a flavour or build type that holds it. None holding it, the icon is
    // the app's own, missing.
    std::vector<std::string> folders = androidResFolders(projectDir);
    // The app's own folder is appended a second time as the fallback, so a project whose icon
    // exists nowhere still resolves against it.
    folders.emplace_back(androidResFolder);
    for (const std::string& folder : folders) {
        const Resources res(projectDir, folder);
        AndroidLauncherIcon icon = resolveResource(res, *names.icon);
        // The test compares addresses, so only the appended last entry is taken when it holds
        // nothing; the identical first entry is still skipped when empty.
        if (icon.bitmaps.empty() && icon.definitions.empty() && &folder != &folders.back())
            continue;
        icon.resFolder = folder;
        resolution.icon = std::move(icon);
        // The round icon is looked up in the folder the icon came from, even when another folder
        // would hold it.
        if (names.roundIcon) {
            resolution.round = resolveResource(res, *names.roundIcon);
            resolution.round->resFolder = folder;
        }
        break;
    }
    return resolution;
}

// Distinct non-empty appearances in the order Contents.json lists them; the default appearance is
// left out.
std::vector<std::string> IosIconSet::appearances() const
{
    std::vector<std::string> found;
    for (const IconSetEntry& entry : entries) {
        if (!entry.appearance.empty() && std::find(found.begin(), found.end(), entry.appearance) == found.end())
            found.push_back(entry.appearance);
    }
    return found;
}

// With no structure and an unreadable project file, the set name stays AppIcon.
IosIconSet resolveIosIconSet(const std::filesystem::path& projectDir, const xcode::ProjectStructure* structure)
{
    IosIconSet set;
    set.name = "AppIcon";
    if (structure)
        set.name = releaseAppIconName(*structure);
    else if (std::optional<std::string> project = readOptional(projectDir, std::string(xcodeProjectFile)))
        set.name = releaseAppIconName(*project);
    // The folder is relative to the project, like the paths of the chosen images.
    set.folder = std::string(iosAssetCatalog) + "/" + set.name + ".appiconset";
    std::error_code ec;
    set.exists = std::filesystem::is_directory(projectDir / set.folder, ec);
    if (!set.exists) {
        set.reason = set.folder + " not found";
        return set;
    }
    const std::optional<std::string> contents = readOptional(projectDir, set.folder + "/Contents.json");
    if (!contents) {
        set.reason = "cannot read " + set.folder + "/Contents.json";
        return set;
    }
    IconSetContents parsed = readIconSetContents(*contents);
    if (!parsed.valid) {
        set.reason = set.folder + "/Contents.json is not an icon set description";
        return set;
    }
    set.contentsReadable = true;
    set.entries = std::move(parsed.entries);
    // The largest image of each appearance stands for it; the App Store
    // entries first.
    auto best = [&](std::string_view appearance) -> std::optional<std::string> {
        std::optional<std::string> chosen;
        int chosenPixels = 0;
        bool chosenMarketing = false;
        for (const IconSetEntry& entry : set.entries) {
            // Filenames containing a slash are skipped, so an entry can never point outside the
            // icon set's folder.
            if (entry.appearance != appearance || !entry.filename || entry.filename->find('/') != std::string::npos)
                continue;
            // An entry without a readable size counts as zero pixels and loses to any sized one.
            const int pixels = entry.pixels().value_or(0);
            const bool marketing = entry.idiom == "ios-marketing" || entry.idiom == "universal";
            if (!isFile(projectDir / set.folder / *entry.filename))
                continue;
            // A marketing or universal entry beats any other whatever its size; among equals the
            // larger wins. Example: iphone 180 px, then ios-marketing 1024 px, then universal 512
            // px gives the 1024 px file.
            if (!chosen || (marketing && !chosenMarketing) || (marketing == chosenMarketing && pixels > chosenPixels)) {
                chosen = set.folder + "/" + *entry.filename;
                chosenPixels = pixels;
                chosenMarketing = marketing;
            }
        }
        return chosen;
    };
    set.primary = best("");
    set.dark = best("dark");
    set.tinted = best("tinted");
    return set;
}

}  // namespace lockstep

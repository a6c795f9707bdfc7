/*
 * Plans a project's launcher icons as one batch: which PNG and .ico images to make, which text
 * files to create or edit, which .webp files to remove, and messages for the user. Platform
 * planners call into a Planner, which collects image jobs (the first job for a path wins) and text
 * edits (edits of one path chain onto each other, keeping the text first read). Only after all
 * planning are the images made in one pass, and the files ordered as images, then new text files,
 * then edits. writeLauncherIconPlan then checks that edited files are unchanged on disk, writes
 * every file on a few threads, and only then removes files.
 */
#include "fs/icons/launcher_icon_plan.h"

#include "error.h"
#include "fs/access/adaptive_icon_xml.h"
#include "fs/access/ecma_regex.h"
#include "fs/access/icon_bundle.h"
#include "fs/access/icon_set_contents.h"
#include "fs/access/launcher_icon_references.h"
#include "fs/access/text_file.h"
#include "fs/icons/adaptive_icon_preview.h"
#include "fs/icons/desktop_icon_plan.h"
#include "fs/icons/image.h"
#include "fs/icons/image_ops.h"
#include "fs/icons/launcher_icon_resolution.h"
#include "fs/icons/launcher_icon_set.h"
#include "fs/icons/png_jobs.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cctype>
#include <cstdio>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <sys/stat.h>
#include <thread>

namespace lockstep {

namespace {

// planIosSet throws on a Contents.json with more entries than this, before it names or makes any
// of them.
constexpr size_t iconSetEntryLimit = 256;

// Pixel sizes of one Android density bucket. Each is the dp size times the bucket's scale; for
// xxhdpi (3x), 48 dp gives 144 and 108 dp gives 324.
struct Density {
    std::string_view name;
    int legacy;  // a 48 dp legacy icon, in pixels
    int layer;   // a 108 dp adaptive layer, in pixels
};

constexpr std::array<Density, 5> densities{{
    {"mdpi", 48, 108},
    {"hdpi", 72, 162},
    {"xhdpi", 96, 216},
    {"xxhdpi", 144, 324},
    {"xxxhdpi", 192, 432},
}};

// One file of the iOS set written when Contents.json is missing or not understood: the file-name
// suffix, and the edge in pixels, which is points times scale (for example 83.5 x 2 = 167).
struct IosTemplateIcon {
    std::string_view suffix;
    int size;
};

constexpr std::array<IosTemplateIcon, 21> iosTemplateIcons{{
    {"-20x20@1x", 20},       {"-20x20@2x", 40},  {"-20x20@3x", 60},  {"-29x29@1x", 29},  {"-29x29@2x", 58},
    {"-29x29@3x", 87},       {"-40x40@1x", 40},  {"-40x40@2x", 80},  {"-40x40@3x", 120}, {"-50x50@1x", 50},
    {"-50x50@2x", 100},      {"-57x57@1x", 57},  {"-57x57@2x", 114}, {"-60x60@2x", 120}, {"-60x60@3x", 180},
    {"-72x72@1x", 72},       {"-72x72@2x", 144}, {"-76x76@1x", 76},  {"-76x76@2x", 152}, {"-83.5x83.5@2x", 167},
    {"-1024x1024@1x", 1024},
}};

// Rewritten at 512 pixels only when this file already exists as a regular file; otherwise it is
// not created.
constexpr std::string_view playStoreIcon = "android/app/src/main/ic_launcher-playstore.png";

// One image of the plan, made when every image is known, so that all of
// them share the machine's cores.
struct ImageJob {
    // Relative to the project folder, and unique among the planner's jobs, because addImage skips
    // any repeat.
    std::string path;
    PngJob job;
};

// An .ico file of the plan: one PNG frame of the main image per edge, made
// with the other images.
struct IcoJob {
    std::string path;
    // One frame per entry, made from the main image at that edge, in this order.
    std::vector<int> edges;
};

// Implements IconPlanWork for one run: the platform callback asks it to plan platforms or single
// images, and its member lists build up until run() hands the plan back.
class Planner final : public IconPlanWork {
public:
    // Holds references to the choice and the pending texts, so both must outlive the planner;
    // planLauncherIconSet builds it and calls run() within a single expression.
    Planner(std::filesystem::path projectDir, const LauncherIconChoice& choice,
            const std::map<std::string, std::string>& pendingTexts)
        : _dir(std::move(projectDir))
        , _choice(choice)
        , _pendingTexts(pendingTexts)
    {}

    // Single use: the plan is moved out at the end. Edits are appended only after makeImages, so
    // they follow every image and new file in the plan.
    LauncherIconPlan run(const std::function<void(IconPlanWork&)>& planPlatforms, IconImages images)
    {
        // Decoded before any planning, because every platform planner scales this image; if
        // reading or decoding fails, the exception propagates and nothing is planned.
        _main = std::make_shared<const Image>(decodeSource(_choice.image));
        planPlatforms(*this);
        // Also drops edits that left their text unchanged, so they are never written.
        makeImages(images);
        for (PlannedIconFile& edit : _edits)
            _plan.files.push_back(std::move(edit));
        return std::move(_plan);
    }

    // Linux desktop gets nothing from this planner. The throw after the switch is reached only for
    // a platform value that none of the cases names.
    void planIconsOf(SupportedPlatform platform) override
    {
        switch (platform) {
        case SupportedPlatform::android: return planAndroid();
        case SupportedPlatform::ios: return planIos();
        case SupportedPlatform::macos: return planMacos();
        case SupportedPlatform::web: return planWebIcons(_dir, _main, sink());
        case SupportedPlatform::windows: return planWindowsIcon(_dir, sink());
        case SupportedPlatform::linuxDesktop: return;
        }
        throw Error("no launcher icons are known for the platform " + std::string(platformName(platform)));
    }

    // The main image scaled to `edge` pixels. If the path is already planned, the earlier job
    // stays and this one is skipped.
    void addSquareImage(const std::string& path, int edge) override
    {
        addImage(path, PngJob{.source = _main, .size = edge});
    }

private:
    // Read with Image::fileSizeLimit as the cap, from the path exactly as given rather than from
    // the project folder. Read and decode errors propagate to the caller.
    static Image decodeSource(const std::filesystem::path& path)
    {
        const std::string name = path.string();
        return Image::decode(readFile({}, name, {.maxSize = Image::fileSizeLimit}), name);
    }

    // Null when no path was chosen. Callers cache the result in a member, so each chosen image is
    // decoded at most once per run.
    std::shared_ptr<const Image> optionalSource(const std::optional<std::filesystem::path>& path)
    {
        if (!path)
            return nullptr;
        return std::make_shared<const Image>(decodeSource(*path));
    }

    // A linear scan by path. The first job planned for a path is the one made, so the order of
    // calls decides which job a shared path gets.
    void addImage(std::string path, PngJob job)
    {
        for (const ImageJob& planned : _jobs) {
            if (planned.path == path)
                return;  // one file, made once
        }
        _jobs.push_back({std::move(path), std::move(job)});
    }

    // An edit of an existing text file; edits of the same file chain.
    void addEdit(const std::string& path, const std::function<std::string(std::string_view)>& edit)
    {
        // A file edited again has the new edit applied to the text the earlier edits produced; its
        // `before` stays the text first read, which is what writeLauncherIconPlan compares with
        // the disk.
        for (PlannedIconFile& existing : _edits) {
            if (existing.path == path) {
                existing.bytes = edit(existing.bytes);
                return;
            }
        }
        // Throws, through readText, when the file cannot be read; the edit function is called
        // right away and is not kept, so lambdas may capture locals by reference.
        const std::string before = readText(path);
        std::string after = edit(before);
        _edits.push_back({path, std::move(after), before});
    }

    // A text the same save writes to a settings file is the one edited here.
    std::string readText(std::string_view path) const
    {
        // A pending text takes precedence over the file on disk.
        if (const auto pending = _pendingTexts.find(std::string(path)); pending != _pendingTexts.end())
            return pending->second;
        return readTextFile(_dir, path);
    }

    // Entries with no `before` are kept whatever their bytes.
    void dropUnchangedEdits()
    {
        std::erase_if(_edits, [](const PlannedIconFile& f) { return f.before && *f.before == f.bytes; });
    }

    // A .webp of the same resource name is removed whenever it exists, so the new .png is the only
    // file of that name in its mipmap folder. An error while checking counts as absent.
    void removeWebp(std::string_view folder, std::string_view name)
    {
        const std::string webp = resPath(folder, std::string(name) + ".webp");
        std::error_code ec;
        if (std::filesystem::exists(_dir / webp, ec))
            _plan.removals.push_back(webp);
    }

    // A file of the resources being planned.
    std::string resPath(std::string_view folder, std::string_view file) const
    {
        // For example, folder "mipmap-hdpi" and file "ic_launcher.png" give _res +
        // "/mipmap-hdpi/ic_launcher.png".
        return _res + "/" + std::string(folder) + "/" + std::string(file);
    }

    // ---- Android ----

    void planAndroid()
    {
        // The manifest is read from the pending text when there is one; a failure to read it
        // throws before anything else is planned for Android.
        const std::string manifest = readText(androidManifestFile);
        const ManifestLauncherIcons names = readManifestLauncherIcons(manifest);
        const std::optional<ResourceReference> iconRef =
            names.icon ? ResourceReference::parse(*names.icon) : std::nullopt;

        // Every source set that holds the icon gets the new one (a flavour's
        // resources override the app's own); with none, the app's own resources.
        std::vector<std::string> folders;
        if (names.icon)
            folders = androidResFoldersHolding(_dir, *names.icon);
        if (folders.empty())
            folders.emplace_back(androidResFolder);

        // A mipmap with an adaptive definition keeps its name, and the
        // definition is edited in place; any other icon becomes ic_launcher.
        std::string name = "ic_launcher";
        // Every folder is checked, but any assignment sets the same value, so the manifest's
        // mipmap name is kept when at least one source set defines it adaptively.
        for (const std::string& folder : folders) {
            if (iconRef && iconRef->type == "mipmap" &&
                !resolveAndroidResource(_dir, iconRef->text(), folder).definitions.empty())
                name = iconRef->name;
        }
        const std::string reference = "@mipmap/" + name;
        // Each Android run points android:icon at the chosen mipmap, whatever it named before.
        addEdit(std::string(androidManifestFile),
                [&](std::string_view text) { return rewriteManifestLauncherIcon(text, reference); });

        // _res switches the target of resPath, planColor and resource resolution, so it must be
        // set before each folder is planned and restored afterwards.
        for (const std::string& folder : folders) {
            _res = folder;
            planAndroidResources(names, iconRef, name, reference);
        }
        _res = std::string(androidResFolder);
        // A message said once, however many source sets it applies to.
        std::vector<std::string> messages;
        // Removes repeats across every message gathered so far, including those from platforms
        // planned earlier, keeping the first occurrence in order.
        for (std::string& message : _plan.messages) {
            if (std::find(messages.begin(), messages.end(), message) == messages.end())
                messages.push_back(std::move(message));
        }
        _plan.messages = std::move(messages);

        std::error_code ec;
        if (std::filesystem::is_regular_file(_dir / playStoreIcon, ec)) {
            // Only an existing Play Store icon is refreshed, at the 512-pixel size that file has.
            addImage(std::string(playStoreIcon), {.source = _main, .size = 512});
        }
    }

    // The icon's files in the resources of one source set (`_res`).
    void planAndroidResources(const ManifestLauncherIcons& names, const std::optional<ResourceReference>& iconRef,
                              const std::string& name, const std::string& reference)
    {
        // The plain legacy bitmaps come first, so if a later request shares a path with one of
        // them, the plain one is kept.
        planLegacyBitmaps(name, false);
        const AndroidLauncherIcon icon = resolveAndroidResource(_dir, reference, _res);
        // Adaptive means the chosen reference has at least one adaptive definition in this source
        // set. A separate round icon with definitions also sets it below, which keeps the "not
        // used" messages from being given.
        bool adaptive = !icon.definitions.empty();
        if (adaptive)
            planAdaptive(name, icon);

        if (names.roundIcon) {
            const std::optional<ResourceReference> roundRef = ResourceReference::parse(*names.roundIcon);
            // The round icon keeps its own files only when it is a mipmap whose name differs from
            // both the chosen name and the manifest's icon name; otherwise its circle-masked
            // bitmaps would collide with, and lose to, the plain ones.
            const bool ownResource = roundRef && roundRef->type == "mipmap" && roundRef->name != name &&
                                     !(iconRef && roundRef->name == iconRef->name);
            if (ownResource) {
                planLegacyBitmaps(roundRef->name, true);
                const AndroidLauncherIcon round = resolveAndroidResource(_dir, roundRef->text(), _res);
                if (!round.definitions.empty()) {
                    adaptive = true;
                    // The round definitions get the layers named after the main icon; addImage and
                    // planColor skip the repeats, so those layers are planned once.
                    planAdaptive(name, round);
                }
            } else if (*names.roundIcon != reference) {
                addEdit(std::string(androidManifestFile),
                        [&](std::string_view text) { return rewriteManifestRoundIcon(text, reference); });
                _plan.messages.push_back("android: android:roundIcon now names " + reference + " (it named " +
                                         *names.roundIcon + ")");
            }
        }
        // Said once per source set; the de-duplication in planAndroid leaves a single copy.
        if (!adaptive) {
            if (_choice.backgroundColor || _choice.backgroundImage)
                _plan.messages.push_back(
                    "android: the project has no adaptive icon; the background chosen is not used");
            if (_choice.monochromeImage)
                _plan.messages.push_back(
                    "android: the project has no adaptive icon; the monochrome image chosen is not used");
            if (_choice.foregroundImage)
                _plan.messages.push_back(
                    "android: the project has no adaptive icon; the foreground image chosen is not used");
        }
    }

    void planLegacyBitmaps(const std::string& name, bool round)
    {
        // For example, name "ic_launcher" at xhdpi gives mipmap-xhdpi/ic_launcher.png at 96
        // pixels, masked to a circle after scaling when `round` is set.
        for (const Density& d : densities) {
            const std::string folder = "mipmap-" + std::string(d.name);
            PngJob job{.source = _main, .size = d.legacy};
            if (round)
                job.finish = [](const Image& scaled) { return maskedToCircle(scaled); };
            addImage(resPath(folder, name + ".png"), std::move(job));
            removeWebp(folder, name);
        }
    }

    // Layer bitmaps of 108 dp; `inner` dp of them hold the image.
    void planLayerBitmaps(const std::string& name, const std::shared_ptr<const Image>& source, int innerDp)
    {
        for (const Density& d : densities) {
            const std::string folder = "mipmap-" + std::string(d.name);
            const int canvas = d.layer;
            // Exact for every bucket: for hdpi with 72 dp, 162 * 72 / 108 = 108; for xxxhdpi, 432
            // * 72 / 108 = 288.
            const int inner = canvas * innerDp / 108;
            PngJob job{.source = source, .size = inner};
            // A full-layer image needs no canvas, only RGBA pixels; a smaller one is centred on a
            // transparent canvas of the layer's size.
            if (inner == canvas)
                job.finish = [](const Image& scaled) { return toRgba(scaled); };
            else
                job.finish = [canvas, inner](const Image& scaled) { return centredOnCanvas(scaled, canvas, inner); };
            addImage(resPath(folder, name + ".png"), std::move(job));
            removeWebp(folder, name);
        }
    }

    void planAdaptive(const std::string& name, const AndroidLauncherIcon& icon)
    {
        // The image fills the middle 72 dp of the 108 dp layer: every
        // launcher mask shows all of it, as a legacy icon would look.
        const std::string foreground = name + "_foreground";
        // A chosen foreground is taken to be drawn for the whole 108 dp layer, so it fills it,
        // unlike the main image.
        if (_choice.foregroundImage) {
            if (!_foreground)
                _foreground = optionalSource(_choice.foregroundImage);
            planLayerBitmaps(foreground, _foreground, 108);
        } else {
            planLayerBitmaps(foreground, _main, 72);
        }

        std::string backgroundReference;
        if (_choice.backgroundImage) {
            if (!_background)
                _background = optionalSource(_choice.backgroundImage);
            planLayerBitmaps(name + "_background", _background, 108);
            backgroundReference = "@mipmap/" + name + "_background";
        } else {
            // With no colour chosen, the background colour is derived from the main image by
            // defaultAdaptiveBackground.
            const uint32_t color = _choice.backgroundColor.value_or(defaultAdaptiveBackground(*_main));
            backgroundReference = "@color/" + name + "_background";
            planColor(name + "_background", colorText(color));
        }

        std::string monochromeReference;
        if (_choice.monochromeImage) {
            if (!_monochrome)
                _monochrome = optionalSource(_choice.monochromeImage);
            // A chosen monochrome image is scaled to the same middle 72 dp as the main foreground.
            planLayerBitmaps(name + "_monochrome", _monochrome, 72);
            monochromeReference = "@mipmap/" + name + "_monochrome";
        }

        for (const std::string& definition : icon.definitions) {
            // Each definition file gets foreground and background references to the planned
            // layers. When no monochrome image was chosen, an existing monochrome layer is removed
            // (with a message), because it would no longer match the new image.
            addEdit(definition, [&](std::string_view text) {
                std::string out = setAdaptiveIconLayer(text, AdaptiveLayer::foreground, "@mipmap/" + foreground);
                out = setAdaptiveIconLayer(out, AdaptiveLayer::background, backgroundReference);
                if (!monochromeReference.empty())
                    return setAdaptiveIconLayer(out, AdaptiveLayer::monochrome, monochromeReference);
                if (readAdaptiveIcon(out).monochrome.present) {
                    _plan.messages.push_back("android: the themed icon (<monochrome>) was taken out of " + definition +
                                             "; themed launchers show the full-colour icon until a monochrome "
                                             "image is chosen");
                    return removeAdaptiveIconLayer(out, AdaptiveLayer::monochrome);
                }
                return out;
            });
        }
    }

    // The colour resource `colorName` set to `value` wherever it is defined,
    // or defined in a file of its own.
    void planColor(const std::string& colorName, const std::string& value)
    {
        // Keyed by source set and name, so an adaptive round icon in the same source set does not
        // plan the colour twice.
        if (_plannedColors.contains(_res + "/" + colorName))
            return;
        _plannedColors.insert(_res + "/" + colorName);
        bool defined = false;
        std::error_code ec;
        std::vector<std::filesystem::path> files;
        // Errors while listing stop the scan quietly, leaving the files found so far; only values
        // and values-* folders are searched.
        for (std::filesystem::directory_iterator it(_dir / _res, ec), end; !ec && it != end; it.increment(ec)) {
            const std::string folder = it->path().filename().string();
            if (folder != "values" && !folder.starts_with("values-"))
                continue;
            std::error_code inner;
            for (std::filesystem::directory_iterator f(it->path(), inner), fend; !inner && f != fend;
                 f.increment(inner)) {
                if (f->path().extension() == ".xml")
                    files.push_back(f->path());
            }
        }
        // Sorted so that edits, and the order they appear in the plan, do not depend on the
        // directory order.
        std::sort(files.begin(), files.end());
        for (const std::filesystem::path& file : files) {
            const std::string relative = resPath(file.parent_path().filename().string(), file.filename().string());
            std::string text;
            try {
                // A file that cannot be read is skipped rather than stopping the plan.
                text = readText(relative);
            } catch (const Error&) {
                continue;
            }
            if (!readColorResources(text).contains(colorName))
                continue;
            defined = true;
            // Every file that defines the colour is edited, so each qualified values folder shows
            // the new value.
            addEdit(relative, [&](std::string_view t) { return setColorResource(t, colorName, value); });
        }
        if (defined)
            return;
        const std::string file = resPath("values", colorName + ".xml");
        const std::string element = "<color name=\"" + colorName + "\">" + value + "</color>";
        // The element goes just before the last </resources>, indented four spaces. For example,
        // "<resources>\n</resources>\n" becomes "<resources>\n    <color
        // …>…</color>\n</resources>\n".
        if (std::filesystem::exists(_dir / file, ec)) {
            addEdit(file, [&](std::string_view t) {
                const size_t close = t.rfind("</resources>");
                if (close == std::string_view::npos)
                    throw Error("cannot add colour " + colorName + " to " + file + ": it has no </resources>");
                return std::string(t.substr(0, close)) + "    " + element + "\n" + std::string(t.substr(close));
            });
            return;
        }
        // A new file has no `before`, so makeImages stamps it as a creation and the check in
        // writeLauncherIconPlan skips it.
        _plan.files.push_back(
            {file, "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<resources>\n    " + element + "\n</resources>\n",
             std::nullopt});
    }

    // ---- iOS ----

    void planIos()
    {
        // A failure to read the Xcode project throws, so no iOS files are planned without it.
        const std::string project = readText(xcodeProjectFile);
        std::string setName = releaseAppIconName(project);
        // The icon bundle is planned first; it throws if it cannot take the image, before the set
        // is touched.
        planIconBundle("ios/Runner/" + setName + ".icon", "ios");
        std::string folder = std::string(iosAssetCatalog) + "/" + setName + ".appiconset";
        std::error_code ec;
        // The project names no set that does not exist: the configurations that
        // named a missing one name AppIcon, once it is there; the others keep theirs.
        std::optional<std::string> missing;
        // For example, if the Release configuration names "AppIconBeta" and that folder is absent,
        // AppIcon is written instead, and the project's references to AppIconBeta are rewritten to
        // AppIcon.
        if (!std::filesystem::is_directory(_dir / folder, ec) && setName != "AppIcon") {
            _plan.messages.push_back("ios: the icon set " + setName +
                                     " that the Release configuration names is "
                                     "missing; AppIcon is written and named instead");
            missing = setName;
            setName = "AppIcon";
            folder = std::string(iosAssetCatalog) + "/AppIcon.appiconset";
        }
        // Thrown even after falling back to AppIcon: no set folder is created here.
        if (!std::filesystem::is_directory(_dir / folder, ec))
            throw Error("the iOS icon set " + folder +
                        " is missing: the icons are written into the set the Xcode "
                        "project names; restore the folder, or add the set in Xcode, first");
        if (missing)
            addEdit(std::string(xcodeProjectFile),
                    [&](std::string_view text) { return rewriteXcodeAppIconName(text, *missing, setName); });

        const std::string contentsPath = folder + "/Contents.json";
        std::optional<std::string> contentsText;
        try {
            // A Contents.json that cannot be read is treated like one that is not understood, and
            // the template set replaces it.
            contentsText = readText(contentsPath);
        } catch (const Error&) {
        }
        const IconSetContents contents = contentsText ? readIconSetContents(*contentsText) : IconSetContents{};
        if (!contents.valid) {
            planIosTemplate(folder);
            return;
        }
        planIosSet(folder, *contentsText, contents);
    }

    // ---- macOS ----

    // The macOS icon set, through the same Contents.json as iOS: its "mac"
    // images keep their transparency, and no App Store icon is added. Icons
    // of the kinds written elsewhere (an .icns file that Info.plist names, an
    // icon bundle) are named, since they keep their old image.
    void planMacos()
    {
        const std::string folder = "macos/Runner/Assets.xcassets/AppIcon.appiconset";
        std::error_code ec;
        planIconBundle("macos/Runner/AppIcon.icon", "macos");
        // Built once per process, on the first call. It captures the string after the
        // CFBundleIconFile key.
        static const EcmaRegex iconFile(R"re(<key>CFBundleIconFile<\/key>\s*<string>([^<]+)<\/string>)re");
        std::optional<std::string> plist;
        try {
            plist = readText("macos/Runner/Info.plist");
        } catch (const Error&) {
        }
        if (plist) {
            if (const std::optional<EcmaRegex::Match> match = iconFile.search(*plist)) {
                std::string name(match->group(*plist, 1));
                // Only for the message: a name with no dot is shown with .icns added, so "AppIcon"
                // becomes "AppIcon.icns".
                if (!name.empty() && name.find('.') == std::string::npos)
                    name += ".icns";
                _plan.messages.push_back("macos: the icon file " + name +
                                         " that Info.plist names (CFBundleIconFile) cannot be written by Lockstep "
                                         "and keeps its old image");
            }
        }
        std::optional<std::string> contentsText;
        try {
            contentsText = readText(folder + "/Contents.json");
        } catch (const Error&) {
        }
        const IconSetContents contents = contentsText ? readIconSetContents(*contentsText) : IconSetContents{};
        if (contents.valid) {
            // macOS passes storeIcon false and its own label; entries of the "mac" idiom are not
            // flattened.
            planIosSet(folder, *contentsText, contents, "macos", false);
            return;
        }
        if (!std::filesystem::is_directory(_dir / folder, ec)) {
            _plan.messages.push_back("macos: there is no " + folder + "; the macOS icon set is not written");
            return;
        }
        // A set whose description is gone or broken is described anew, as on iOS.
        const std::string fresh = macAppIconContentsJson();
        _plan.files.push_back({folder + "/Contents.json", fresh, std::nullopt});
        _plan.messages.push_back("macos: " + folder + "/Contents.json was missing or not understood; it is written anew");
        // The images are planned from the fresh text, whose entries carry their own file names.
        planIosSet(folder, fresh, readIconSetContents(fresh), "macos", false);
    }

    // ---- icon bundles ----

    // An icon bundle beside the asset catalog, which the newer systems show
    // rather than the set: its one image layer becomes the new image (as a
    // PNG; a name of another format is changed to the .png beside it), and a
    // background colour chosen its fill. One that cannot take the image stops
    // the save, rather than leave those systems the old icon.
    void planIconBundle(const std::string& folder, const std::string& label)
    {
        std::error_code ec;
        // No bundle folder means nothing to do; the icon set alone serves.
        if (!std::filesystem::is_directory(_dir / folder, ec))
            return;
        const std::string description = folder + "/icon.json";
        const std::string cannot = label + ": the icon bundle " + folder + " cannot take the new icon: ";
        const std::string advice = "; mend it, or remove the bundle to have the icon set alone";
        std::string text;
        IconBundleJson bundle;
        try {
            text = readText(description);
            bundle = readIconBundleJson(text);
        } catch (const Error& error) {
            const std::string why = error.what();
            // A message that already begins "cannot " is used as it stands; any other is prefixed
            // with the icon.json path. Both are wrapped with the bundle's name and the advice.
            throw Error(cannot + (why.starts_with("cannot ") ? why : description + " " + why) + advice);
        }
        if (bundle.imageLayers.size() != 1)
            throw Error(cannot + description + " has " +
                        (bundle.imageLayers.empty() ? std::string("no layer with an image")
                                                    : std::to_string(bundle.imageLayers.size()) +
                                                          " layers with images, and the new icon is one") +
                        advice);
        const IconBundleLayer& layer = bundle.imageLayers.front();
        std::filesystem::path name(layer.imageName);
        // The layer's name must be a plain file name inside the Assets folder: no "/", not "..",
        // and with a stem.
        if (layer.imageName.find('/') != std::string::npos || !name.has_stem() || layer.imageName == "..")
            throw Error(cannot + "its image layer names \"" + layer.imageName +
                        "\", which is no file of its Assets folder" + advice);
        // Compared without case, so "Icon.PNG" stays as it is while "icon.jpg" becomes "icon.png"
        // and the layer is renamed to match.
        if (lowered(name.extension().string()) != ".png")
            name.replace_extension(".png");
        std::string edited = text;
        if (name.string() != layer.imageName)
            edited = withLayerImageName(edited, layer, name.string());
        if (_choice.backgroundColor)
            edited = withSolidFill(edited, readIconBundleJson(edited), *_choice.backgroundColor);
        // The chosen file itself, not the decoded main image: a PNG is copied byte for byte, any
        // other format is encoded.
        addSourceFile(folder + "/Assets/" + name.string(), _choice.image);
        // Added as its own entry with the text read as `before`, not through addEdit.
        if (edited != text)
            _edits.push_back({description, edited, text});
    }

    // ---- web and Windows ----

    // The planner's own lists, for the planners of the web and Windows icons.
    IconPlanSink sink()
    {
        // Each callback captures `this`, so the sink is only usable while this planner exists.
        return {.addImage = [this](std::string path, PngJob job) { addImage(std::move(path), std::move(job)); },
                .addIco =
                    [this](std::string path, std::vector<int> edges) {
                        _icos.push_back({std::move(path), std::move(edges)});
                    },
                .message = [this](std::string message) { _plan.messages.push_back(std::move(message)); }};
    }

    PngJob iosImage(int pixels, const std::string& appearance, bool flatten)
    {
        std::shared_ptr<const Image> source = _main;
        // Any appearance other than "dark" or "tinted", including none, uses the main image.
        if (appearance == "dark") {
            if (_choice.darkImage) {
                if (!_dark)
                    _dark = optionalSource(_choice.darkImage);
                source = _dark;
            }
        } else if (appearance == "tinted") {
            if (_choice.tintedImage) {
                if (!_tinted)
                    _tinted = optionalSource(_choice.tintedImage);
                source = _tinted;
            } else {
                if (!_grey)
                    _grey = std::make_shared<const Image>(greyscale(*_main));
                source = _grey;
            }
        }
        // Dark and tinted variants keep their transparency: the system draws
        // them over a background of its own.
        return {.source = source, .size = pixels, .flatten = flatten && appearance.empty()};
    }

    void planIosTemplate(const std::string& folder)
    {
        for (const IosTemplateIcon& icon : iosTemplateIcons)
            addImage(folder + "/Icon-App" + std::string(icon.suffix) + ".png", iosImage(icon.size, "", true));
        // Written as a new file, replacing whatever Contents.json text there was.
        _plan.files.push_back({folder + "/Contents.json", appIconContentsJson(), std::nullopt});
        _plan.messages.push_back("ios: " + folder + "/Contents.json was missing or not understood; it is written anew");
    }

    // A file name for an entry that has none, in the style of the set's
    // other names: the size and scale (or the pixels) of a named entry
    // replaced by this entry's.
    static std::string nameFor(const IconSetEntry& entry, const std::vector<IconSetEntry>& all,
                               const std::set<std::string>& taken)
    {
        // Callers pass entries that have pixels; 0 is only a fallback.
        const int pixels = entry.pixels().value_or(0);
        const std::string scale = entry.scale.empty() ? "1x" : entry.scale;
        std::string name;
        for (const IconSetEntry& named : all) {
            // Only plain-appearance entries whose names stay in the set's folder serve as
            // patterns.
            if (!named.filename || !named.appearance.empty() || named.filename->find('/') != std::string::npos)
                continue;
            std::string pattern = *named.filename;
            const std::string namedScale = named.scale.empty() ? "1x" : named.scale;
            if (!named.size.empty()) {
                if (const size_t at = pattern.find(named.size); at != std::string::npos) {
                    pattern.replace(at, named.size.size(), entry.size);
                    if (const size_t s = pattern.find(namedScale, at + entry.size.size()); s != std::string::npos)
                        pattern.replace(s, namedScale.size(), scale);
                    name = pattern;
                    break;
                }
            }
            // When the size is not in the name, its pixels are: "icon_40.png" for a 20x20@2x entry
            // gives "icon_87.png" for an 87-pixel entry.
            const std::string namedPixels = std::to_string(named.pixels().value_or(-1));
            if (const size_t at = pattern.find(namedPixels); at != std::string::npos) {
                pattern.replace(at, namedPixels.size(), std::to_string(pixels));
                name = pattern;
                break;
            }
        }
        if (name.empty())
            name = "Icon-App-" + entry.size + "@" + scale + ".png";
        if (!entry.appearance.empty()) {
            const size_t dot = name.rfind('.');
            name.insert(dot == std::string::npos ? name.size() : dot, "-" + entry.appearance);
        }
        std::string unique = name;
        // Each try starts from the base name, so only one number is ever added: "a.png", then
        // "a-2.png", then "a-3.png".
        for (int n = 2; taken.contains(unique); ++n) {
            const size_t dot = name.rfind('.');
            unique = name;
            unique.insert(dot == std::string::npos ? unique.size() : dot, "-" + std::to_string(n));
        }
        return unique;
    }

    // `label` begins each message; `storeIcon` adds the App Store icon when
    // the set lacks one.
    void planIosSet(const std::string& folder, const std::string& text, const IconSetContents& contents,
                    const std::string& label = "ios", bool storeIcon = true)
    {
        // Each entry is an image to make and a name to find: a description
        // longer than any real set's is refused rather than worked through.
        if (contents.entries.size() > iconSetEntryLimit)
            throw Error(folder + "/Contents.json lists " + std::to_string(contents.entries.size()) +
                        " images, more than any icon set holds (at most " + std::to_string(iconSetEntryLimit) +
                        "); mend it or remove it to have it written anew");
        // Holds the names of every entry, even those skipped below, so new names never reuse one.
        std::set<std::string> taken;
        for (const IconSetEntry& entry : contents.entries) {
            if (entry.filename)
                taken.insert(*entry.filename);
        }
        // Entries without a file name get one; the edits go back to front,
        // so the offsets of the earlier entries stay true.
        std::string edited = text;
        std::vector<std::pair<const IconSetEntry*, std::string>> files;
        std::vector<std::pair<const IconSetEntry*, std::string>> named;
        for (const IconSetEntry& entry : contents.entries) {
            // An entry with no usable pixel size is skipped with a message: it gets no image and
            // no name.
            if (!entry.pixels()) {
                _plan.messages.push_back(label + ": an entry of " + folder +
                                         "/Contents.json without a usable size (\"" + entry.size + "\", \"" +
                                         entry.scale + "\") keeps its image");
                continue;
            }
            if (entry.filename) {
                // An empty name, a name with "/", and ".." would all lead outside the set folder,
                // so they are refused.
                if (entry.filename->empty() || entry.filename->find('/') != std::string::npos ||
                    *entry.filename == "..") {
                    _plan.messages.push_back(label + ": the file name \"" + *entry.filename + "\" in " + folder +
                                             "/Contents.json leaves the icon set and is not written");
                    continue;
                }
                // A listed name is written as it stands. If two entries share a file, addImage
                // keeps the size of the first.
                files.emplace_back(&entry, *entry.filename);
                continue;
            }
            const std::string name = nameFor(entry, contents.entries, taken);
            taken.insert(name);
            files.emplace_back(&entry, name);
            named.emplace_back(&entry, name);
        }
        for (auto it = named.rbegin(); it != named.rend(); ++it)
            edited = addIconSetFilename(edited, *it->first, it->second);

        for (const auto& [entry, name] : files) {
            const int pixels = *entry->pixels();
            // Every idiom except "mac" is flattened for its plain appearance.
            addImage(folder + "/" + name, iosImage(pixels, entry->appearance, entry->idiom != "mac"));
            // noteOnce keeps these to one message however many dark or tinted entries the set has.
            if (entry->appearance == "dark" && !_choice.darkImage)
                noteOnce(label + ": the dark icon is made from the main image; choose a dark image to give it its own");
            if (entry->appearance == "tinted" && !_choice.tintedImage)
                noteOnce(
                    label +
                    ": the tinted icon is a greyscale of the main image; choose a tinted image to give it its own");
        }
        if (_choice.darkImage && !hasAppearance(contents, "dark"))
            _plan.messages.push_back(label + ": the icon set has no dark variant; the dark image chosen is not used");
        if (_choice.tintedImage && !hasAppearance(contents, "tinted"))
            _plan.messages.push_back(label +
                                     ": the icon set has no tinted variant; the tinted image chosen is not used");

        // App Store upload needs a 1024 icon of the plain appearance.
        const bool hasStoreIcon =
            std::any_of(contents.entries.begin(), contents.entries.end(), [](const IconSetEntry& e) {
                // An entry with no pixels compares unequal to 1024, so it never counts as the
                // store icon.
                return e.appearance.empty() && e.pixels() == 1024 &&
                       (e.idiom == "ios-marketing" || e.idiom == "universal");
            });
        if (storeIcon && !hasStoreIcon) {
            IconSetEntry store;
            store.size = "1024x1024";
            store.scale = "1x";
            store.idiom = "ios-marketing";
            const std::string name = nameFor(store, contents.entries, taken);
            // Parsed again from the edited text, because the names added above moved its offsets.
            edited = appendIconSetEntry(
                edited, readIconSetContents(edited),
                {{"filename", name}, {"idiom", "ios-marketing"}, {"scale", "1x"}, {"size", "1024x1024"}});
            addImage(folder + "/" + name, iosImage(1024, "", true));
            _plan.messages.push_back(
                label + ": the App Store icon (1024 x 1024) was missing from the icon set; it is added as " + name);
        }
        // Pushed as its own entry with the original text as `before`, and only when something
        // changed.
        if (edited != text)
            _edits.push_back({folder + "/Contents.json", edited, text});
    }

    static bool hasAppearance(const IconSetContents& contents, std::string_view appearance)
    {
        return std::any_of(contents.entries.begin(), contents.entries.end(),
                           [&](const IconSetEntry& e) { return e.appearance == appearance; });
    }

    void noteOnce(const std::string& message)
    {
        // Checks every message, so a text already given for any platform is not repeated.
        if (std::find(_plan.messages.begin(), _plan.messages.end(), message) == _plan.messages.end())
            _plan.messages.push_back(message);
    }

    // ---- the icon generator's settings ----

public:
    void followIconSettings(const IconSettings& declared) override
    {
        // Read again from the text this save writes (a new version in the
        // pubspec moves the offsets), and chained with other sections of the
        // same file.
        addEdit(declared.file, [&](std::string_view text) {
            // The section is looked up by file and name in the current text. If it is no longer
            // found, the text is returned unchanged.
            const std::optional<IconSettings> settings = readIconSettings(text, declared.file, declared.section);
            std::string out(text);
            if (!settings)
                return out;
            std::vector<std::pair<const IconSettings::Value*, std::string>> rewrites;
            for (const IconSettings::Value& value : settings->values) {
                // followSetting may plan images and add messages; it runs once, while addEdit
                // applies this edit.
                if (std::optional<std::string> rewritten = followSetting(*settings, value))
                    rewrites.emplace_back(&value, std::move(*rewritten));
            }
            // Back to front, so that the earlier offsets stay true.
            for (auto it = rewrites.rbegin(); it != rewrites.rend(); ++it)
                out = rewriteIconSetting(out, *it->first, it->second);
            return out;
        });
    }

private:
    // The new text of one value, when it changes.
    std::optional<std::string> followSetting(const IconSettings& settings, const IconSettings::Value& value)
    {
        switch (iconSettingRole(value.key)) {
        // The main setting gets the chosen main image at the path it names.
        case IconSettingRole::image: return writeDeclared(settings, value, _choice.image);
        case IconSettingRole::foreground:
            if (_choice.foregroundImage)
                return writeDeclared(settings, value, *_choice.foregroundImage);
            return writeDeclaredForeground(settings, value);
        case IconSettingRole::background: return followBackground(settings, value);
        case IconSettingRole::monochrome:
            if (_choice.monochromeImage)
                return writeDeclared(settings, value, *_choice.monochromeImage);
            // The setting is left as it is, because nothing new was chosen to put there.
            _plan.messages.push_back(settings.file + ": " + value.key + " still names " + value.value +
                                     "; no monochrome image was chosen");
            return std::nullopt;
        case IconSettingRole::other: return std::nullopt;
        }
        return std::nullopt;
    }

    // Where the image a setting names is written: that path when it names a
    // PNG, else a .png beside it. A path that leaves the project is refused.
    std::string declaredTarget(const IconSettings& settings, const IconSettings::Value& value) const
    {
        const std::filesystem::path path(value.value);
        const auto refuse = [&](std::string_view why) {
            return Error(settings.file + ": " + value.key + " names \"" + value.value + "\", " + std::string(why) +
                         "; the new icon is written only inside the project, so name a file there");
        };
        // Absolute paths and any ".." component are refused before normalising, so "a/../b" is
        // refused rather than folded.
        if (path.is_absolute())
            throw refuse("outside the project");
        for (const std::filesystem::path& part : path) {
            if (part == "..")
                throw refuse("outside the project");
        }
        std::filesystem::path target = path.lexically_normal();
        // For example, "icons/" normalises to a path with no file name and is refused.
        if (!target.has_filename())
            throw refuse("which is no file");
        // For example, "assets/icon.jpg" and "assets/icon" both become "assets/icon.png";
        // "icon.PNG" stays as it is.
        if (lowered(target.extension().string()) != ".png")
            target.replace_extension(".png");
        std::error_code ec;
        // Resolving both paths follows any links in their existing parts, so a folder link that
        // points outside the project is caught even though the text stays inside.
        const std::filesystem::path root = std::filesystem::weakly_canonical(_dir, ec);
        const std::filesystem::path resolved = std::filesystem::weakly_canonical(_dir / target, ec);
        const std::filesystem::path inside = resolved.lexically_relative(root);
        // An empty relative path means the two share no root; a failure to resolve is treated the
        // same as a path outside.
        if (ec || inside.empty() || *inside.begin() == "..")
            throw refuse("through a link that leaves the project");
        // Returned with "/" separators, the form the planner's paths use.
        return target.generic_string();
    }

    static std::string lowered(std::string text)
    {
        // Converted through unsigned char, because std::tolower is undefined for negative char
        // values; only ASCII letters are affected.
        std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
        return text;
    }

    // The setting's new text when its file became a .png beside the one it named.
    static std::optional<std::string> renamedTo(const IconSettings::Value& value)
    {
        const std::filesystem::path named(value.value);
        if (lowered(named.extension().string()) == ".png")
            return std::nullopt;
        const std::string extension = named.extension().string();
        // Only the extension changes: "assets/icon.jpg" gives "assets/icon.png", and "assets/icon"
        // gives "assets/icon.png".
        return value.value.substr(0, value.value.size() - extension.size()) + ".png";
    }

    // A settings image not yet planned by a platform or another setting.
    bool planned(const std::string& path) const
    {
        // Only image jobs and files written whole count; edits of text files do not.
        return std::any_of(_jobs.begin(), _jobs.end(), [&](const ImageJob& j) { return j.path == path; }) ||
               std::any_of(_plan.files.begin(), _plan.files.end(),
                           [&](const PlannedIconFile& f) { return f.path == path; });
    }

    // The chosen image `source` at the path the setting names: a PNG's very
    // bytes, any other format encoded as PNG at its own size. Nothing when
    // the setting already names that file, whatever its format.
    std::optional<std::string> writeDeclared(const IconSettings& settings, const IconSettings::Value& value,
                                             const std::filesystem::path& source)
    {
        const std::string target = declaredTarget(settings, value);
        std::error_code ec;
        // Checks the path exactly as the setting names it; a path that does not exist is never
        // equivalent, so the check does not stop a write.
        if (std::filesystem::equivalent(source, _dir / value.value, ec))
            return std::nullopt;
        // For example, a setting naming "assets/icon.jpg" with the chosen "art/new.png" writes
        // new.png's bytes to assets/icon.png, and the setting becomes "assets/icon.png".
        if (!planned(target) && !std::filesystem::equivalent(source, _dir / target, ec))
            addSourceFile(target, source);
        return renamedTo(value);
    }

    // The image `source` at `target`: a PNG's very bytes, any other format
    // encoded as PNG at its own size.
    void addSourceFile(const std::string& target, const std::filesystem::path& source)
    {
        // Read with the same size cap as the main image.
        std::string bytes = readFile({}, source.string(), {.maxSize = Image::fileSizeLimit});
        // The eight-byte PNG signature: a PNG is copied unchanged, as a new file with no `before`.
        if (bytes.starts_with("\x89PNG\r\n\x1a\n")) {
            _plan.files.push_back({target, std::move(bytes), std::nullopt});
        } else {
            // Decoded now, so a bad file fails the plan here rather than while the images are
            // made.
            auto image = std::make_shared<const Image>(Image::decode(bytes, source.string()));
            addImage(target, PngJob{.make = [image] { return *image; }});
        }
    }

    // Without a foreground of its own, the adaptive foreground is the main
    // image in the middle 72 dp of the 108 dp layer: the same image at the
    // path the settings name, on a canvas half as large again, so that the
    // generator's next run makes the foreground written now.
    std::optional<std::string> writeDeclaredForeground(const IconSettings& settings, const IconSettings::Value& value)
    {
        const std::string target = declaredTarget(settings, value);
        if (!planned(target)) {
            // The longest side sets the scale, so nothing is cropped. For example, 1024 gives a
            // 1536 canvas, and 333 gives 499, because 333 * 108 / 72 = 499.5 is rounded down.
            const int inner = std::max(_main->width(), _main->height());
            const int canvas = inner * 108 / 72;
            addImage(target, PngJob{.source = _main, .size = inner, .finish = [canvas, inner](const Image& scaled) {
                                        return centredOnCanvas(scaled, canvas, inner);
                                    }});
        }
        return renamedTo(value);
    }

    std::optional<std::string> followBackground(const IconSettings& settings, const IconSettings::Value& value)
    {
        if (_choice.backgroundImage) {
            // A colour-only key cannot name an image, so it keeps its value.
            if (!takesPath(value.key)) {
                _plan.messages.push_back(settings.file + ": " + value.key +
                                         " takes a colour and keeps its own; the background image chosen is not "
                                         "named there");
                return std::nullopt;
            }
            if (!value.colour)
                return writeDeclared(settings, value, *_choice.backgroundImage);
            // A colour becomes an image beside the main one.
            IconSettings::Value beside = value;
            const IconSettings::Value* main = settings.mainImage();
            const std::string folder =
                main ? std::filesystem::path(main->value).parent_path().generic_string() : std::string();
            // Placed in the main image's folder, or at the project root when there is no main
            // setting or it has no folder.
            beside.value = (folder.empty() ? std::string() : folder + "/") + "adaptive_icon_background.png";
            writeDeclared(settings, beside, *_choice.backgroundImage);
            // The setting points at the new file even when writeDeclared made nothing, because the
            // colour is replaced by a path.
            return beside.value;
        }
        if (!takesColour(value.key)) {
            _plan.messages.push_back(settings.file + ": " + value.key + " still names " + value.value + "; " +
                                     (_choice.backgroundColor ? "it takes an image, not the colour chosen"
                                                              : "no background image was chosen"));
            return std::nullopt;
        }
        // Without a choice, the colour the adaptive icon is given.
        const uint32_t colour = _choice.backgroundColor.value_or(defaultAdaptiveBackground(*_main));
        char text[8];
        // Eight bytes hold "#", six hex digits and the terminator; alpha is dropped, so 0xFF336699
        // gives "#336699".
        std::snprintf(text, sizeof text, "#%06X", colour & 0xffffffu);
        // Compared without case, so "#336699" and "#336699" in any case mean nothing changes.
        if (value.colour && lowered(value.value) == lowered(text))
            return std::nullopt;
        return std::string(text);
    }

    // ---- images ----

    // Every image is made and encoded on the machine's cores, as one pool of work.
    void makeImages(IconImages made)
    {
        dropUnchangedEdits();
        // One list for the encoder: the image jobs in plan order, then every .ico frame, in order.
        std::vector<PngJob> jobs;
        for (const ImageJob& planned : _jobs)
            jobs.push_back(planned.job);
        for (const IcoJob& ico : _icos) {
            for (const int edge : ico.edges)
                jobs.push_back({.source = _main, .size = edge});
        }
        // What stands at each path is taken before the images are made, so
        // that a file put there meanwhile is not replaced unseen.
        std::map<std::string, std::optional<FileStamp>> found;
        // Stamps are taken before the images are made, so a file that appears at one of these
        // paths during the work is detected rather than overwritten unseen.
        for (const ImageJob& planned : _jobs)
            found.emplace(planned.path, stampOf(planned.path));
        for (const IcoJob& ico : _icos)
            found.emplace(ico.path, stampOf(ico.path));
        for (PlannedIconFile& file : _plan.files) {
            // Only files with no `before` are stamped; edited files are checked against their text
            // when written.
            if (!file.before) {
                file.stamped = true;
                file.found = stampOf(file.path);
            }
        }
        std::vector<std::string> bytes(jobs.size());
        // When images are not made, each job keeps an empty string, and each .ico is empty too.
        if (made == IconImages::made)
            bytes = makePngFiles(jobs);
        std::vector<PlannedIconFile> images;
        images.reserve(_jobs.size() + _icos.size());
        for (size_t i = 0; i < _jobs.size(); ++i)
            images.push_back({_jobs[i].path, std::move(bytes[i]), std::nullopt, true, found[_jobs[i].path]});
        // Frames follow the images in `bytes`: with 3 images and one .ico of edges {16, 32},
        // indices 0 to 2 are images and 3 and 4 are the frames.
        size_t frame = _jobs.size();
        for (const IcoJob& ico : _icos) {
            std::vector<std::pair<int, std::string>> frames;
            for (const int edge : ico.edges)
                frames.emplace_back(edge, std::move(bytes[frame++]));
            images.push_back({ico.path, made == IconImages::made ? encodeIco(frames) : std::string(), std::nullopt,
                              true, found[ico.path]});
        }
        // Images first, in the order they were planned; then new text files.
        images.insert(images.end(), std::make_move_iterator(_plan.files.begin()),
                      std::make_move_iterator(_plan.files.end()));
        _plan.files = std::move(images);
    }

    // The file at path as it stands, links followed; none when there is none.
    std::optional<FileStamp> stampOf(const std::string& path) const
    {
        struct stat info {};
        // stat follows links, so the stamp describes the file a link points to; any failure counts
        // as no file.
        if (::stat((_dir / path).c_str(), &info) != 0)
            return std::nullopt;
        return FileStamp::of(info);
    }

    std::filesystem::path _dir;
    // Changed by planAndroid for each source set, and back to this value afterwards.
    std::string _res = std::string(androidResFolder);  // the resources being planned
    const LauncherIconChoice& _choice;
    const std::map<std::string, std::string>& _pendingTexts;
    LauncherIconPlan _plan;
    std::vector<ImageJob> _jobs;
    std::vector<IcoJob> _icos;
    std::vector<PlannedIconFile> _edits;
    // Keys are "<resource folder>/<colour name>".
    std::set<std::string> _plannedColors;
    // Decoded once in run; every job that uses the main image shares it.
    std::shared_ptr<const Image> _main;
    std::shared_ptr<const Image> _grey;
    std::shared_ptr<const Image> _foreground;
    std::shared_ptr<const Image> _background;
    std::shared_ptr<const Image> _monochrome;
    std::shared_ptr<const Image> _dark;
    std::shared_ptr<const Image> _tinted;
};

}  // namespace

LauncherIconPlan planLauncherIconSet(const std::filesystem::path& projectDir, const LauncherIconChoice& choice,
                                     const std::function<void(IconPlanWork&)>& planPlatforms,
                                     const std::map<std::string, std::string>& pendingTexts, IconImages images)
{
    std::error_code ec;
    // When the path cannot be made absolute, the path as given is used.
    std::filesystem::path root = std::filesystem::absolute(projectDir, ec);
    if (ec)
        root = projectDir;
    return Planner(root, choice, pendingTexts).run(planPlatforms, images);
}

LauncherIconPlan planLauncherIconSet(const std::filesystem::path& projectDir, const LauncherIconChoice& choice,
                                     const std::set<SupportedPlatform>& platforms,
                                     const std::map<std::string, std::string>& pendingTexts, IconImages images)
{
    return planLauncherIconSet(
        projectDir, choice,
        [&](IconPlanWork& work) {
            // A std::set, so platforms are planned in the order of their enum values, and images
            // they share go to the earliest.
            for (const SupportedPlatform platform : platforms)
                work.planIconsOf(platform);
        },
        pendingTexts, images);
}

LauncherIconOutcome outcomeOf(const LauncherIconPlan& plan)
{
    // Paths in plan order: images first, then new files, then edits.
    LauncherIconOutcome outcome{{}, plan.removals, plan.messages};
    for (const PlannedIconFile& file : plan.files)
        outcome.files.push_back(file.path);
    return outcome;
}

void writeLauncherIconPlan(const std::filesystem::path& projectDir, const LauncherIconPlan& plan)
{
    // Every edited file is checked before anything is written, so a file changed since planning
    // stops the whole write with nothing touched. A read failure here also throws.
    for (const PlannedIconFile& file : plan.files) {
        if (!file.before)
            continue;
        if (readFile(projectDir, file.path) != *file.before)
            throw Error(file.path + " changed on disk since the icons were planned");
    }
    // The writes wait on the disk more than on the processor: a few run at once.
    std::vector<std::exception_ptr> failures(plan.files.size());
    // Each index is handed out once, whichever thread asks first.
    std::atomic<size_t> next{0};
    auto work = [&] {
        for (;;) {
            const size_t index = next.fetch_add(1);
            if (index >= plan.files.size())
                return;
            try {
                writeFileAtomically(projectDir, plan.files[index].path, plan.files[index].bytes,
                                    {.createParentFolders = true});
            } catch (...) {
                // A failure is kept at its file's index so that the other writes continue.
                failures[index] = std::current_exception();
            }
        }
    };
    std::vector<std::thread> threads;
    try {
        // At most eight writers, including this thread: 20 files start 7 threads; one file or none
        // starts none.
        for (size_t i = 0; i + 1 < std::min<size_t>(8, plan.files.size()); ++i)
            threads.emplace_back(work);
    } catch (const std::system_error&) {
    }
    work();
    for (std::thread& thread : threads)
        thread.join();
    // Only the failure with the lowest index is rethrown. Files that were written stay written,
    // and no removal takes place.
    for (const std::exception_ptr& failure : failures) {
        if (failure)
            std::rethrow_exception(failure);
    }
    for (const std::string& removal : plan.removals) {
        std::error_code ec;
        // A file that is already gone returns no error; any other failure stops at that removal.
        std::filesystem::remove(projectDir / removal, ec);
        if (ec)
            throw Error("cannot remove " + removal + ": " + ec.message());
    }
}

}  // namespace lockstep

/*
 * Holds the registry of platform units and the PlatformFiles behaviour shared by every platform.
 * The shared parts merge records with localized names, carry a rename into the names, and report
 * the names a rename leaves alone. It also holds the icon and file lookups used by the platforms,
 * and the default handling of flavour values. Each edit copies through the virtual copy(), so the
 * subclass and its records survive.
 */
#include "projects/platforms/platform_unit.h"

#include "error.h"
#include "fs/icons/launcher_icon_plan.h"
#include "projects/platforms/android_platform.h"
#include "projects/platforms/ios_platform.h"
#include "projects/platforms/linux_platform.h"
#include "projects/platforms/macos_platform.h"
#include "projects/platforms/platform_records.h"
#include "projects/platforms/web_platform.h"
#include "projects/platforms/windows_platform.h"

#include <algorithm>
#include <stdexcept>

namespace lockstep {

namespace {

// A function-local static, built on first use. addPlatformUnit appends to this same vector, so
// added units come after the six built-in ones.
std::vector<std::shared_ptr<const PlatformUnit>>& units()
{
    // In the order of the built-in rows of platforms().
    static std::vector<std::shared_ptr<const PlatformUnit>> known = {
        std::make_shared<AndroidPlatform>(), std::make_shared<IosPlatform>(),     std::make_shared<MacosPlatform>(),
        std::make_shared<WebPlatform>(),     std::make_shared<WindowsPlatform>(), std::make_shared<LinuxPlatform>(),
    };
    return known;
}

}  // namespace

std::vector<const SettingsRecord*> PlatformFiles::allRecords() const
{
    std::vector<const SettingsRecord*> all = records();
    for (const SettingsRecord* record : names.records())
        all.push_back(record);
    return all;
}

std::shared_ptr<const PlatformFiles> PlatformFiles::withLocalizedName(size_t index, const std::string& text) const
{
    // copy() is virtual, so the platform's own class and records carry over; only `names` is
    // replaced.
    std::shared_ptr<PlatformFiles> files = copy();
    files->names = names.with(index, text);
    return files;
}

std::shared_ptr<const PlatformFiles> PlatformFiles::withName(const std::string& name) const
{
    // Read before the rename, because `with` gives files whose appName already shows the new name.
    const std::optional<PlatformValue> old = value(Setting::appName);
    std::shared_ptr<const PlatformFiles> renamed = with(Setting::appName, name);
    if (!old || names.empty())
        return renamed;
    std::shared_ptr<PlatformFiles> files = renamed->copy();
    // Built from this object's names, which the renamed copy carries unchanged, and matched on the
    // name shown before the rename.
    files->names = names.following(old->shown, name);
    return files;
}

std::vector<std::string> PlatformFiles::namesKept() const
{
    const std::optional<PlatformValue> name = value(Setting::appName);
    // There is nothing to report unless the name has a pending change.
    if (!name || !name->changed())
        return {};
    std::vector<std::string> messages;
    for (const LocalizedNameKind kind : {LocalizedNameKind::translation, LocalizedNameKind::listing}) {
        std::vector<std::string> kept;
        for (size_t i = 0; i < names.files().size(); ++i) {
            const PlatformValue own = names.value(i);
            // An entry is kept when it is of this kind, has no edit of its own, and was read as
            // something other than the old name.
            if (names.files()[i].kind == kind && !own.changed() && own.loaded != name->loaded)
                kept.push_back(names.files()[i].locale + " (\"" + own.shown + "\")");
        }
        if (kept.empty())
            continue;
        std::string list;
        // The list is joined with commas and a final "and": three entries give fr ("A"), de ("B")
        // and ja ("C").
        for (size_t i = 0; i < kept.size(); ++i)
            list += (i == 0 ? "" : i + 1 == kept.size() ? " and " : ", ") + kept[i];
        messages.push_back(
            std::string(platformName(platform())) +
            (kind == LocalizedNameKind::translation ? " keeps the name in " : " keeps the store listing name in ") +
            list + (kept.size() == 1 ? ": it was" : ": they were") + " not the old name \"" + name->loaded + "\".");
    }
    // A target with a name of its own, such as a share extension's.
    for (const EmbeddedTarget& target : embeddedTargets()) {
        const PlatformValue& own = target.displayName;
        // Targets with no literal name of their own are skipped.
        if (!own.absent && !own.changed() && own.loaded != name->loaded)
            messages.push_back(std::string(platformName(platform())) + " target " + target.name + " keeps its name \"" +
                               own.shown + "\": it was not the old name \"" + name->loaded + "\".");
    }
    return messages;
}

bool PlatformUnit::isIn(const std::filesystem::path& projectDir) const
{
    // The error_code overload does not throw: a folder whose state cannot be read counts as
    // absent.
    std::error_code ec;
    // is_directory follows links; a broken link is not a folder.
    return std::filesystem::is_directory(projectDir / facts().folder, ec);
}

void PlatformUnit::planIcons(IconPlanWork& work) const
{
    if (facts().hasIcon)
        work.planIconsOf(platform());
}

const std::vector<std::shared_ptr<const PlatformUnit>>& platformUnits()
{
    return units();
}

const PlatformUnit& platformUnit(SupportedPlatform platform)
{
    for (const auto& unit : units()) {
        if (unit->platform() == platform)
            return *unit;
    }
    // A platform that has no unit is a logic error here, not a project problem.
    throw std::logic_error("no unit for the platform " + std::string(platformName(platform)));
}

void addPlatformUnit(std::shared_ptr<const PlatformUnit> unit)
{
    // The facts are added before the unit, so the facts rows and the units stay in the same order.
    addPlatform(unit->facts());
    units().push_back(std::move(unit));
}

std::optional<DesktopIconFile> firstIconFound(const std::filesystem::path& projectDir,
                                              const std::vector<std::string>& paths)
{
    for (const std::string& path : paths) {
        std::error_code ec;
        if (std::filesystem::is_regular_file(projectDir / path, ec))
            return DesktopIconFile{path, true};
    }
    // With no file found, the first path, the largest icon, is given as the file expected.
    if (paths.empty())
        return std::nullopt;
    return DesktopIconFile{paths.front(), false};
}

std::optional<std::string> readOptional(const std::filesystem::path& projectDir, std::string_view path)
{
    try {
        // Any failure, missing or unreadable, reads as no text.
        return readFile(projectDir, path);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

const std::string* PlatformFiles::pendingFlavourValue(std::string_view flavour, FlavourValue value) const
{
    // Searched newest first, so a later edit of the same flavour and value wins.
    for (auto edit = flavourEdits.rbegin(); edit != flavourEdits.rend(); ++edit) {
        if (edit->flavour == flavour && edit->value == value)
            return &edit->text;
    }
    return nullptr;
}

std::shared_ptr<const PlatformFiles> PlatformFiles::withFlavourValue(const std::string& flavour, FlavourValue,
                                                                     const std::string&) const
{
    // The base version refuses every flavour; a platform with flavours overrides it.
    throw Error(std::string(platformName(platform())) + " has no flavour " + flavour);
}

}  // namespace lockstep

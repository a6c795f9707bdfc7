/*
 * Connects a Lockstep project with an identity document in three directions. identityOf reads the
 * project's shown values and builds a document, putting the value most platforms share at the top
 * and the rest per platform. identityDifferences compares a document with the project without
 * changing it, listing each stated value the project does not hold. identityEdits hands the
 * document to Applier, which turns each differing value into an edit. Applier applies each edit at
 * once to its own copy of the project and refuses, at the document's position, anything the
 * project cannot take. projectFileAt tells which settings file or icon image a path names.
 */
#include "projects/identity/project_identity.h"

#include "error.h"
#include "fs/access/pubspec_yaml.h"
#include "fs/access/text_file.h"
#include "fs/access/value_rules.h"
#include "fs/icons/icon_source_check.h"
#include "projects/embedded_targets.h"
#include "projects/shown_values.h"

#include <algorithm>

namespace lockstep {

namespace {

using Text = IdentityDocument::Text;
namespace fs = std::filesystem;

// Both paths are made absolute and resolved through existing links before comparing, and an empty
// folder stands for the current one. The result uses forward slashes: /p/assets/icon.png against
// /p gives assets/icon.png.
std::string relativeTo(const fs::path& file, const fs::path& folder)
{
    std::error_code ec;
    const fs::path from = fs::weakly_canonical(folder.empty() ? fs::path(".") : folder, ec);
    return fs::weakly_canonical(file, ec).lexically_relative(from).generic_string();
}

// The value most platforms share (the first platform's among equals) as the
// common one, every other as a platform's own.
void commonAndOwn(const ShownValues::PerPlatform& values, std::optional<Text>& common,
                  IdentityDocument::ByPlatform& own)
{
    // Values are gathered in allPlatforms() order, skipping platforms that hold none.
    std::vector<std::pair<SupportedPlatform, std::string>> held;
    for (const SupportedPlatform platform : allPlatforms()) {
        if (const std::optional<std::string> value = values.of(platform))
            held.emplace_back(platform, *value);
    }
    // Counts are compared with a strict greater-than, so on a tie the platform earlier in that
    // order wins. For three platforms holding A, A and B, common becomes A and only the third
    // platform gets B as its own.
    size_t most = 0;
    for (const auto& [platform, value] : held) {
        const size_t count = std::count_if(held.begin(), held.end(), [&](const auto& h) { return h.second == value; });
        if (count > most) {
            most = count;
            common = Text{value};
        }
    }
    // With no values at all, the loops do nothing: common stays empty and own gets no entries.
    for (const auto& [platform, value] : held) {
        if (value != common->value)
            own.emplace(platform, Text{value});
    }
}

// The first icon settings that name a main image decide, with the image's path taken under the
// project directory. When that path is not a regular file, the answer is none, and later settings
// are not consulted.
std::optional<std::string> declaredSource(const ValidProject& project)
{
    for (const IconSettings& settings : project.iconSettings()) {
        if (const IconSettings::Value* image = settings.mainImage()) {
            const fs::path source = fs::path(project.directory()) / image->value;
            std::error_code ec;
            if (fs::is_regular_file(source, ec))
                return source.lexically_normal().string();
            return std::nullopt;
        }
    }
    return std::nullopt;
}

// The same image: the same file, or files of the same bytes (a project keeps
// an applied image at its own path).
bool sameImage(const fs::path& a, const fs::path& b)
{
    // Cheap checks come first: the same file by identity, then differing sizes, before both files
    // are read and compared byte for byte. Any failure counts as a different image.
    std::error_code ec;
    if (fs::equivalent(a, b, ec))
        return true;
    const auto sizeA = fs::file_size(a, ec);
    if (ec)
        return false;
    const auto sizeB = fs::file_size(b, ec);
    if (ec || sizeA != sizeB)
        return false;
    try {
        return readFile({}, a.string()) == readFile({}, b.string());
    } catch (const std::exception&) {
        return false;
    }
}

bool isColour(std::string_view value)
{
    return value.starts_with("#");
}

// A variant as stated (a path relative to the document, or a colour) and as
// the project declares it (an absolute path, or a colour).
bool sameVariant(const IdentityDocument& d, const Text& stated, const std::optional<std::string>& declared)
{
    if (!declared)
        return false;
    // Colours compare without regard to case, so #ff8800 and #FF8800 match, and a colour never
    // matches a path.
    if (isColour(stated.value) || isColour(*declared)) {
        std::string a = stated.value;
        std::string b = *declared;
        for (std::string* s : {&a, &b})
            std::transform(s->begin(), s->end(), s->begin(), [](unsigned char c) { return std::toupper(c); });
        return a == b;
    }
    // A stated path is relative to the document's folder, while the declared one is already
    // absolute.
    return sameImage(d.folder / stated.value, *declared);
}

std::string variantPath(const IdentityDocument& d, const Text& stated)
{
    // Paths are joined with the document's folder and normalised; colours pass through unchanged.
    return isColour(stated.value) ? stated.value : (d.folder / stated.value).lexically_normal().string();
}

// Ties one icon variant's document field, its declared field and its edit kind together. One table
// then drives identityOf, the Applier's icon edits and identityDifferences. key names the variant
// in difference reports as icon.KEY.
struct VariantOf {
    const char* key;
    std::optional<Text> IdentityDocument::Icon::*stated;
    std::optional<std::string> IconVariantChoices::*declared;
    IconVariant variant;
};
// The table's order is the order in which variant edits are made and differences listed.
constexpr VariantOf variantsOfIcon[] = {
    {"foreground", &IdentityDocument::Icon::foreground, &IconVariantChoices::foreground, IconVariant::foreground},
    {"background", &IdentityDocument::Icon::background, &IconVariantChoices::background, IconVariant::background},
    {"monochrome", &IdentityDocument::Icon::monochrome, &IconVariantChoices::monochrome, IconVariant::monochrome},
    {"dark", &IdentityDocument::Icon::dark, &IconVariantChoices::dark, IconVariant::dark},
    {"tinted", &IdentityDocument::Icon::tinted, &IconVariantChoices::tinted, IconVariant::tinted},
};

// Each find helper returns the first match by platform and name, or nullptr when the project has
// none. Callers turn nullptr into a refusal or a (none) value.
const ShownValues::Flavour* findFlavour(const ShownValues& v, SupportedPlatform platform, const std::string& name)
{
    for (const ShownValues::Flavour& f : v.flavours) {
        if (f.platform == platform && f.name == name)
            return &f;
    }
    return nullptr;
}

const ShownValues::LocalizedName* findName(const ShownValues& v, SupportedPlatform platform, LocalizedNameKind kind,
                                           const std::string& locale)
{
    for (const ShownValues::LocalizedName& n : v.localizedNames) {
        if (n.platform == platform && n.kind == kind && n.locale == locale)
            return &n;
    }
    return nullptr;
}

const TargetInStep* findTarget(const std::vector<TargetInStep>& targets, SupportedPlatform platform,
                               const std::string& name)
{
    for (const TargetInStep& t : targets) {
        if (t.platform == platform && t.target.name == name)
            return &t;
    }
    return nullptr;
}

std::string platformTitle(SupportedPlatform platform)
{
    return std::string(platformFacts(platform).title);
}

// Builds a dotted key with the platform's name second and empty parts left out. path(p,
// "translations", "fr") gives translations.P.fr, with P the name of p.
std::string path(SupportedPlatform platform, std::string_view a, std::string_view b = {}, std::string_view c = {})
{
    std::string out = std::string(a) + "." + std::string(platformName(platform));
    for (const std::string_view part : {b, c}) {
        if (!part.empty())
            out += "." + std::string(part);
    }
    return out;
}

// The platforms a document names per platform, with where each is named first.
std::vector<std::pair<SupportedPlatform, TextPosition>> platformsNamed(const IdentityDocument& d)
{
    // Each platform is kept once, at its first position in the order names, ids, versions,
    // translations, listings, flavours, targets, icon.current. An empty per-platform mapping gives
    // a default position.
    std::vector<std::pair<SupportedPlatform, TextPosition>> named;
    const auto add = [&](SupportedPlatform p, const TextPosition& at) {
        if (std::none_of(named.begin(), named.end(), [&](const auto& n) { return n.first == p; }))
            named.emplace_back(p, at);
    };
    for (const auto* byPlatform : {&d.names, &d.ids})
        for (const auto& [p, text] : *byPlatform)
            add(p, text.at);
    for (const auto& [p, own] : d.versions)
        add(p, (own.version ? own.version : own.build)->at);
    for (const auto* named : {&d.translations, &d.listings})
        for (const auto& [p, locales] : *named)
            add(p, locales.empty() ? TextPosition{} : locales.begin()->second.at);
    for (const auto& [p, flavours] : d.flavours)
        add(p, flavours.empty() ? TextPosition{} : flavours.begin()->second.at);
    for (const auto& [p, targets] : d.targets)
        add(p, targets.empty() ? TextPosition{} : targets.begin()->second.at);
    if (d.icon)
        for (const auto& [p, text] : d.icon->current)
            add(p, text.at);
    return named;
}

// Makes the edits one by one, each on the project as the edits before it
// left it, so that a value a rename or a new id carried along is compared as
// it will be saved.
class Applier {
public:
    // Works on a private copy of the project, so the caller's project is untouched whether run
    // succeeds or throws.
    Applier(const ValidProject& project, const IdentityDocument& d)
        : _d(d)
        , _project(std::make_shared<const ValidProject>(project))
        , _targetsRead(targetsInStep(project))
    {
        // Problems the project already had are recorded, so that only problems an edit brings in
        // are refused.
        for (const ValueProblem& problem : project.problems())
            _problems.push_back(problem.message());
    }

    IdentityEdits run()
    {
        // Platforms are checked before any edit. Versions run before targets, so the app version a
        // target is checked against is the one the document sets. The icon comes last.
        checkPlatforms();
        versions();
        perPlatform(Setting::appName, "name", _d.name, _d.names);
        perPlatform(Setting::applicationId, "id", _d.id, _d.ids);
        localizedNames(LocalizedNameKind::translation, "translations", _d.translations);
        localizedNames(LocalizedNameKind::listing, "listings", _d.listings);
        flavours();
        targets();
        icon();
        return std::move(_out);
    }

private:
    // Prefixes the message with the document's text for the position, so every refusal points at
    // the key that caused it.
    [[noreturn]] void refuse(const TextPosition& at, const std::string& message) const
    {
        throw Error(_d.at(at) + message);
    }

    void add(const ProjectEdit& edit, const TextPosition& at)
    {
        try {
            // Each edit yields a new project, so later shown() calls see every edit made so far.
            // An edit the project rejects is rethrown at the stated position.
            _project = applyEdit(*_project, edit);
        } catch (const Error& error) {
            refuse(at, error.what());
        }
        // The edit is recorded only after it has applied.
        _out.edits.push_back(edit);
        // A value its file cannot take is refused where the document states it.
        std::vector<std::string> problems;
        for (const ValueProblem& problem : _project->problems())
            problems.push_back(problem.message());
        // Any problem message not seen before this edit is blamed on this edit's position. The
        // list is then replaced by the project's current problems.
        for (const std::string& problem : problems) {
            if (std::find(_problems.begin(), _problems.end(), problem) == _problems.end())
                refuse(at, problem);
        }
        _problems = std::move(problems);
    }

    ShownValues shown() const { return shownValues(*_project); }

    void checkPlatforms() const
    {
        // A platform named anywhere in the document must be readable and present in the project;
        // otherwise nothing is edited.
        for (const auto& [platform, at] : platformsNamed(_d)) {
            for (const PlatformFailure& unread : _project->unreadablePlatforms()) {
                if (unread.platform == platform)
                    refuse(at, platformTitle(platform) + " could not be read (" + unread.reason +
                                   "), so its values cannot be set");
            }
            if (!_project->supports(platform))
                refuse(at, "the project has no " + std::string(platformName(platform)) + " folder");
        }
    }

    void versions()
    {
        const PubspecYaml& pubspec = *_project->pubspecYaml();
        // Pubspec values are compared with the pubspec directly and edited one field at a time.
        if (_d.version && _d.version->value != pubspec.versionName())
            add(PubspecEdit{.versionName = _d.version->value}, _d.version->at);
        if (_d.build && _d.build->value != _project->pubspecYaml()->versionNumber())
            add(PubspecEdit{.versionNumber = _d.build->value}, _d.build->at);
        for (const auto& [platform, own] : _d.versions) {
            for (const bool visible : {true, false}) {
                const std::optional<Text>& stated = visible ? own.version : own.build;
                if (!stated)
                    continue;
                // Shown values are read afresh for each stated value, since a pubspec edit or an
                // earlier platform's edit may have changed them.
                const ShownValues v = shown();
                const ShownValues::Version& version = visible ? v.visibleVersion : v.internalVersion;
                const PlatformValue* value = version.find(platform);
                const char* what = visible ? "version" : "build number";
                // A platform with no value of its own is refused, even when the stated value would
                // match.
                if (!value || value->absent)
                    refuse(stated->at, platformTitle(platform) + " keeps no " + what + " of its own");
                // A value taken from the pubspec is compared with the pubspec's value. Restating
                // it passes, but a different one is refused, naming the key and file it comes
                // from.
                const std::string found = value->fromPubspec ? version.pubspec : value->shown;
                if (found == stated->value)
                    continue;
                if (value->fromPubspec)
                    refuse(stated->at, platformTitle(platform) + " takes its " + what + " from the pubspec (" +
                                           value->key + " in " + value->file + "): state it as the pubspec's");
                if (value->readOnly)
                    refuse(stated->at, platformTitle(platform) + "'s " + what + " cannot be set: " + *value->readOnly);
                add(visible ? PlatformVersionEdit{platform, stated->value, std::nullopt}
                            : PlatformVersionEdit{platform, std::nullopt, stated->value},
                    stated->at);
            }
        }
    }

    void perPlatform(Setting setting, const char* key, const std::optional<Text>& common,
                     const IdentityDocument::ByPlatform& own)
    {
        // Shown values are read once for this setting, so each platform is compared with its value
        // from before this loop's edits.
        const ShownValues v = shown();
        const ShownValues::PerPlatform& values = setting == Setting::appName ? v.appName : v.applicationId;
        const std::vector<SupportedPlatform> supported = _project->supportedPlatforms();
        for (const SupportedPlatform platform : supported) {
            const auto found = own.find(platform);
            // A platform's own value wins over the common one. With a common name Foo and an own
            // ios name Bar, ios is compared with Bar and every other supported platform with Foo.
            const Text* stated = found != own.end() ? &found->second : common ? &*common : nullptr;
            const PlatformValue* value = values.find(platform);
            // A platform without the value at all is skipped, unless the document states one for
            // it alone; that case falls through to the refusal below.
            if (!stated || (!value && found == own.end()))
                continue;
            if (!value || value->absent) {
                if (found == own.end())
                    continue;  // Android ids given per flavour only: the flavours state theirs
                refuse(stated->at, platformTitle(platform) + " has no " + key + " of its own" +
                                       (value && value->readOnly ? ": " + *value->readOnly : std::string()));
            }
            if (value->shown == stated->value)
                continue;
            if (value->readOnly)
                refuse(stated->at, platformTitle(platform) + "'s " + key + " cannot be set: " + *value->readOnly);
            // An id the platform's rule refuses is refused here, before any edit, with the rule's
            // reason.
            if (setting == Setting::applicationId) {
                if (const std::optional<std::string> rule = platformIdRule(platform, stated->value))
                    refuse(stated->at, "\"" + echoedValue(stated->value) + "\" cannot be the " +
                                           platformTitle(platform) + " id: " + *rule);
                add(ApplicationIdEdit{stated->value, platform}, stated->at);
            } else {
                add(AppNameEdit{stated->value, platform}, stated->at);
            }
            // Once the edit is made, a common value is refused when any platform could not be
            // read, since it cannot reach that platform. A platform's own value is not checked
            // this way.
            for (const PlatformFailure& unread : _project->unreadablePlatforms()) {
                if (found == own.end())
                    refuse(stated->at, platformTitle(unread.platform) + " could not be read (" + unread.reason +
                                           "): the " + key + " cannot reach it");
            }
        }
    }

    void localizedNames(LocalizedNameKind kind, const char* key,
                        const std::map<SupportedPlatform, IdentityDocument::Named>& stated)
    {
        for (const auto& [platform, locales] : stated) {
            for (const auto& [locale, text] : locales) {
                // Only locales the project already has can be set. An unknown one is refused with
                // the platform's existing locales listed, as in (it has en, fr) or (it has none).
                const ShownValues v = shown();
                const ShownValues::LocalizedName* name = findName(v, platform, kind, locale);
                if (!name) {
                    std::string kept;
                    for (const ShownValues::LocalizedName& n : v.localizedNames) {
                        if (n.platform == platform && n.kind == kind)
                            kept += (kept.empty() ? "" : ", ") + n.locale;
                    }
                    refuse(text.at, std::string("no ") +
                                        (kind == LocalizedNameKind::translation ? "language " : "store listing ") +
                                        locale + " on " + platformTitle(platform) + " (it has " +
                                        (kept.empty() ? std::string("none") : kept) + ")");
                }
                if (name->value.shown == text.value)
                    continue;
                // A read-only name is refused under its dotted key, such as translations.P.fr.
                if (name->value.readOnly)
                    refuse(text.at, path(platform, key, locale) + " cannot be set: " + *name->value.readOnly);
                add(LocalizedNameEdit{locale, text.value, platform, kind}, text.at);
            }
        }
    }

    void flavours()
    {
        for (const auto& [platform, byName] : _d.flavours) {
            for (const auto& [name, flavour] : byName) {
                const ShownValues before = shown();
                // Flavours are never created: a missing one is refused with the names the platform
                // has.
                if (!findFlavour(before, platform, name)) {
                    std::string names;
                    for (const ShownValues::Flavour& f : before.flavours) {
                        if (f.platform == platform)
                            names += (names.empty() ? "" : ", ") + f.name;
                    }
                    refuse(flavour.at, "no flavour " + name + " on " + platformTitle(platform) + " (it has " +
                                           (names.empty() ? std::string("none") : names) + ")");
                }
                const auto set = [&](const std::optional<Text>& text, FlavourValue value,
                                     std::optional<std::string> ShownValues::Flavour::*field) {
                    if (!text)
                        return;
                    // Each value is compared against a fresh read, since an earlier value of the
                    // same flavour may have changed it. The four values are set in the order id,
                    // id suffix, name, version suffix.
                    const ShownValues now = shown();
                    if (findFlavour(now, platform, name)->*field == text->value)
                        return;
                    add(FlavourEdit{platform, name, value, text->value}, text->at);
                };
                set(flavour.id, FlavourValue::applicationId, &ShownValues::Flavour::applicationId);
                set(flavour.idSuffix, FlavourValue::applicationIdSuffix, &ShownValues::Flavour::applicationIdSuffix);
                set(flavour.name, FlavourValue::appName, &ShownValues::Flavour::appName);
                set(flavour.versionSuffix, FlavourValue::versionNameSuffix, &ShownValues::Flavour::versionNameSuffix);
            }
        }
    }

    // An embedded target follows its app: its id by the app's (its suffix
    // kept), its version and build brought in step with the app's. A stated
    // value is the target's present one or, for versions, the app's.
    void targets()
    {
        for (const auto& [platform, byName] : _d.targets) {
            bool inStep = false;
            // Targets are read once per platform, after every version edit, so the app values seen
            // here are the ones the document sets.
            const std::vector<TargetInStep> now = targetsInStep(*_project);
            for (const auto& [name, target] : byName) {
                const TargetInStep* t = findTarget(now, platform, name);
                if (!t) {
                    std::string names;
                    for (const TargetInStep& other : now) {
                        if (other.platform == platform)
                            names += (names.empty() ? "" : ", ") + other.target.name;
                    }
                    refuse(target.at, "no embedded target " + name + " on " + platformTitle(platform) + " (it has " +
                                          (names.empty() ? std::string("none") : names) + ")");
                }
                // A target's id cannot be edited; stating anything but its present id is refused.
                if (target.id && target.id->value != t->target.id.shown)
                    refuse(target.id->at, "the id of " + name + " follows the app's id, its suffix kept: it is " +
                                              t->target.id.shown + ", and cannot be set on its own");
                const auto check = [&](const std::optional<Text>& text, const std::string& own, const std::string& app,
                                       const char* what, bool visible) {
                    if (!text || text->value == own)
                        return;
                    // _targetsRead holds the target as first read. If the stated value is that
                    // first-read value but no longer the present one, an earlier edit has moved
                    // the target, and the stated value is refused with the present one named.
                    const TargetInStep* before = findTarget(_targetsRead, platform, name);
                    const std::string& read = visible ? before->versionName : before->versionNumber;
                    if (text->value != app && text->value == read)
                        refuse(text->at, std::string(what) + " " + text->value + " of " + name +
                                             " follows the app's, to " + own + ", and cannot stay as it was: state " +
                                             own);
                    // Otherwise only the app's value is accepted, and accepting it marks the
                    // platform for one in-step edit.
                    if (text->value != app)
                        refuse(text->at, std::string(what) + " " + text->value + " of " + name +
                                             " is neither the app's (" + app + ") nor the target's own (" + own +
                                             "): an embedded target can only be brought in step with its app");
                    inStep = true;
                };
                check(target.version, t->versionName, t->appVersionName, "the version", true);
                check(target.build, t->versionNumber, t->appVersionNumber, "the build", false);
            }
            if (!inStep)
                continue;
            // One edit brings all of the platform's targets in step; it is placed at the first
            // stated target's position.
            add(TargetsInStepEdit{platform}, byName.begin()->second.at);
            const std::vector<TargetInStep> after = targetsInStep(*_project);
            // The edit moves every target of the platform, so each stated version and build is
            // checked again against the result. A target that stated its own value, say 1.0, is
            // refused if the edit gives it another.
            for (const auto& [name, target] : byName) {
                const TargetInStep* t = findTarget(after, platform, name);
                for (const auto& [text, value, what] : {std::tuple{&target.version, &t->versionName, "version"},
                                                        std::tuple{&target.build, &t->versionNumber, "build"}}) {
                    if (*text && (*text)->value != *value)
                        refuse((*text)->at, "bringing the " + platformTitle(platform) +
                                                " targets in step with the app gives " + name + " the " + what + " " +
                                                *value + ", not " + (*text)->value +
                                                ": the targets of a platform are brought in step together");
                }
            }
        }
    }

    void icon()
    {
        if (!_d.icon)
            return;
        const IdentityDocument::Icon& icon = *_d.icon;
        // The declared source and variants are read before any icon edit, as the base for
        // comparison.
        const std::optional<std::string> declared = declaredSource(*_project);
        const IconVariantChoices declaredVariants =
            declaredIconVariants(_project->directory(), _project->iconSettings());
        std::optional<std::string> source;
        TextPosition at = icon.at;
        bool changes = false;
        // icon.source wins over icon.current. A stated source changes the icon only when it is not
        // the same image as the declared one.
        if (icon.source) {
            source = (_d.folder / icon.source->value).lexically_normal().string();
            at = icon.source->at;
            changes = !declared || !sameImage(*source, *declared);
        } else if (!icon.current.empty()) {
            // Each platform's current icon: one image, when any differs, is made into every icon.
            for (const auto& [platform, text] : icon.current) {
                // Platforms already showing the stated image are skipped. The first differing
                // image becomes the source, and a second, different one is refused.
                const std::optional<ImageReference> image = _project->iconImage(platform);
                const fs::path stated = _d.folder / text.value;
                if (image && sameImage(stated, image->file))
                    continue;
                if (source && !sameImage(stated, *source))
                    refuse(text.at, "icon.current names different images to change to; Lockstep makes every "
                                    "icon from one image: state it as icon.source");
                source = stated.lexically_normal().string();
                at = text.at;
                changes = true;
            }
        }
        // A stated variant that differs from the declared one is a change too, even when the
        // source is unchanged.
        for (const VariantOf& variant : variantsOfIcon) {
            const std::optional<Text>& stated = icon.*variant.stated;
            if (stated && !sameVariant(_d, *stated, declaredVariants.*variant.declared))
                changes = true;
        }
        if (!changes)
            return;
        // Without a stated or differing image, the declared source is reused so the variants can
        // be applied to it.
        if (!source)
            source = declared;
        if (!source)
            refuse(icon.at, "the icon's variants change, and the file states no icon.source and the project's "
                            "icon settings name no image to make the icons from");
        // The source is checked before editing. Its warnings are passed on in the result, and an
        // error is refused at the source's position.
        try {
            for (const std::string& warning : checkIconSource(*source).warnings)
                _out.warnings.push_back(warning);
        } catch (const Error& error) {
            refuse(at, error.what());
        }
        // The source edit comes first; then every stated variant is set, whether or not it
        // differed.
        add(AppIconEdit{*source}, at);
        for (const VariantOf& variant : variantsOfIcon) {
            if (const std::optional<Text>& stated = icon.*variant.stated)
                add(AppIconVariantEdit{variant.variant, variantPath(_d, *stated)}, stated->at);
        }
    }

    // The document is held by reference and must outlive the Applier.
    const IdentityDocument& _d;
    // Replaced by each edit; it starts as a copy of the caller's project.
    std::shared_ptr<const ValidProject> _project;
    // The targets as the project held them before any edit.
    std::vector<TargetInStep> _targetsRead;
    // The problems of the project's values so far, each message once named.
    std::vector<std::string> _problems;
    // Collects the edits made and any icon warnings; run moves it out.
    IdentityEdits _out;
};

}  // namespace

// Paths in the result are written relative to documentFolder, which also becomes the document's
// folder.
IdentityDocument identityOf(const ValidProject& project, const fs::path& documentFolder)
{
    IdentityDocument d;
    d.folder = documentFolder;
    const ShownValues v = shownValues(project);
    commonAndOwn(v.appName, d.name, d.names);
    // An id a build makes from its settings ("$(BASE_BUNDLE_IDENTIFIER).dev") is no id a file can state.
    const auto isId = [](SupportedPlatform platform, const std::optional<std::string>& id) {
        return id && !platformIdRule(platform, *id);
    };
    // Ids a file cannot state are dropped before the common id is chosen, so they neither win the
    // vote nor appear per platform.
    ShownValues::PerPlatform ids = v.applicationId;
    std::erase_if(ids.values, [&](const auto& entry) { return !isId(entry.first, entry.second.shown); });
    commonAndOwn(ids, d.id, d.ids);
    // An empty pubspec version or build leaves its key out.
    if (!v.visibleVersion.pubspec.empty())
        d.version = Text{v.visibleVersion.pubspec};
    if (!v.internalVersion.pubspec.empty())
        d.build = Text{v.internalVersion.pubspec};
    // Per-platform versions are kept only for platforms that have versions, and only where the
    // platform holds its own value: not absent and not taken from the pubspec.
    for (const SupportedPlatform platform : project.supportedPlatforms()) {
        if (!platformFacts(platform).hasVersions)
            continue;
        IdentityDocument::OwnVersion own;
        for (const auto& [version, text] :
             {std::pair{&v.visibleVersion, &own.version}, std::pair{&v.internalVersion, &own.build}}) {
            const PlatformValue* value = version->find(platform);
            if (value && !value->absent && !value->fromPubspec)
                *text = Text{value->shown};
        }
        if (own.version || own.build)
            d.versions.emplace(platform, own);
    }
    // Each localized name goes to translations or listings by its kind, grouped by platform and
    // keyed by locale.
    for (const ShownValues::LocalizedName& name : v.localizedNames)
        (name.kind == LocalizedNameKind::translation ? d.translations : d.listings)[name.platform].emplace(
            name.locale, Text{name.value.shown});
    for (const ShownValues::Flavour& f : v.flavours) {
        IdentityDocument::Flavour flavour;
        const auto text = [](const std::optional<std::string>& value) {
            return value ? std::optional(Text{*value}) : std::nullopt;
        };
        // A flavour's id is written for ios, or for a flavour with its own id, and only when it
        // passes the platform's id rule.
        if ((f.platform == SupportedPlatform::ios || f.ownId) && isId(f.platform, f.applicationId))
            flavour.id = text(f.applicationId);
        flavour.idSuffix = text(f.applicationIdSuffix);
        flavour.name = text(f.appName);
        flavour.versionSuffix = text(f.versionNameSuffix);
        // A flavour, like a target below, is left out when it has no value at all.
        if (flavour.id || flavour.idSuffix || flavour.name || flavour.versionSuffix)
            d.flavours[f.platform].emplace(f.name, flavour);
    }
    for (const TargetInStep& t : targetsInStep(project)) {
        IdentityDocument::Target target;
        if (!t.target.id.absent && isId(t.platform, t.target.id.shown))
            target.id = Text{t.target.id.shown};
        if (!t.versionName.empty())
            target.version = Text{t.versionName};
        if (!t.versionNumber.empty())
            target.build = Text{t.versionNumber};
        if (target.id || target.version || target.build)
            d.targets[t.platform].emplace(t.target.name, target);
    }
    IdentityDocument::Icon icon;
    // With a declared source, the document states it and the declared variants, colours as they
    // are and paths relative to the document. Without one, it states each platform's current icon
    // image instead.
    if (const std::optional<std::string> source = declaredSource(project)) {
        icon.source = Text{relativeTo(*source, documentFolder)};
        const IconVariantChoices variants = declaredIconVariants(project.directory(), project.iconSettings());
        for (const VariantOf& variant : variantsOfIcon) {
            if (const std::optional<std::string>& value = variants.*variant.declared)
                icon.*variant.stated = Text{isColour(*value) ? *value : relativeTo(*value, documentFolder)};
        }
    } else {
        for (const SupportedPlatform platform : project.supportedPlatforms()) {
            if (const std::optional<ImageReference> image = project.iconImage(platform))
                icon.current.emplace(platform, Text{relativeTo(image->file, documentFolder)});
        }
    }
    // The icon key appears only when there is a source or a current image.
    if (icon.source || !icon.current.empty())
        d.icon = icon;
    return d;
}

IdentityEdits identityEdits(const ValidProject& project, const IdentityDocument& document)
{
    // Throws lockstep::Error at the first refused value; on success, returns the edits in the
    // order they were applied.
    return Applier(project, document).run();
}

std::vector<IdentityDifference> identityDifferences(const ValidProject& project, const IdentityDocument& d)
{
    std::vector<IdentityDifference> out;
    // Shown as the project's value when the project holds none.
    const std::string none = "(none)";
    const auto differ = [&](const std::string& platform, const std::string& key, const Text& stated,
                            const std::optional<std::string>& found) {
        // A difference records the platform, the key, the stated value, the project's value or
        // (none), and where the document states it.
        if (!found || *found != stated.value)
            out.push_back({platform, key, stated.value, found.value_or(none), stated.at});
    };
    const ShownValues v = shownValues(project);
    // A platform's own value is always compared. The common one is compared only on platforms that
    // hold a value, so a platform without the setting is not reported.
    const auto perPlatform = [&](const char* key, const std::optional<Text>& common,
                                 const IdentityDocument::ByPlatform& own, const ShownValues::PerPlatform& values) {
        for (const SupportedPlatform platform : allPlatforms()) {
            const auto found = own.find(platform);
            if (found != own.end())
                differ(std::string(platformName(platform)), key, found->second, values.of(platform));
            else if (common && values.of(platform))
                differ(std::string(platformName(platform)), key, *common, values.of(platform));
        }
    };
    perPlatform("name", d.name, d.names, v.appName);
    perPlatform("id", d.id, d.ids, v.applicationId);
    if (d.version)
        differ("pubspec", "version", *d.version, v.visibleVersion.pubspec);
    if (d.build)
        differ("pubspec", "build", *d.build, v.internalVersion.pubspec);
    for (const auto& [platform, own] : d.versions) {
        for (const auto& [stated, version, key] : {std::tuple{&own.version, &v.visibleVersion, "versions.version"},
                                                   std::tuple{&own.build, &v.internalVersion, "versions.build"}}) {
            const PlatformValue* value = version->find(platform);
            // A platform version taken from the pubspec is compared with the pubspec's value, as
            // the Applier does; an absent one counts as none.
            if (*stated)
                differ(std::string(platformName(platform)), key, **stated,
                       value && !value->absent ? std::optional(value->fromPubspec ? version->pubspec : value->shown)
                                               : std::nullopt);
        }
    }
    // Keys are reported as translations.LOCALE or listings.LOCALE, and an unknown locale shows
    // (none).
    for (const auto& [kind, key, stated] : {std::tuple{LocalizedNameKind::translation, "translations", &d.translations},
                                            std::tuple{LocalizedNameKind::listing, "listings", &d.listings}}) {
        for (const auto& [platform, locales] : *stated) {
            for (const auto& [locale, text] : locales) {
                const ShownValues::LocalizedName* name = findName(v, platform, kind, locale);
                differ(std::string(platformName(platform)), std::string(key) + "." + locale, text,
                       name ? std::optional(name->value.shown) : std::nullopt);
            }
        }
    }
    for (const auto& [platform, byName] : d.flavours) {
        for (const auto& [name, flavour] : byName) {
            const ShownValues::Flavour* f = findFlavour(v, platform, name);
            const auto value = [&](std::optional<std::string> ShownValues::Flavour::*field) {
                return f ? f->*field : std::nullopt;
            };
            const std::string prefix = "flavours." + name + ".";
            const std::string where(platformName(platform));
            if (flavour.id)
                differ(where, prefix + "id", *flavour.id, value(&ShownValues::Flavour::applicationId));
            if (flavour.idSuffix)
                differ(where, prefix + "id-suffix", *flavour.idSuffix,
                       value(&ShownValues::Flavour::applicationIdSuffix));
            if (flavour.name)
                differ(where, prefix + "name", *flavour.name, value(&ShownValues::Flavour::appName));
            if (flavour.versionSuffix)
                differ(where, prefix + "version-suffix", *flavour.versionSuffix,
                       value(&ShownValues::Flavour::versionNameSuffix));
        }
    }
    const std::vector<TargetInStep> targets = targetsInStep(project);
    for (const auto& [platform, byName] : d.targets) {
        for (const auto& [name, target] : byName) {
            const TargetInStep* t = findTarget(targets, platform, name);
            const std::string prefix = "targets." + name + ".";
            const std::string where(platformName(platform));
            // An empty target value, or a target the project lacks, counts as none.
            const auto value = [&](const std::string& found) {
                return t && !found.empty() ? std::optional(found) : std::nullopt;
            };
            if (target.id)
                differ(where, prefix + "id", *target.id, value(t ? t->target.id.shown : std::string()));
            if (target.version)
                differ(where, prefix + "version", *target.version, value(t ? t->versionName : std::string()));
            if (target.build)
                differ(where, prefix + "build", *target.build, value(t ? t->versionNumber : std::string()));
        }
    }
    if (d.icon) {
        const fs::path dir = project.directory();
        const auto shownPath = [&](const std::optional<std::string>& file) {
            return file ? std::optional(fs::path(*file).lexically_relative(dir).generic_string()) : std::nullopt;
        };
        const std::optional<std::string> declared = declaredSource(project);
        // icon.source is reported only when the project has icon settings; the value found is
        // shown relative to the project directory.
        if (d.icon->source && !project.iconSettings().empty() &&
            (!declared || !sameImage(d.folder / d.icon->source->value, *declared)))
            out.push_back(
                {"icon", "icon.source", d.icon->source->value, shownPath(declared).value_or(none), d.icon->source->at});
        const IconVariantChoices variants = declaredIconVariants(project.directory(), project.iconSettings());
        for (const VariantOf& variant : variantsOfIcon) {
            const std::optional<Text>& stated = (*d.icon).*variant.stated;
            const std::optional<std::string>& found = variants.*variant.declared;
            // A colour found is shown as it is, and a path relative to the project directory.
            if (stated && !sameVariant(d, *stated, found))
                out.push_back({"icon", std::string("icon.") + variant.key, stated->value,
                               found && isColour(*found) ? *found : shownPath(found).value_or(none), stated->at});
        }
        // Each platform's current image is compared with that platform's own icon image.
        for (const auto& [platform, text] : d.icon->current) {
            const std::optional<ImageReference> image = project.iconImage(platform);
            if (!image || !sameImage(d.folder / text.value, image->file))
                out.push_back({std::string(platformName(platform)), "icon.current", text.value,
                               image ? shownPath(image->file.string()).value_or(none) : none, text.at});
        }
    }
    return out;
}

// Returns the project-relative path of the settings file or platform icon image that is the same
// file as file, checking settings files first, or none.
std::optional<std::string> projectFileAt(const ValidProject& project, const std::filesystem::path& file)
{
    const fs::path folder(project.directory());
    const auto names = [&](const fs::path& own) {
        std::error_code ec;
        // An error from the comparison counts as no match.
        return fs::equivalent(own, file, ec) && !ec;
    };
    for (const SettingsRecord* record : project.settingsFiles()) {
        if (names(folder / record->path()))
            return std::string(record->path());
    }
    for (const PlatformFacts& facts : platforms()) {
        const std::optional<ImageReference> icon = project.iconImage(facts.platform);
        if (icon && names(folder / icon->file))
            return (folder / icon->file).lexically_relative(folder).generic_string();
    }
    return std::nullopt;
}

}  // namespace lockstep

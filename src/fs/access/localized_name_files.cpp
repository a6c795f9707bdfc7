/*
 * Finds the app's name as translated in an Apple project's .lproj strings files and String
 * Catalog, and as the title of each store listing text, and wraps each file in a settings record.
 * Strings files and listing texts go through NameTextFile, which decodes UTF-8 or UTF-16 by byte
 * order mark, hands UTF-8 text to the generic line record and re-encodes written text in the
 * file's own encoding. The catalog goes through StringCatalog, which scans the JSON for the two
 * name keys per locale and splices new values at the offsets it recorded. Each file found becomes
 * a LocalizedNameFile naming its record and the indices of the values that hold the name.
 */
#include "fs/access/localized_name_files.h"

#include "error.h"
#include "fs/access/json_scan.h"
#include "fs/access/line_settings_file.h"
#include "fs/access/owned_description.h"
#include "fs/access/text_file.h"
#include "fs/access/value_escaping.h"
#include "fs/access/value_rules.h"

#include <algorithm>
#include <map>

namespace lockstep {

namespace {

namespace fs = std::filesystem;

// The entries of a folder that are folders (links followed), by name.
std::vector<std::string> subfolders(const fs::path& folder)
{
    std::vector<std::string> names;
    std::error_code ec;
    // Any error opening or stepping through the folder ends the listing quietly, so a missing
    // folder gives no names; an entry whose kind cannot be read counts as no folder.
    for (fs::directory_iterator it(folder, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
        if (it->is_directory(ec))
            names.push_back(it->path().filename().string());
    }
    // Sorted so that files, and so the names found, come in the same order on every run, whatever
    // order the file system lists them in.
    std::sort(names.begin(), names.end());
    return names;
}

bool isFile(const fs::path& path)
{
    // An error, such as a missing path, counts as no file rather than throwing.
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

// --- Encodings ---------------------------------------------------------

// How a text file of names is kept on disk: Apple's strings files are often
// UTF-16. The record reads the text as UTF-8 without its byte order mark and
// writes it back as it found it.
enum class TextEncoding { utf8, utf8WithMark, utf16le, utf16be };

// Kept apart from the text on reading and put back by encodeText for utf8WithMark.
constexpr std::string_view utf8Mark = "\xEF\xBB\xBF";

// UTF-16 bytes (after the mark) as UTF-8, or nothing when they are not UTF-16
// text: an odd length, or a surrogate without its pair.
std::optional<std::string> fromUtf16(std::string_view bytes, bool bigEndian)
{
    // Each UTF-16 code unit is two bytes, so an odd byte count cannot be UTF-16.
    if (bytes.size() % 2 != 0)
        return std::nullopt;
    // Reads the code unit at byte i in the file's byte order.
    const auto unit = [&](size_t i) -> char32_t {
        const auto a = static_cast<unsigned char>(bytes[i]);
        const auto b = static_cast<unsigned char>(bytes[i + 1]);
        return bigEndian ? (a << 8 | b) : (b << 8 | a);
    };
    std::string out;
    out.reserve(bytes.size() / 2);
    for (size_t i = 0; i < bytes.size(); i += 2) {
        char32_t c = unit(i);
        // A low surrogate with no high surrogate before it is refused.
        if (c >= 0xdc00 && c < 0xe000)
            return std::nullopt;
        // A high surrogate is joined with the low one after it: 0xD83D then 0xDE00 gives 0x10000 +
        // (0x3D << 10) + 0x200 = 0x1F600, and i then skips the low unit.
        if (c >= 0xd800 && c < 0xdc00) {
            // Fewer than four bytes left means the low surrogate is missing.
            if (i + 3 >= bytes.size())
                return std::nullopt;
            const char32_t low = unit(i + 2);
            if (low < 0xdc00 || low >= 0xe000)
                return std::nullopt;
            c = 0x10000 + ((c - 0xd800) << 10) + (low - 0xdc00);
            i += 2;
        }
        appendUtf8(out, c);
    }
    return out;
}

// Writes UTF-8 text as UTF-16 in the given byte order, led by the byte order mark that decodeText
// looks for.
std::string toUtf16(std::string_view text, bool bigEndian)
{
    std::string out;
    out.reserve(text.size() * 2 + 2);
    // Writes one 16-bit unit, high byte first for big-endian and low byte first otherwise.
    const auto put = [&](char32_t unit) {
        const char high = static_cast<char>(unit >> 8);
        const char low = static_cast<char>(unit & 0xff);
        out.push_back(bigEndian ? high : low);
        out.push_back(bigEndian ? low : high);
    };
    put(0xfeff);
    for (size_t at = 0; at < text.size();) {
        const auto lead = static_cast<unsigned char>(text[at]);
        // A byte that does not start a valid sequence is taken as a unit of its own value.
        const size_t length = utf8LengthAt(text, at).value_or(1);
        // The lead byte keeps only its payload bits (for a 2-byte sequence 0xff >> 3 keeps 5 bits,
        // for 3 bytes 4, for 4 bytes 3), and each following byte adds its low 6 bits.
        char32_t c = length == 1 ? lead : lead & (0xff >> (length + 1));
        for (size_t k = 1; k < length; ++k)
            c = (c << 6) | (static_cast<unsigned char>(text[at + k]) & 0x3f);
        at += length;
        // Code points past 16 bits become a surrogate pair: 0x1F600 minus 0x10000 is 0xF600,
        // written as 0xD800 + 0x3D and 0xDC00 + 0x200.
        if (c >= 0x10000) {
            c -= 0x10000;
            put(0xd800 + (c >> 10));
            put(0xdc00 + (c & 0x3ff));
        } else {
            put(c);
        }
    }
    return out;
}

// Turns UTF-8 text back into the bytes of the file's encoding, the inverse of decodeText for any
// text it accepted.
std::string encodeText(TextEncoding encoding, std::string text)
{
    switch (encoding) {
    case TextEncoding::utf8: return text;
    case TextEncoding::utf8WithMark: return std::string(utf8Mark) + text;
    case TextEncoding::utf16le: return toUtf16(text, false);
    case TextEncoding::utf16be: return toUtf16(text, true);
    }
    // Reached only with a value outside the enum; the text then stays UTF-8.
    return text;
}

// The encoding found and the text as UTF-8, with no byte order mark.
struct DecodedText {
    TextEncoding encoding = TextEncoding::utf8;
    std::string text;
};

// The bytes of `path` as UTF-8 text, by their byte order mark. Throws
// "cannot read <path>: ..." when they are not text in that encoding, or
// would not be written back byte for byte.
DecodedText decodeText(std::string bytes, std::string_view path)
{
    const auto refuse = [&](const std::string& why) { return Error("cannot read " + std::string(path) + ": " + why); };
    DecodedText decoded;
    // Either UTF-16 mark; its first byte tells the byte order.
    if (bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF")) {
        const bool bigEndian = bytes[0] == '\xFE';
        // The mark is skipped before decoding; encodeText writes it back.
        std::optional<std::string> text = fromUtf16(std::string_view(bytes).substr(2), bigEndian);
        if (!text || invalidUtf8Offset(*text))
            throw refuse("not valid UTF-16 text");
        decoded = {bigEndian ? TextEncoding::utf16be : TextEncoding::utf16le, std::move(*text)};
        // Text that decodes but would re-encode to other bytes is refused as well, so an accepted
        // file is rewritten with only its values changed.
        if (encodeText(decoded.encoding, decoded.text) != bytes)
            throw refuse("not valid UTF-16 text");
        return decoded;
    }
    // Without any mark the file is read as plain UTF-8.
    if (bytes.starts_with(utf8Mark)) {
        decoded.encoding = TextEncoding::utf8WithMark;
        bytes.erase(0, utf8Mark.size());
    }
    // The offset of the first bad byte is counted after any mark was removed.
    if (const std::optional<size_t> at = invalidUtf8Offset(bytes))
        throw refuse("not valid UTF-8 text (byte " + std::to_string(*at) + ")");
    decoded.text = std::move(bytes);
    return decoded;
}

// --- Rules ---------------------------------------------------------------

std::optional<std::string> listingNameRule(std::string_view text, const SettingValue& read)
{
    // An empty or otherwise broken name is reported by the general rule first.
    if (std::optional<std::string> broken = requiredTextRule(text, read))
        return broken;
    size_t characters = 0;
    // Characters are counted as UTF-8 sequences, not bytes: "Café" is five bytes but four
    // characters, and an invalid byte counts as one; a 31-character title is refused against the
    // limit of 30.
    for (size_t at = 0; at < text.size(); at += utf8LengthAt(text, at).value_or(1))
        ++characters;
    if (characters > storeListingNameLimit)
        return "a store listing's name is at most " + std::to_string(storeListingNameLimit) +
               " characters, and this is " + std::to_string(characters);
    return std::nullopt;
}

// --- Strings files and listing texts --------------------------------------

// A strings file's name keys, or a listing text's one line: each value on a
// line of its own, read and written by the generic line record, in the
// file's own encoding.
class NameTextFile final : private OwnedDescription, public LineSettingsFile {
    // Only this class can make a Passkey, so the public constructor that make_shared needs is
    // reachable only through read.
    struct Passkey {};

public:
    // OwnedDescription is listed first among the bases, and bases are built in that order, so its
    // storage is set before LineSettingsFile takes the description from it.
    NameTextFile(Passkey, std::shared_ptr<const Storage> storage, DecodedText decoded,
                 std::shared_ptr<const std::string> bytes)
        : OwnedDescription{std::move(storage)}
        , LineSettingsFile(OwnedDescription::storage->description,
                           std::make_shared<const std::string>(std::move(decoded.text)))
        , _encoding(decoded.encoding)
        , _bytes(std::move(bytes))
    {}
    NameTextFile(const NameTextFile&) = default;

    // Decoding comes first, so a file that is not text throws before any record is made; the
    // original bytes are kept for fileBytes.
    static std::shared_ptr<const NameTextFile> read(std::shared_ptr<const Storage> storage, std::string bytes)
    {
        DecodedText decoded = decodeText(bytes, storage->path);
        return std::make_shared<const NameTextFile>(Passkey{}, std::move(storage), std::move(decoded),
                                                    std::make_shared<const std::string>(std::move(bytes)));
    }

    // Text written by the line record goes back in the encoding the file was read in.
    std::string encoded(std::string text) const override { return encodeText(_encoding, std::move(text)); }
    std::shared_ptr<const std::string> fileBytes() const override { return _bytes; }
    std::shared_ptr<const SettingsRecord>
    withPending(const std::vector<std::optional<std::string>>& changes) const override
    {
        return edited(*this, changes);
    }

private:
    TextEncoding _encoding;
    std::shared_ptr<const std::string> _bytes;
};

// Display names are listed, and so scanned, before bundle names.
constexpr std::string_view displayNameKey = "CFBundleDisplayName";
constexpr std::string_view bundleNameKey = "CFBundleName";

// `"KEY" = "value";` or `KEY = "value";`, group 2 the body of the value.
std::string stringsPattern(std::string_view key)
{
    // Group 1 runs from the key, quoted or bare, through the opening quote; group 2 is the escaped
    // body; group 3 is the closing quote and semicolon. In `"CFBundleName" = "My \"App\"";` group
    // 2 is `My \"App\"`, the escaped quotes staying in the body.
    return R"(^(\s*(?:")" + std::string(key) + R"("|)" + std::string(key) + R"()\s*=\s*")((?:[^"\\]|\\.)*)("\s*;))";
}

std::shared_ptr<const OwnedDescription::Storage> describeStrings(std::string path, SettingSource source)
{
    // The path is moved into the shared storage before the description is built from it, and the
    // record keeps that storage alive.
    auto storage = std::make_shared<OwnedDescription::Storage>();
    storage->path = std::move(path);
    const auto setting = [](std::string_view key) {
        // Both keys are optional, since a strings file may hold only one;
        // findAppleNameTranslations keeps only the values found. Bodies are unescaped as C
        // strings.
        return LineSetting{.definition = {Setting::appName, key, &requiredTextRule},
                           .literal = key,
                           .pattern = linePattern(stringsPattern(key)),
                           .escaping = Escaping::cString,
                           .optional = true};
    };
    storage->description = FileDescription{
        .path = storage->path,
        .source = source,
        .settings = {setting(displayNameKey), setting(bundleNameKey)},
        .comments = CommentSyntax::pbxproj,
    };
    return storage;
}

std::shared_ptr<const OwnedDescription::Storage> describeListing(std::string path, SettingSource source,
                                                                 std::string_view key)
{
    auto storage = std::make_shared<OwnedDescription::Storage>();
    storage->path = std::move(path);
    // One setting whose value is the whole line up to any carriage return, with nothing before or
    // after it, checked against the store's length limit.
    storage->description = FileDescription{
        .path = storage->path,
        .source = source,
        .settings = {{.definition = {Setting::appName, key, &listingNameRule},
                      .literal = {},
                      .pattern = linePattern(R"(^()([^\r]*)())")}},
    };
    return storage;
}

// --- String Catalogs -------------------------------------------------------

// InfoPlist.xcstrings: the names of every language in one JSON document. A
// value is spliced in place; every other byte stays.
class StringCatalog final : public SettingsRecord {
    struct Passkey {};

public:
    struct Entry {
        bool bundleName = false;  // CFBundleName, else CFBundleDisplayName
        std::string locale;
    };

    StringCatalog(Passkey, std::string_view path, SettingSource source, std::shared_ptr<const std::string> content,
                  std::vector<SettingValue> values, std::vector<Entry> entries)
        : SettingsRecord(path, source, std::move(content), std::move(values))
        , _entries(std::move(entries))
    {}
    StringCatalog(const StringCatalog&) = default;

    // Nothing when the catalog holds no name.
    static std::shared_ptr<const StringCatalog> read(std::string_view path, SettingSource source,
                                                     std::shared_ptr<const std::string> content)
    {
        std::vector<Entry> entries;
        // scan fills entries in step with values, so entry i describes value i.
        std::vector<SettingValue> values = scan(*content, path, &entries);
        // A catalog holding neither key in any language yields no record, and no names are added
        // for it.
        if (values.empty())
            return nullptr;
        return std::make_shared<const StringCatalog>(Passkey{}, path, source, std::move(content), std::move(values),
                                                     std::move(entries));
    }

    const std::vector<Entry>& entries() const { return _entries; }

    std::string updatedContent() const override
    {
        std::string out = content();
        // From the last value back, so that the offsets before it hold.
        for (size_t i = values().size(); i-- > 0;) {
            const SettingValue& v = value(i);
            // Each changed body is replaced at the offset scan recorded, over its raw length, by
            // its new text escaped for JSON; every other byte stays.
            if (v.isModified())
                out.replace(v.line, v.raw.size(), v.written());
        }
        return out;
    }

    std::vector<ValueProblem> problems() const override
    {
        // The cheap check judges the values as they would be shown, without writing and rereading
        // the file.
        const std::vector<std::optional<std::string>> shown = shownBy(values());
        return problemsOf(&shown);
    }

    std::vector<ValueProblem> readBackProblems(std::string_view updated) const override
    {
        std::vector<Entry> entries;
        std::vector<SettingValue> again;
        // A rewritten catalog that no longer parses as a JSON object is reported with nothing read
        // back.
        try {
            again = scan(updated, path(), &entries);
        } catch (const Error&) {
            return problemsOf(nullptr);
        }
        // Values are matched by key and locale rather than by position, since the rewritten file
        // may list them otherwise; one not found again stays empty in read.
        std::vector<std::optional<std::string>> read(values().size());
        for (size_t i = 0; i < again.size(); ++i) {
            for (size_t k = 0; k < _entries.size(); ++k) {
                if (_entries[k].bundleName == entries[i].bundleName && _entries[k].locale == entries[i].locale)
                    read[k] = again[i].loaded;
            }
        }
        return problemsOf(&read);
    }

    std::shared_ptr<const SettingsRecord>
    withPending(const std::vector<std::optional<std::string>>& changes) const override
    {
        return edited(*this, changes);
    }

protected:
    const SettingDefinition& definition(size_t index) const override
    {
        static const SettingDefinition displayName{Setting::appName, displayNameKey, &requiredTextRule};
        static const SettingDefinition bundleName{Setting::appName, bundleNameKey, &requiredTextRule};
        // The definition follows the entry's key, so each value is checked under the name of the
        // key it came from.
        return _entries[index].bundleName ? bundleName : displayName;
    }

private:
    // The catalog's name values, each with where its body stands.
    static std::vector<SettingValue> scan(std::string_view text, std::string_view path, std::vector<Entry>* entries)
    {
        // A document that does not parse or is not an object throws; a missing "strings" member or
        // key simply yields no values.
        const std::optional<JsonValue> root = parseJson(text);
        if (!root || root->kind != JsonValue::Kind::object)
            throw Error("cannot read " + std::string(path) + ": not a JSON object");
        std::vector<SettingValue> values;
        const JsonValue* strings = root->member("strings");
        for (const std::string_view key : {displayNameKey, bundleNameKey}) {
            const JsonValue* string = strings ? strings->member(key) : nullptr;
            const JsonValue* localizations = string ? string->member("localizations") : nullptr;
            // A key with no localizations object is skipped.
            if (!localizations || localizations->kind != JsonValue::Kind::object)
                continue;
            for (const JsonMember& localization : localizations->members) {
                const JsonValue* unit = localization.value.member("stringUnit");
                const JsonValue* name = unit ? unit->member("value") : nullptr;
                // A localization without a string stringUnit value is passed over.
                if (!name || name->kind != JsonValue::Kind::string)
                    continue;
                // begin and end bound the JSON string with its quotes: a value "Hi" spanning 10 to
                // 14 gives body 11 and length 14 - 1 - 11 = 2.
                const size_t body = name->begin + 1;
                values.push_back(
                    SettingValue::read(text.substr(body, name->end - 1 - body), body, Escaping::jsonString));
                entries->push_back({key == bundleNameKey, localization.name});
            }
        }
        return values;
    }

    std::vector<Entry> _entries;
};

LocalizedNameFile nameOf(LocalizedNameKind kind, std::string locale, std::shared_ptr<const SettingsRecord> record,
                         std::vector<size_t> values)
{
    return LocalizedNameFile{kind, std::move(locale), std::move(record), std::move(values)};
}

}  // namespace

// Each .lproj folder's InfoPlist.strings becomes one name with the keys it holds; then the
// catalog, if present, adds one name per locale, all sharing one record.
std::vector<LocalizedNameFile> findAppleNameTranslations(const fs::path& projectDir, std::string_view appFolder,
                                                         SupportedPlatform platform)
{
    const SettingSource source = settingSourceOf(platform);
    std::vector<LocalizedNameFile> names;
    // A missing app folder has no subfolders, so no strings files are read.
    for (const std::string& folder : subfolders(projectDir / appFolder)) {
        if (!folder.ends_with(".lproj"))
            continue;
        const std::string file = std::string(appFolder) + "/" + folder + "/InfoPlist.strings";
        if (!isFile(projectDir / file))
            continue;
        // Read under the settings size limit; a read or decoding error throws out of the search.
        std::string bytes = readFile(projectDir, file, {.maxSize = settingsFileSizeLimit});
        auto record = NameTextFile::read(describeStrings(file, source), std::move(bytes));
        std::vector<size_t> values;
        // Only keys the file holds are this name's values, the display name before the bundle name
        // as the description lists them.
        for (size_t i = 0; i < record->values().size(); ++i) {
            if (record->value(i).isFound())
                values.push_back(i);
        }
        // A file with neither key is no translation. The locale is the folder name less ".lproj",
        // six characters: "pt-BR.lproj" gives "pt-BR".
        if (!values.empty())
            names.push_back(nameOf(LocalizedNameKind::translation, folder.substr(0, folder.size() - 6),
                                   std::move(record), std::move(values)));
    }
    const std::string catalogFile = std::string(appFolder) + "/InfoPlist.xcstrings";
    // Without a catalog the strings files are all there is.
    if (!isFile(projectDir / catalogFile))
        return names;
    auto catalog = StringCatalog::read(catalogFile, source,
                                       std::make_shared<const std::string>(readTextFile(projectDir, catalogFile)));
    if (!catalog)
        return names;
    // One name per language: its display name first.
    std::map<std::string, std::vector<size_t>> byLocale;
    // The map sorts locales and groups each locale's indices; since scan reads every display name
    // before any bundle name, a locale's display name index comes first.
    for (size_t i = 0; i < catalog->entries().size(); ++i)
        byLocale[catalog->entries()[i].locale].push_back(i);
    for (auto& [locale, values] : byLocale)
        names.push_back(nameOf(LocalizedNameKind::translation, locale, catalog, std::move(values)));
    return names;
}

std::vector<LocalizedNameFile> findStoreListingNames(const fs::path& projectDir, SupportedPlatform platform)
{
    // Only Android and iOS keep listing texts; other platforms have none.
    const bool android = platform == SupportedPlatform::android;
    if (!android && platform != SupportedPlatform::ios)
        return {};
    // Android's titles are title.txt under fastlane/metadata/android; the App Store's names are
    // name.txt under fastlane/metadata.
    const std::string_view key = android ? "title" : "name";
    const std::string leaf = std::string(key) + ".txt";
    const std::string metadata = android ? "fastlane/metadata/android" : "fastlane/metadata";
    std::vector<LocalizedNameFile> names;
    // Searched at the project root and again inside the platform's folder, each subfolder a
    // locale.
    for (const std::string& root : {metadata, std::string(platformFacts(platform).folder) + "/" + metadata}) {
        for (const std::string& locale : subfolders(projectDir / root)) {
            const std::string file = root + "/" + locale + "/" + leaf;
            // Under fastlane/metadata an "android" subfolder holds Android's metadata, not a
            // locale, and is skipped, as is a locale folder without the file.
            if (locale == "android" || !isFile(projectDir / file))
                continue;
            std::string bytes = readFile(projectDir, file, {.maxSize = settingsFileSizeLimit});
            // Each listing text is its own record, whose single value is index 0.
            names.push_back(nameOf(
                LocalizedNameKind::listing, locale,
                NameTextFile::read(describeListing(file, settingSourceOf(platform), key), std::move(bytes)), {0}));
        }
    }
    return names;
}

}  // namespace lockstep

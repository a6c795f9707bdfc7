/*
 * Reads a project file (project.pbxproj, an old-style property list) into the targets,
 * configurations and build settings that the build settings code resolves against. Parser walks
 * the text once into a flat array of values and entries, and drops the object kinds the structure
 * never looks at. Document wraps those arrays with lookups and decodes quoted text only when
 * asked. Objects indexes the kept objects by identifier, and FilePaths climbs group parents to
 * turn a file reference into a path under the project folder. readProjectStructure ties these
 * together: the project's configurations first, then each target's, each with its settings and its
 * base build settings file.
 */
#include "fs/access/xcode_project_structure.h"

#include "error.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>
#include <unordered_map>

namespace lockstep::xcode {

namespace {

// The property list as values in one flat array: a container's items lie
// side by side in `entries`, so that a project file of megabytes is read
// without an allocation per value. Texts are views of the file; a quoted one
// is decoded only when it is looked at.
struct Value {
    // A text keeps only its byte range; a list or dictionary also keeps the span of its items in
    // `entries`.
    enum class Kind : uint8_t { text, list, dictionary } kind = Kind::text;
    bool quoted = false;
    // A dropped object keeps its range, but its count stays 0, so a lookup in it finds nothing.
    bool dropped = false;  // an object of a kind the structure does not need: its items are not kept
    size_t begin = 0;      // byte range as written, quotes included
    size_t end = 0;
    // Set by Parser::close only when the container ends; until then its items wait on the parser's
    // stack.
    uint32_t first = 0;  // a container's items: entries[first, first + count)
    uint32_t count = 0;
};

// One item of a container. `value` indexes the values array, and the key is a view of the file
// text, so that text must outlive every Entry.
struct Entry {
    std::string_view key;  // a dictionary's key as written (quotes off); empty in a list
    uint32_t value = 0;
};

// Nesting deeper than any project file has is refused rather than followed.
constexpr int maximumDepth = 64;

// A recursive descent with one cursor, `_at`. Each container is appended to `_values` before its
// children, so its index is lower than that of anything inside it; a dropped object relies on this
// to be cut off by resizing.
class Parser {
public:
    Parser(std::string_view text, std::string_view path) : _text(text), _path(path)
    {
        // Objects of the kinds not kept give their values back: a little suffices.
        _values.reserve(4096);
        _entries.reserve(4096);
    }

    // Parses the single root value and accepts only blanks and comments after it; returns the
    // root's index into the values.
    uint32_t document()
    {
        skipBlanks();
        const uint32_t root = value(0);
        skipBlanks();
        if (_at != _text.size())
            fail("text after the end");
        return root;
    }

    // Each moves out a different member, so Document calls each once on the moved parser.
    std::vector<Value> values() && { return std::move(_values); }
    std::vector<Entry> entries() && { return std::move(_entries); }

private:
    [[noreturn]] void fail(const std::string& what) const
    {
        const size_t line =
            1 + static_cast<size_t>(
                    std::count(_text.begin(), _text.begin() + static_cast<long>(std::min(_at, _text.size())), '\n'));
        throw Error(std::string(_path) + ": not a project file (" + what + " at line " + std::to_string(line) + ")");
    }

    void skipBlanks()
    {
        while (_at < _text.size()) {
            const char c = _text[_at];
            if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
                ++_at;
            } else if (c == '/' && _at + 1 < _text.size() && _text[_at + 1] == '*') {
                const size_t end = _text.find("*/", _at + 2);
                if (end == std::string_view::npos)
                    fail("a comment that does not end");
                _at = end + 2;
            } else if (c == '/' && _at + 1 < _text.size() && _text[_at + 1] == '/') {
                const size_t end = _text.find('\n', _at);
                _at = end == std::string_view::npos ? _text.size() : end + 1;
            } else {
                return;
            }
        }
    }

    // Blanks and comments are skipped first, so spaces around '=' and ';' are accepted.
    void expect(char c)
    {
        skipBlanks();
        if (_at >= _text.size() || _text[_at] != c)
            fail(std::string("'") + c + "' missing");
        ++_at;
    }

    // The characters a bare word holds, looked up rather than compared: a
    // large file is mostly words. A slash is one unless a comment begins there.
    static constexpr std::array<bool, 256> bareCharacters = [] {
        std::array<bool, 256> bare{};
        bare.fill(true);
        // Whitespace, structural signs and the double quote end a word; the slash is also marked,
        // because token judges it by the byte that follows.
        for (const unsigned char c : std::string_view(" \t\n\r{}();,=\"/"))
            bare[c] = false;
        return bare;
    }();
    static bool isBare(char c) { return bareCharacters[static_cast<unsigned char>(c)]; }

    // A text value: its range, and the token as written without quotes.
    std::string_view token(Value& value)
    {
        // A quoted token steps over a backslash and the byte after it together, so an escaped
        // quote does not end it. The returned view leaves out the quotes but is not decoded.
        value.begin = _at;
        if (_text[_at] == '"') {
            value.quoted = true;
            ++_at;
            while (_at < _text.size() && _text[_at] != '"')
                _at += _text[_at] == '\\' ? 2 : 1;
            if (_at >= _text.size())
                fail("a string that does not end");
            ++_at;
            value.end = _at;
            return _text.substr(value.begin + 1, value.end - value.begin - 2);
        }
        while (_at < _text.size()) {
            const char c = _text[_at];
            if (isBare(c) || (c == '/' && !(_at + 1 < _text.size() && _text[_at + 1] == '*')))
                ++_at;
            else
                break;
        }
        // An empty bare word means the cursor stands on a sign such as ';' or '}' where a value
        // was expected.
        if (_at == value.begin)
            fail("a value missing");
        value.end = _at;
        return _text.substr(value.begin, value.end - value.begin);
    }

    // Returns the new value's index, narrowed to the 32 bits that Entry and Value::first use.
    uint32_t add(const Value& value)
    {
        _values.push_back(value);
        return static_cast<uint32_t>(_values.size() - 1);
    }

    // The items pushed on the stack since `mark` become the container's.
    void close(uint32_t container, size_t mark)
    {
        // Nested containers close first, so their items land earlier: in {a = (x, y); b = z;} the
        // list takes entries 0 and 1, then the dictionary takes 2 and 3. Each container's items
        // stay side by side.
        _values[container].first = static_cast<uint32_t>(_entries.size());
        _values[container].count = static_cast<uint32_t>(_stack.size() - mark);
        _entries.insert(_entries.end(), _stack.begin() + static_cast<long>(mark), _stack.end());
        _stack.resize(mark);
        _values[container].end = _at;
    }

    // The object kinds a project's structure is made of; the others (files,
    // groups, build phases: most of a large file) are read to check the
    // syntax and then dropped, so that what is kept stays small.
    static bool isKept(std::string_view isa)
    {
        // An object without an isa key has an empty isa and is kept.
        return isa.empty() || isa == "PBXProject" || isa == "PBXNativeTarget" || isa == "XCConfigurationList" ||
               isa == "XCBuildConfiguration" || isa == "PBXGroup" || isa == "PBXVariantGroup";
    }

    // A file reference is kept only for a build settings file, which a
    // configuration may name: a large project holds thousands of others.
    bool namesBuildSettingsFile(size_t mark) const
    {
        // Only the first "path" key is judged, and its text is compared as written: quotes off,
        // escapes not decoded.
        for (size_t i = mark; i < _stack.size(); ++i) {
            if (_stack[i].key != "path")
                continue;
            const Value& v = _values[_stack[i].value];
            return v.kind == Value::Kind::text &&
                   _text.substr(v.begin + v.quoted, v.end - v.begin - 2 * v.quoted).ends_with(".xcconfig");
        }
        return false;
    }

    enum class Role { plain, objects, object };

    // `role`: the value is the dictionary of the file's objects, or one of them.
    uint32_t value(int depth, Role role = Role::plain)
    {
        // The root is parsed at depth 0. Its "objects" key gets Role::objects, and each value in
        // that dictionary gets Role::object, so only top-level objects can be dropped.
        const bool object = role == Role::object;
        if (depth > maximumDepth)
            fail("nesting too deep");
        skipBlanks();
        if (_at >= _text.size())
            fail("a value missing");
        const char c = _text[_at];
        if (c == '{' || c == '(') {
            Value container;
            container.kind = c == '{' ? Value::Kind::dictionary : Value::Kind::list;
            container.begin = _at++;
            const uint32_t index = add(container);
            // The sizes before any child is read; rolling back to them removes every trace of the
            // children.
            const size_t entriesBefore = _entries.size();
            const size_t mark = _stack.size();
            std::string_view isa;
            for (;;) {
                skipBlanks();
                if (_at >= _text.size())
                    fail(c == '{' ? "'}' missing" : "')' missing");
                if (_text[_at] == (c == '{' ? '}' : ')'))
                    break;
                Entry entry;
                if (c == '{') {
                    Value key;
                    entry.key = token(key);
                    expect('=');
                    const Role childRole = role == Role::objects                  ? Role::object
                                           : depth == 0 && entry.key == "objects" ? Role::objects
                                                                                  : Role::plain;
                    entry.value = value(depth + 1, childRole);
                    expect(';');
                    // The isa is taken only from a text value, with its quotes stripped; a later
                    // isa key replaces an earlier one.
                    if (object && entry.key == "isa" && _values[entry.value].kind == Value::Kind::text) {
                        const Value& v = _values[entry.value];
                        isa = _text.substr(v.begin + v.quoted, v.end - v.begin - 2 * v.quoted);
                    }
                } else {
                    entry.value = value(depth + 1);
                    skipBlanks();
                    // A comma after the last item is accepted. Two items with no comma between
                    // them fail, because the next byte is then not ')'.
                    if (_at < _text.size() && _text[_at] == ',')
                        ++_at;
                    else if (_at >= _text.size() || _text[_at] != ')')
                        fail("')' missing");
                }
                _stack.push_back(entry);
            }
            // The cursor steps past the closing sign before the end is recorded, so `end` lies one
            // past the sign.
            ++_at;
            // A file reference survives only when its path ends in .xcconfig. The check reads the
            // items still on the stack, so it has to run before they are discarded.
            if (object && !isKept(isa) && !(isa == "PBXFileReference" && namesBuildSettingsFile(mark))) {
                _stack.resize(mark);
                _entries.resize(entriesBefore);
                // Truncating to index + 1 keeps the object's own value and frees every value
                // nested in it. This works because all the children were appended after it.
                _values.resize(index + 1);
                _values[index].end = _at;
                _values[index].dropped = true;
                return index;
            }
            close(index, mark);
            return index;
        }
        // Anything that does not start with '{' or '(' is a text token.
        Value text;
        token(text);
        return add(text);
    }

    // Both are views, so the caller's strings must outlive the parser.
    std::string_view _text;
    std::string_view _path;
    size_t _at = 0;
    std::vector<Value> _values;
    std::vector<Entry> _entries;
    // The items of the containers still open, with the innermost container's last.
    std::vector<Entry> _stack;
};

// The parsed file, and the lookups a project's structure needs.
class Document {
public:
    // The values and entries stay views of `text`, which must outlive the Document.
    Document(std::string_view text, std::string_view path) : _text(text)
    {
        Parser parser(text, path);
        _root = parser.document();
        _values = std::move(parser).values();
        _entries = std::move(parser).entries();
    }

    const Value& root() const { return _values[_root]; }
    const Value& at(uint32_t index) const { return _values[index]; }

    // A linear scan in file order: the first item with the key wins. It returns nullptr for a
    // text, for a dropped object and for a key that is not there.
    const Value* get(const Value& dictionary, std::string_view key) const
    {
        if (dictionary.kind != Value::Kind::dictionary)
            return nullptr;
        for (uint32_t i = dictionary.first; i < dictionary.first + dictionary.count; ++i) {
            if (_entries[i].key == key)
                return &_values[_entries[i].value];
        }
        return nullptr;
    }

    // The text of a value, quotes off and escapes decoded; empty for a container.
    std::string text(const Value& value) const
    {
        if (value.kind != Value::Kind::text)
            return {};
        if (!value.quoted)
            return std::string(_text.substr(value.begin, value.end - value.begin));
        // \n and \t become a newline and a tab, and any other escaped byte stands for itself (\"
        // gives a quote). A lone backslash at the very end is kept.
        std::string out;
        const std::string_view inner = _text.substr(value.begin + 1, value.end - value.begin - 2);
        out.reserve(inner.size());
        for (size_t i = 0; i < inner.size(); ++i) {
            char c = inner[i];
            if (c == '\\' && i + 1 < inner.size()) {
                c = inner[++i];
                if (c == 'n')
                    c = '\n';
                else if (c == 't')
                    c = '\t';
            }
            out.push_back(c);
        }
        return out;
    }
    std::string textOf(const Value& dictionary, std::string_view key) const
    {
        const Value* value = get(dictionary, key);
        return value ? text(*value) : std::string();
    }
    // The raw text of an unquoted value, for comparisons that need no copy.
    bool textIs(const Value& value, std::string_view expected) const
    {
        if (value.kind != Value::Kind::text)
            return false;
        if (!value.quoted)
            return _text.substr(value.begin, value.end - value.begin) == expected;
        return text(value) == expected;
    }

    // A dropped object has a count of 0, so its span is empty.
    std::span<const Entry> items(const Value& container) const
    {
        if (container.kind == Value::Kind::text)
            return {};
        return {_entries.data() + container.first, container.count};
    }

private:
    std::string_view _text;
    uint32_t _root = 0;
    std::vector<Value> _values;
    std::vector<Entry> _entries;
};

// The objects of the file by identifier.
class Objects {
public:
    // `_all` keeps every entry, dropped objects too, for walks in file order; `_byId` holds only
    // the kept ones.
    Objects(const Document& document, const Value& objects) : _document(&document)
    {
        const std::span<const Entry> all = document.items(objects);
        for (const Entry& entry : all) {
            if (!document.at(entry.value).dropped)
                _byId.emplace(entry.key, entry.value);  // the first of a repeated identifier stands
        }
        _all = all;
    }
    // nullptr for an identifier that is never defined or that belongs to a dropped object.
    const Value* get(std::string_view id) const
    {
        const auto it = _byId.find(id);
        return it == _byId.end() ? nullptr : &_document->at(it->second);
    }
    std::span<const Entry> all() const { return _all; }

private:
    const Document* _document;
    std::unordered_map<std::string_view, uint32_t> _byId;
    std::span<const Entry> _all;
};

// Where the file references of the project stand: a file's path is its
// group's folder and its own path, up to the project's folder.
class FilePaths {
public:
    // The parent map is built on the first lookup and reused afterwards, so one FilePaths should
    // serve a whole read.
    FilePaths(const Document& document, const Objects& objects) : _document(&document), _objects(&objects) {}

    // The file's path relative to the project's folder ("Flutter/Release.xcconfig"),
    // or "" for a file named outside it (an absolute path, the SDK's).
    std::string of(std::string_view id)
    {
        // Example: a reference with path "Release.xcconfig" sits in a group with path "Flutter",
        // under a main group that has no parent, all three with sourceTree "<group>". placed gives
        // "" for the main group, then "" for the group, then "Flutter" for the file, so the result
        // is "Flutter/Release.xcconfig".
        const Value* file = _objects->get(id);
        if (!file || file->kind != Value::Kind::dictionary)
            return {};
        const std::string path = _document->textOf(*file, "path");
        const std::optional<std::string> folder = placed(id, *file, 0);
        // An empty path, or any sourceTree along the chain other than <group> or SOURCE_ROOT,
        // gives "".
        return path.empty() || !folder ? std::string() : joined(*folder, path);
    }

private:
    static std::string joined(const std::string& folder, const std::string& path)
    {
        // Joins with one slash and leaves out an empty side: ("", "a") gives "a", and ("a", "")
        // gives "a".
        return folder.empty() ? path : path.empty() ? folder : folder + "/" + path;
    }

    // The folder an object's path is relative to; none outside the project.
    std::optional<std::string> placed(std::string_view id, const Value& object, int depth)
    {
        const std::string tree = _document->textOf(object, "sourceTree");
        if (tree == "SOURCE_ROOT")
            return std::string();
        // The depth cap stops a cycle of groups that list each other as children; past the cap the
        // file counts as outside the project.
        if (tree != "<group>" || depth > maximumDepth)
            return std::nullopt;
        const std::string_view parentId = parentOf(id);
        const Value* parent = parentId.empty() ? nullptr : _objects->get(parentId);
        // An object that no group lists is taken as the main group, which stands at the project
        // folder. This also covers a parent id that names no kept dictionary.
        if (!parent || parent->kind != Value::Kind::dictionary)
            return std::string();  // the main group is the project's folder
        const std::optional<std::string> above = placed(parentId, *parent, depth + 1);
        if (!above)
            return std::nullopt;
        return joined(*above, _document->textOf(*parent, "path"));
    }

    std::string_view parentOf(std::string_view id)
    {
        // Built once: each child id of every kept object with "children" maps to that object's id.
        // When two groups list the same child, the first in file order stands.
        if (!_parents) {
            _parents.emplace();
            for (const Entry& entry : _objects->all()) {
                const Value& object = _document->at(entry.value);
                if (object.dropped || object.kind != Value::Kind::dictionary)
                    continue;
                const Value* children = _document->get(object, "children");
                if (!children)
                    continue;
                for (const Entry& child : _document->items(*children)) {
                    const Value& c = _document->at(child.value);
                    if (c.kind == Value::Kind::text)
                        _parents->emplace(_document->text(c), entry.key);
                }
            }
        }
        // The key is copied into a std::string because the map is keyed by decoded text.
        const auto it = _parents->find(std::string(id));
        return it == _parents->end() ? std::string_view() : it->second;
    }

    const Document* _document;
    const Objects* _objects;
    // The parent ids are views of object keys in the file text.
    std::optional<std::unordered_map<std::string, std::string_view>> _parents;
};

// Without `files`, as for loose configurations, the base build settings file is not resolved. Each
// setting keeps its decoded value and its byte range as written. A list's items are joined with
// single spaces, so ("-a", "-b") gives "-a -b", while the range spans the whole list.
BuildConfiguration configurationOf(const Document& document, std::string id, const Value& object,
                                   FilePaths* files = nullptr)
{
    BuildConfiguration configuration;
    configuration.id = std::move(id);
    configuration.name = document.textOf(object, "name");
    if (files) {
        // files->of gives "" for a reference that points outside the project folder.
        if (const std::string base = document.textOf(object, "baseConfigurationReference"); !base.empty())
            configuration.baseConfiguration = files->of(base);
    }
    const Value* settings = document.get(object, "buildSettings");
    if (!settings || settings->kind != Value::Kind::dictionary)
        return configuration;
    for (const Entry& entry : document.items(*settings)) {
        const Value& v = document.at(entry.value);
        BuildSetting setting{std::string(entry.key), document.text(v), v.begin, v.end, v.kind == Value::Kind::list};
        if (setting.isList) {
            for (const Entry& item : document.items(v))
                setting.value += (setting.value.empty() ? "" : " ") + document.text(document.at(item.value));
        }
        configuration.settings.push_back(std::move(setting));
    }
    return configuration;
}

// The configurations a configuration list names, in its order.
std::vector<BuildConfiguration> configurationsOf(const Document& document, const Objects& objects,
                                                 const std::string& listId, FilePaths& files)
{
    // An unknown list id gives an empty vector; ids that name no object, or a dropped one, are
    // skipped.
    std::vector<BuildConfiguration> configurations;
    const Value* list = objects.get(listId);
    const Value* ids = list ? document.get(*list, "buildConfigurations") : nullptr;
    if (!ids || ids->kind != Value::Kind::list)
        return configurations;
    for (const Entry& item : document.items(*ids)) {
        const std::string id = document.text(document.at(item.value));
        if (const Value* object = objects.get(id); object && object->kind == Value::Kind::dictionary)
            configurations.push_back(configurationOf(document, id, *object, &files));
    }
    return configurations;
}

}  // namespace

// The first match in file order; nullptr when the key is absent.
const BuildSetting* BuildConfiguration::setting(std::string_view key) const
{
    for (const BuildSetting& s : settings) {
        if (s.key == key)
            return &s;
    }
    return nullptr;
}

// An exact "Release" wins. Otherwise it takes the first name that begins with "Release", such as
// "Release-production", in the list's order, and nullptr when there is none.
const BuildConfiguration* Target::releaseConfiguration() const
{
    if (const BuildConfiguration* release = configuration("Release"))
        return release;
    for (const BuildConfiguration& c : configurations) {
        if (c.name.starts_with("Release"))
            return &c;
    }
    return nullptr;
}

// Falls back to the first configuration in the list, and to nullptr when the target has none.
const BuildConfiguration* Target::releaseOrFirstConfiguration() const
{
    if (const BuildConfiguration* release = releaseConfiguration())
        return release;
    return configurations.empty() ? nullptr : &configurations.front();
}

const BuildConfiguration* Target::configuration(std::string_view configurationName) const
{
    for (const BuildConfiguration& c : configurations) {
        if (c.name == configurationName)
            return &c;
    }
    return nullptr;
}

const Target* ProjectStructure::target(std::string_view targetName) const
{
    for (const Target& t : targets) {
        if (t.name == targetName)
            return &t;
    }
    return nullptr;
}

// A target named "Runner" wins over the product type; otherwise it takes the first application
// target in `targets` order.
const Target* ProjectStructure::appTarget() const
{
    if (const Target* runner = target("Runner"))
        return runner;
    for (const Target& t : targets) {
        if (t.productType == "com.apple.product-type.application")
            return &t;
    }
    return nullptr;
}

std::vector<std::string> appInfoPlistFiles(const ProjectStructure& structure, std::string_view sourceRoot)
{
    const Target* app = structure.appTarget();
    return app ? infoPlistFiles(*app, sourceRoot) : std::vector<std::string>{};
}

std::vector<std::string> infoPlistFiles(const Target& target, std::string_view sourceRoot)
{
    std::vector<std::string> files;
    const Target* app = &target;
    // Release, else the first release of a flavour (Release-production), first.
    const BuildConfiguration* release = app->releaseConfiguration();
    std::vector<const BuildConfiguration*> order;
    if (release)
        order.push_back(release);
    for (const BuildConfiguration& c : app->configurations) {
        if (&c != release)
            order.push_back(&c);
    }
    for (const BuildConfiguration* c : order) {
        const BuildSetting* setting = c->setting("INFOPLIST_FILE");
        if (!setting || setting->isList)
            continue;
        std::string file = setting->value;
        // Only a leading SRCROOT prefix is removed, because sourceRoot is put in front of the path
        // later.
        for (const std::string_view root : {"$(SRCROOT)/", "${SRCROOT}/", "$SRCROOT/"}) {
            if (file.starts_with(root))
                file.erase(0, root.size());
        }
        // Every occurrence is replaced by this configuration's name.
        for (const std::string_view name : {"$(CONFIGURATION)", "${CONFIGURATION}"}) {
            for (size_t at = file.find(name); at != std::string::npos; at = file.find(name, at))
                file.replace(at, name.size(), c->name);
        }
        while (file.starts_with("./"))
            file.erase(0, 2);
        // Paths that still hold a reference, absolute paths and paths that climb out with .. are
        // skipped rather than guessed.
        if (file.empty() || file.find('$') != std::string::npos || file.starts_with("/") ||
            file.find("..") != std::string::npos)
            continue;
        // Example: "$(SRCROOT)/Runner/Info-$(CONFIGURATION).plist" under Release with sourceRoot
        // "ios" becomes "Runner/Info-Release.plist", then "ios/Runner/Info-Release.plist". A later
        // configuration that yields the same path adds nothing.
        file = std::string(sourceRoot) + "/" + file;
        if (std::find(files.begin(), files.end(), file) == files.end())
            files.push_back(std::move(file));
    }
    return files;
}

// Throws lockstep::Error when the text does not parse or the root has no objects dictionary. The
// Document lives only for this call, and the settings' byte ranges refer to `text`.
ProjectStructure readProjectStructure(std::string_view text, std::string_view path)
{
    const Document document(text, path);
    const Value& root = document.root();
    const Value* objectsValue = document.get(root, "objects");
    if (root.kind != Value::Kind::dictionary || !objectsValue || objectsValue->kind != Value::Kind::dictionary)
        throw Error(std::string(path) + ": not a project file (no objects)");
    const Objects objects(document, *objectsValue);
    ProjectStructure structure;
    FilePaths files(document, objects);
    // The project object is named by the root's rootObject key. Without it the project
    // configurations stay empty and the targets come from the scan below.
    const Value* project = objects.get(document.textOf(root, "rootObject"));
    std::vector<std::string> targetIds;
    if (project && project->kind == Value::Kind::dictionary) {
        structure.projectConfigurations =
            configurationsOf(document, objects, document.textOf(*project, "buildConfigurationList"), files);
        if (const Value* targets = document.get(*project, "targets"); targets && targets->kind == Value::Kind::list) {
            for (const Entry& item : document.items(*targets))
                targetIds.push_back(document.text(document.at(item.value)));
        }
    }
    if (targetIds.empty()) {
        // A project object that lists no targets: every native target, in file order.
        for (const Entry& entry : objects.all()) {
            const Value& object = document.at(entry.value);
            if (const Value* isa = document.get(object, "isa"); isa && document.textIs(*isa, "PBXNativeTarget"))
                targetIds.emplace_back(entry.key);
        }
    }
    for (const std::string& id : targetIds) {
        const Value* object = objects.get(id);
        // Ids from the project's list are checked as well: only PBXNativeTarget objects become
        // targets.
        if (!object || object->kind != Value::Kind::dictionary || document.textOf(*object, "isa") != "PBXNativeTarget")
            continue;
        Target target{id, document.textOf(*object, "name"), document.textOf(*object, "productType"), {}};
        target.configurations =
            configurationsOf(document, objects, document.textOf(*object, "buildConfigurationList"), files);
        structure.targets.push_back(std::move(target));
    }
    if (structure.targets.empty()) {
        // No target to go by: every object with build settings, in file order.
        for (const Entry& entry : objects.all()) {
            const Value& object = document.at(entry.value);
            if (object.kind == Value::Kind::dictionary && document.get(object, "buildSettings"))
                structure.looseConfigurations.push_back(configurationOf(document, std::string(entry.key), object));
        }
    }
    return structure;
}

}  // namespace lockstep::xcode

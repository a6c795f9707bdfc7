#include "fs/access/xcode_project_structure.h"

#include "error.h"

#include <algorithm>

namespace lockstep::xcode {

namespace {

// A value of the property list: text, a list or a dictionary, with its byte range.
struct Node {
    enum class Kind { text, list, dictionary } kind = Kind::text;
    std::string text;  // decoded
    size_t begin = 0;
    size_t end = 0;
    std::vector<Node> items;         // a list's items, a dictionary's values
    std::vector<std::string> keys;   // a dictionary's keys, one per value

    const Node* get(std::string_view key) const
    {
        for (size_t i = 0; i < keys.size(); ++i) {
            if (keys[i] == key)
                return &items[i];
        }
        return nullptr;
    }
    std::string textOf(std::string_view key) const
    {
        const Node* node = get(key);
        return node && node->kind == Kind::text ? node->text : std::string();
    }
};

// Nesting deeper than any project file has is refused rather than followed.
constexpr int maximumDepth = 64;

class Parser {
public:
    Parser(std::string_view text, std::string_view path)
        : _text(text)
        , _path(path)
    {
    }

    Node document()
    {
        skipBlanks();
        Node root = value(0);
        skipBlanks();
        if (_at != _text.size())
            fail("text after the end");
        return root;
    }

private:
    [[noreturn]] void fail(const std::string& what) const
    {
        const size_t line = 1 + static_cast<size_t>(std::count(_text.begin(), _text.begin() + static_cast<long>(std::min(_at, _text.size())), '\n'));
        throw Error(std::string(_path) + ": not a project file (" + what + " at line " + std::to_string(line) + ")");
    }

    void skipBlanks()
    {
        while (_at < _text.size()) {
            const char c = _text[_at];
            if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
                ++_at;
            } else if (_text.compare(_at, 2, "/*") == 0) {
                const size_t end = _text.find("*/", _at + 2);
                if (end == std::string_view::npos)
                    fail("a comment that does not end");
                _at = end + 2;
            } else if (_text.compare(_at, 2, "//") == 0) {
                const size_t end = _text.find('\n', _at);
                _at = end == std::string_view::npos ? _text.size() : end + 1;
            } else {
                return;
            }
        }
    }

    void expect(char c)
    {
        skipBlanks();
        if (_at >= _text.size() || _text[_at] != c)
            fail(std::string("'") + c + "' missing");
        ++_at;
    }

    static bool isBare(char c)
    {
        return !(c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '{' || c == '}' || c == '(' || c == ')' ||
                 c == ';' || c == ',' || c == '=' || c == '"');
    }

    Node text()
    {
        Node node;
        node.begin = _at;
        if (_text[_at] == '"') {
            ++_at;
            while (_at < _text.size() && _text[_at] != '"') {
                char c = _text[_at++];
                if (c == '\\' && _at < _text.size()) {
                    c = _text[_at++];
                    if (c == 'n')
                        c = '\n';
                    else if (c == 't')
                        c = '\t';
                }
                node.text.push_back(c);
            }
            if (_at >= _text.size())
                fail("a string that does not end");
            ++_at;
        } else {
            while (_at < _text.size() && isBare(_text[_at]) && _text.compare(_at, 2, "/*") != 0)
                ++_at;
            if (_at == node.begin)
                fail("a value missing");
            node.text = std::string(_text.substr(node.begin, _at - node.begin));
        }
        node.end = _at;
        return node;
    }

    Node value(int depth)
    {
        if (depth > maximumDepth)
            fail("nesting too deep");
        skipBlanks();
        if (_at >= _text.size())
            fail("a value missing");
        const size_t begin = _at;
        if (_text[_at] == '{') {
            ++_at;
            Node node;
            node.kind = Node::Kind::dictionary;
            for (;;) {
                skipBlanks();
                if (_at < _text.size() && _text[_at] == '}')
                    break;
                if (_at >= _text.size())
                    fail("'}' missing");
                node.keys.push_back(text().text);
                expect('=');
                node.items.push_back(value(depth + 1));
                expect(';');
            }
            ++_at;
            node.begin = begin;
            node.end = _at;
            return node;
        }
        if (_text[_at] == '(') {
            ++_at;
            Node node;
            node.kind = Node::Kind::list;
            for (;;) {
                skipBlanks();
                if (_at < _text.size() && _text[_at] == ')')
                    break;
                node.items.push_back(value(depth + 1));
                skipBlanks();
                if (_at < _text.size() && _text[_at] == ',')
                    ++_at;
                else if (_at >= _text.size() || _text[_at] != ')')
                    fail("')' missing");
            }
            ++_at;
            node.begin = begin;
            node.end = _at;
            return node;
        }
        return text();
    }

    std::string_view _text;
    std::string_view _path;
    size_t _at = 0;
};

BuildConfiguration configurationOf(const std::string& id, const Node& object)
{
    BuildConfiguration configuration;
    configuration.id = id;
    configuration.name = object.textOf("name");
    const Node* settings = object.get("buildSettings");
    if (!settings || settings->kind != Node::Kind::dictionary)
        return configuration;
    for (size_t i = 0; i < settings->keys.size(); ++i) {
        const Node& v = settings->items[i];
        BuildSetting setting{settings->keys[i], v.text, v.begin, v.end, v.kind == Node::Kind::list};
        if (setting.isList) {
            for (const Node& item : v.items)
                setting.value += (setting.value.empty() ? "" : " ") + item.text;
        }
        configuration.settings.push_back(std::move(setting));
    }
    return configuration;
}

// The configurations a configuration list names, in its order.
std::vector<BuildConfiguration> configurationsOf(const Node& objects, const std::string& listId)
{
    std::vector<BuildConfiguration> configurations;
    const Node* list = objects.get(listId);
    const Node* ids = list ? list->get("buildConfigurations") : nullptr;
    if (!ids || ids->kind != Node::Kind::list)
        return configurations;
    for (const Node& id : ids->items) {
        if (const Node* object = objects.get(id.text); object && object->kind == Node::Kind::dictionary)
            configurations.push_back(configurationOf(id.text, *object));
    }
    return configurations;
}

}  // namespace

const BuildSetting* BuildConfiguration::setting(std::string_view key) const
{
    for (const BuildSetting& s : settings) {
        if (s.key == key)
            return &s;
    }
    return nullptr;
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
    std::vector<std::string> files;
    const Target* app = structure.appTarget();
    if (!app)
        return files;
    // Release, else the first release of a flavour (Release-production), first.
    const BuildConfiguration* release = app->configuration("Release");
    for (const BuildConfiguration& c : app->configurations) {
        if (!release && c.name.starts_with("Release"))
            release = &c;
    }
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
        for (const std::string_view root : {"$(SRCROOT)/", "${SRCROOT}/", "$SRCROOT/"}) {
            if (file.starts_with(root))
                file.erase(0, root.size());
        }
        for (const std::string_view name : {"$(CONFIGURATION)", "${CONFIGURATION}"}) {
            for (size_t at = file.find(name); at != std::string::npos; at = file.find(name, at))
                file.replace(at, name.size(), c->name);
        }
        while (file.starts_with("./"))
            file.erase(0, 2);
        if (file.empty() || file.find('$') != std::string::npos || file.starts_with("/") ||
            file.find("..") != std::string::npos)
            continue;
        file = std::string(sourceRoot) + "/" + file;
        if (std::find(files.begin(), files.end(), file) == files.end())
            files.push_back(std::move(file));
    }
    return files;
}

ProjectStructure readProjectStructure(std::string_view text, std::string_view path)
{
    const Node root = Parser(text, path).document();
    const Node* objects = root.get("objects");
    if (root.kind != Node::Kind::dictionary || !objects || objects->kind != Node::Kind::dictionary)
        throw Error(std::string(path) + ": not a project file (no objects)");
    ProjectStructure structure;
    const std::string rootId = root.textOf("rootObject");
    const Node* project = objects->get(rootId);
    std::vector<std::string> targetIds;
    if (project && project->kind == Node::Kind::dictionary) {
        if (const Node* targets = project->get("targets"); targets && targets->kind == Node::Kind::list) {
            for (const Node& id : targets->items)
                targetIds.push_back(id.text);
        }
    }
    if (targetIds.empty()) {
        // A project object that lists no targets: every native target, in file order.
        for (size_t i = 0; i < objects->keys.size(); ++i) {
            if (objects->items[i].textOf("isa") == "PBXNativeTarget")
                targetIds.push_back(objects->keys[i]);
        }
    }
    for (const std::string& id : targetIds) {
        const Node* object = objects->get(id);
        if (!object || object->kind != Node::Kind::dictionary || object->textOf("isa") != "PBXNativeTarget")
            continue;
        Target target{id, object->textOf("name"), object->textOf("productType"), {}};
        target.configurations = configurationsOf(*objects, object->textOf("buildConfigurationList"));
        structure.targets.push_back(std::move(target));
    }
    return structure;
}

}  // namespace lockstep::xcode

/*
 * Reads an icon bundle's JSON description into the byte offsets of its image-layer names, its
 * top-level fill and its root object, and edits the text by splicing at those offsets.
 * readIconBundleJson is the one parser: iconBundleImage reads its result, and withLayerImageName
 * and withSolidFill need a result read from the very text they are given, since any other edit
 * shifts the offsets. withSolidFill copies the root's member spacing so that the added or replaced
 * fill matches the rest of the file.
 */
#include "fs/access/icon_bundle.h"

#include "error.h"
#include "fs/access/icon_set_contents.h"
#include "fs/access/json_scan.h"
#include "fs/access/text_file.h"

#include <cctype>
#include <cstdio>

namespace lockstep {

IconBundleJson readIconBundleJson(std::string_view json)
{
    const std::optional<JsonValue> root = parseJson(json);
    if (!root)
        throw Error("is not JSON");
    if (root->kind != JsonValue::Kind::object)
        throw Error("is not a JSON object");
    const JsonValue* groups = root->member("groups");
    if (!groups || groups->kind != JsonValue::Kind::array)
        throw Error("has no \"groups\" array");
    IconBundleJson bundle;
    bundle.rootBegin = root->begin;
    bundle.rootEnd = root->end;
    // Every group must be an object with a "layers" array, or the whole text is rejected; a layer
    // that is not an object or has no string "image-name" is skipped, not an error.
    for (const JsonValue& group : groups->items) {
        const JsonValue* layers = group.kind == JsonValue::Kind::object ? group.member("layers") : nullptr;
        if (!layers || layers->kind != JsonValue::Kind::array)
            throw Error("has a group without a \"layers\" array");
        for (const JsonValue& layer : layers->items) {
            const JsonValue* name = layer.kind == JsonValue::Kind::object ? layer.member("image-name") : nullptr;
            if (name && name->kind == JsonValue::Kind::string)
                bundle.imageLayers.push_back({name->text, name->begin, name->end});
        }
    }
    // The fill is recorded whatever its kind, and its whole value span is what withSolidFill later
    // replaces.
    if (const JsonValue* fill = root->member("fill")) {
        bundle.hasFill = true;
        bundle.fillBegin = fill->begin;
        bundle.fillEnd = fill->end;
    }
    return bundle;
}

std::optional<std::string> iconBundleImage(const std::string& projectDir, const std::string& folder)
{
    // Every failure, whether an unreadable file or a thrown parse Error, ends in the catch below
    // as none.
    try {
        const IconBundleJson bundle = readIconBundleJson(readTextFile(projectDir, folder + "/icon.json"));
        // Zero or several image layers name no single image, so there is none to report.
        if (bundle.imageLayers.size() != 1)
            return std::nullopt;
        const std::string& name = bundle.imageLayers.front().imageName;
        // The extension is lowercased so that "Logo.SVG" is rejected just as "logo.svg" is.
        std::string extension = std::filesystem::path(name).extension().string();
        for (char& c : extension)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        const std::string path = folder + "/Assets/" + name;
        std::error_code ec;
        // The name must be a direct child of Assets, not exactly "..", and a regular file; an
        // is_regular_file error sets ec and also gives false, hence none.
        if (name.find('/') != std::string::npos || name == ".." || extension == ".svg" ||
            !std::filesystem::is_regular_file(std::filesystem::path(projectDir) / path, ec))
            return std::nullopt;
        return path;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

std::string withLayerImageName(std::string_view json, const IconBundleLayer& layer, std::string_view name)
{
    std::string out(json);
    // The span is the whole string literal, quotes included, so jsonLiteral supplies the new
    // quotes: "a.png" becomes "b.png".
    out.replace(layer.nameBegin, layer.nameEnd - layer.nameBegin, jsonLiteral(name));
    return out;
}

std::string withSolidFill(std::string_view json, const IconBundleJson& bundle, uint32_t argb)
{
    char colour[64];
    // Alpha is the top byte but is written last: 0xFF336699 gives
    // "srgb:0.20000,0.40000,0.60000,1.00000".
    std::snprintf(colour, sizeof colour, "srgb:%.5f,%.5f,%.5f,%.5f", ((argb >> 16) & 0xff) / 255.0,
                  ((argb >> 8) & 0xff) / 255.0, (argb & 0xff) / 255.0, ((argb >> 24) & 0xff) / 255.0);
    const MemberLayout root = layoutOf(json, bundle.rootBegin, bundle.rootEnd);
    // CRLF is used only when the root's separator ends with "\r\n".
    const std::string newline = root.between.ends_with("\r\n") ? "\r\n" : "\n";
    // The fill object, its member two spaces deeper than the fill, as the bundle's own are.
    const auto fillObject = [&](const std::string& indent) {
        const std::string member = jsonLiteral("solid") + root.colon + jsonLiteral(colour);
        if (!root.multiline)
            return "{" + member + "}";
        // Multiline: the member sits on its own line two spaces deeper than `indent`, and the
        // closing brace returns to `indent`.
        return "{" + newline + indent + "  " + member + newline + indent + "}";
    };
    std::string out(json);
    if (bundle.hasFill) {
        // An existing fill keeps its position; only its value is replaced, indented from the
        // fill's own line.
        out.replace(bundle.fillBegin, bundle.fillEnd - bundle.fillBegin, fillObject(indentOf(json, bundle.fillBegin)));
        return out;
    }
    const std::string_view object = json.substr(bundle.rootBegin, bundle.rootEnd - bundle.rootBegin);
    const size_t firstQuote = object.find('"');
    const std::string member = jsonLiteral("fill") + root.colon + fillObject(root.memberIndent);
    // No quote inside the root means an object with no members, so the whole object is replaced by
    // one holding only the fill.
    if (firstQuote == std::string_view::npos) {
        out.replace(bundle.rootBegin, object.size(), "{" + member + "}");
        return out;
    }
    // Inserted before the first member's quote, followed by the layout's separator and, when
    // multiline, the member indent, so the old first member keeps its place on the next line.
    out.insert(bundle.rootBegin + firstQuote, member + root.between + (root.multiline ? root.memberIndent : ""));
    return out;
}

}  // namespace lockstep

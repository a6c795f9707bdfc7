/*
 * Plans the web and Windows icons of a project by reading its web manifest, index.html and Windows
 * resource script, and hands each file to write to an IconPlanSink as a PNG job or a list of .ico
 * edges, with a message for each icon that is skipped. Reading is forgiving: a file that is
 * missing or cannot be read counts as empty. Small scanners pick the icon entries out of the
 * manifest, the page and Runner.rc by regex. The .ico helpers read the edges from an existing
 * icon's directory and write a new file whose frames are whole PNGs.
 */
#include "fs/icons/desktop_icon_plan.h"

#include "error.h"
#include "fs/access/ecma_regex.h"
#include "fs/access/text_file.h"
#include "fs/icons/image_ops.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <set>

namespace lockstep {

namespace {

constexpr std::string_view webFolder = "web";
constexpr std::string_view runnerRc = "windows/runner/Runner.rc";
constexpr std::array<std::string_view, 4> standardWebIcons = {
    "icons/Icon-192.png", "icons/Icon-512.png", "icons/Icon-maskable-192.png", "icons/Icon-maskable-512.png"};

// Any lockstep::Error gives nothing, so a missing file, an unreadable one and one over
// settingsFileSizeLimit are all treated the same.
std::optional<std::string> readOptional(const std::filesystem::path& dir, std::string_view path)
{
    try {
        return readFile(dir, path, {.maxSize = settingsFileSizeLimit});
    } catch (const Error&) {
        return std::nullopt;
    }
}

bool exists(const std::filesystem::path& dir, std::string_view path)
{
    // Errors are kept in `ec` rather than thrown, so a path whose status cannot be read counts as
    // absent.
    std::error_code ec;
    return std::filesystem::is_regular_file(dir / path, ec);
}

// The edge of an existing square image, when it can be read: one inside the
// project, of a size an icon can have.
std::optional<int> existingEdge(const std::filesystem::path& dir, const std::string& path)
{
    // Only the width is returned. Any failure to read or decode, including a file over
    // Image::fileSizeLimit, gives nothing, and callers then use a default edge.
    try {
        const Image image = Image::decode(readFile(dir, path, {.maxSize = Image::fileSizeLimit}), path);
        return image.width();
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

std::optional<std::string> firstGroup(const EcmaRegex& pattern, std::string_view text)
{
    if (const std::optional<EcmaRegex::Match> match = pattern.search(text))
        return std::string(match->group(text, 1));
    return std::nullopt;
}

uint32_t backgroundColor(std::string_view manifest)
{
    // Only the six-digit form "#RRGGBB" is read. For example "#336699" gives 0xFF336699, the
    // colour with full alpha in the top byte. Any other form, or no such key, gives opaque white.
    static const EcmaRegex pattern(R"re("background_color"\s*:\s*"#([0-9A-Fa-f]{6})")re");
    if (const std::optional<std::string> hex = firstGroup(pattern, manifest))
        return 0xFF000000u | static_cast<uint32_t>(std::stoul(*hex, nullptr, 16));
    return 0xFFFFFFFFu;
}

}  // namespace

std::optional<std::string> webIconPath(std::string_view src)
{
    // For example "./icons/a.png" becomes "web/icons/a.png". An absolute path, anything with a
    // colon (a scheme such as https:), "..", or a backslash gives nothing.
    std::string path(src);
    if (path.starts_with("./"))
        path.erase(0, 2);
    if (path.empty() || path.starts_with('/') || path.find(':') != std::string::npos ||
        path.find("..") != std::string::npos || path.find('\\') != std::string::npos)
        return std::nullopt;
    return std::string(webFolder) + "/" + path;
}

std::vector<WebManifestIcon> webManifestIcons(std::string_view manifest)
{
    static const EcmaRegex icons(R"re("icons"\s*:\s*\[)re");
    static const EcmaRegex src(R"re("src"\s*:\s*"([^"]*)")re");
    static const EcmaRegex sizes(R"re("sizes"\s*:\s*"(\d+)x\d+)re");
    static const EcmaRegex purpose(R"re("purpose"\s*:\s*"([^"]*)")re");
    std::vector<WebManifestIcon> found;
    const std::optional<EcmaRegex::Match> start = icons.search(manifest);
    if (!start)
        return found;
    // Scanning starts just after "icons": [. Each object runs from a '{' to the next '}', and the
    // loop stops at a ']' found before the next '{'.
    size_t at = start->end();
    while (at < manifest.size()) {
        const size_t open = manifest.find_first_of("{]", at);
        if (open == std::string_view::npos || manifest[open] == ']')
            break;
        const size_t close = manifest.find('}', open);
        if (close == std::string_view::npos)
            break;
        const std::string_view object = manifest.substr(open, close - open + 1);
        WebManifestIcon icon;
        icon.src = firstGroup(src, object).value_or("");
        // For "sizes": "192x192 512x512" the regex matches the first pair, giving 192. A missing
        // size gives "0".
        const std::string edge = firstGroup(sizes, object).value_or("0");
        // More than five digits gives 0 instead of calling std::stoi, which keeps the value from
        // overflowing int. The caller later rejects anything above 4096.
        icon.pixels = edge.size() <= 5 ? std::stoi(edge) : 0;
        icon.maskable = firstGroup(purpose, object).value_or("").find("maskable") != std::string::npos;
        found.push_back(std::move(icon));
        at = close + 1;
    }
    return found;
}

void planWebIcons(const std::filesystem::path& projectDir, const std::shared_ptr<const Image>& main,
                  const IconPlanSink& sink)
{
    const std::string manifest = readOptional(projectDir, "web/manifest.json").value_or("");
    const std::string page = readOptional(projectDir, "web/index.html").value_or("");
    const uint32_t background = backgroundColor(manifest);
    // Each captured job holds its own copy of the shared pointer to the main image.
    const auto plain = [main](int pixels) { return PngJob{.source = main, .size = pixels}; };

    for (const WebManifestIcon& icon : webManifestIcons(manifest)) {
        const std::optional<std::string> path = webIconPath(icon.src);
        if (!path) {
            sink.message("web: the icon \"" + icon.src +
                         "\" that manifest.json lists is outside the web folder and is not written");
            continue;
        }
        // Strips the "web/" prefix and checks whether what is left is one of the four standard
        // icon names. Those names are written even when the file does not exist yet.
        const bool standard = std::find(standardWebIcons.begin(), standardWebIcons.end(),
                                        path->substr(webFolder.size() + 1)) != standardWebIcons.end();
        if (!exists(projectDir, *path) && !standard)
            continue;  // a listed file that is not there, under a name of its own: not ours to invent
        if (icon.pixels <= 0 || icon.pixels > 4096) {
            sink.message("web: the icon " + *path + " has no usable size in manifest.json and is not written");
            continue;
        }
        if (icon.maskable) {
            // Launchers cut maskable icons to shapes of their own; the image
            // stays inside the circle that every shape keeps.
            const int pixels = icon.pixels;
            sink.addImage(*path, {.make = [main, pixels, background] {
                // The inner square's diagonal equals 80 % of the edge. For 512: 512 × 0.8 / √2 ≈
                // 289.6, which rounds to 290. The max keeps a tiny icon from getting an empty
                // inner image.
                const int inner = std::max(1, static_cast<int>(std::lround(pixels * 0.8 / std::sqrt(2.0))));
                return composedOver(solidImage(pixels, pixels, background), centredOnCanvas(*main, pixels, inner));
            }});
        } else {
            sink.addImage(*path, plain(icon.pixels));
        }
    }

    const std::string favicon = "web/favicon.png";
    // The favicon is planned if the file exists or the page mentions it. Its edge is kept from the
    // existing file when that file can be decoded, and is 16 otherwise.
    if (exists(projectDir, favicon) || page.find("favicon.png") != std::string::npos) {
        const int pixels = existingEdge(projectDir, favicon).value_or(16);
        sink.addImage(favicon, plain(pixels));
    }

    // This matches only a link whose rel attribute comes first and is exactly "apple-touch-icon",
    // and whose href is quoted in double quotes.
    static const EcmaRegex touchIcon(R"re(<link\s+rel="apple-touch-icon"[^>]*\shref="([^"]+)")re");
    if (const std::optional<std::string> href = firstGroup(touchIcon, page)) {
        if (const std::optional<std::string> path = webIconPath(*href)) {
            // Without a decodable existing file, the edge defaults to 180.
            const int pixels = existingEdge(projectDir, *path).value_or(180);
            // Opaque, as home screens show it.
            sink.addImage(*path, {.source = main, .size = pixels, .flatten = true});
        }
    }
}

std::vector<int> icoSizes(std::string_view bytes)
{
    const auto u16 = [&](size_t at) {
        return static_cast<int>(static_cast<uint8_t>(bytes[at])) | static_cast<int>(static_cast<uint8_t>(bytes[at + 1]))
                                                                       << 8;
    };
    // Reads the icon directory header: a reserved 0, type 1 (icon) and the image count, all
    // little-endian.
    if (bytes.size() < 6 || u16(0) != 0 || u16(2) != 1)
        return {};
    const int count = u16(4);
    // Every one of the `count` directory entries must fit before any of them is read, so short
    // bytes give an empty result.
    if (bytes.size() < 6 + static_cast<size_t>(count) * 16)
        return {};
    std::vector<int> sizes;
    for (int i = 0; i < count; ++i) {
        // The width is the first byte of each 16-byte entry, and 0 stands for 256.
        const int width = static_cast<uint8_t>(bytes[6 + i * 16]);
        sizes.push_back(width == 0 ? 256 : width);
    }
    return sizes;
}

std::string encodeIco(const std::vector<std::pair<int, std::string>>& pngFrames)
{
    std::string out;
    const auto put16 = [&](uint32_t v) {
        out.push_back(static_cast<char>(v & 0xFF));
        out.push_back(static_cast<char>((v >> 8) & 0xFF));
    };
    const auto put32 = [&](uint32_t v) {
        put16(v & 0xFFFF);
        put16(v >> 16);
    };
    put16(0);
    put16(1);
    put16(static_cast<uint32_t>(pngFrames.size()));
    // Image data starts after the 6-byte header and one 16-byte entry per frame. With two frames
    // the first PNG begins at byte 38.
    uint32_t offset = static_cast<uint32_t>(6 + 16 * pngFrames.size());
    for (const auto& [edge, png] : pngFrames) {
        // Width and height take one byte each, so an edge of 256 or more is written as 0.
        out.push_back(static_cast<char>(edge >= 256 ? 0 : edge));
        out.push_back(static_cast<char>(edge >= 256 ? 0 : edge));
        out.push_back(0);  // no palette
        out.push_back(0);
        put16(1);   // colour planes
        put16(32);  // bits per pixel
        put32(static_cast<uint32_t>(png.size()));
        put32(offset);
        offset += static_cast<uint32_t>(png.size());
    }
    for (const auto& frame : pngFrames)
        out += frame.second;
    return out;
}

std::optional<std::string> windowsIconNamed(std::string_view runnerRc)
{
    static const EcmaRegex iconLine(R"re(\bICON\s+"([^"]+\.ico)")re");
    return firstGroup(iconLine, runnerRc);
}

std::optional<std::string> windowsIconPath(std::string_view named)
{
    // The resource script's string: \\ for each separator.
    std::string relative;
    // A pair of backslashes becomes one '/', and so does a lone backslash. For example
    // "resources\\\\app_icon.ico" as it appears in the script gives "resources/app_icon.ico".
    for (size_t i = 0; i < named.size(); ++i) {
        if (named[i] == '\\') {
            relative.push_back('/');
            if (i + 1 < named.size() && named[i + 1] == '\\')
                ++i;
        } else {
            relative.push_back(named[i]);
        }
    }
    if (relative.starts_with('/') || relative.find("..") != std::string::npos ||
        relative.find(':') != std::string::npos)
        return std::nullopt;
    return "windows/runner/" + relative;
}

void planWindowsIcon(const std::filesystem::path& projectDir, const IconPlanSink& sink)
{
    const std::optional<std::string> script = readOptional(projectDir, runnerRc);
    const std::optional<std::string> named = script ? windowsIconNamed(*script) : std::nullopt;
    if (!named) {
        sink.message("windows: " + std::string(runnerRc) + " names no .ico file; the Windows icon is not written");
        return;
    }
    const std::optional<std::string> path = windowsIconPath(*named);
    if (!path) {
        sink.message("windows: the icon " + *named + " that Runner.rc names is outside the project and is not written");
        return;
    }
    // std::set keeps the edges sorted and drops duplicates, so sizes from the old file are merged
    // with the four required ones.
    std::set<int> sizes = {16, 32, 48, 256};
    // An old icon that cannot be read, or is not an .ico, adds no sizes.
    if (const std::optional<std::string> old = readOptional(projectDir, *path)) {
        for (const int edge : icoSizes(*old))
            sizes.insert(edge);
    }
    sink.addIco(*path, std::vector<int>(sizes.begin(), sizes.end()));
}

}  // namespace lockstep

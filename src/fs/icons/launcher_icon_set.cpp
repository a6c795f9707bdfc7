#include "fs/icons/launcher_icon_set.h"

#include "error.h"
#include "fs/access/ecma_regex.h"
#include "fs/access/text_file.h"
#include "fs/icons/image.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <exception>
#include <functional>
#include <future>
#include <memory>
#include <system_error>
#include <thread>

namespace lockstep {

namespace {

constexpr std::string_view androidResFolder = "android/app/src/main/res/";
constexpr std::string_view androidManifestPath = "android/app/src/main/AndroidManifest.xml";
constexpr std::string_view iosIconSetFolder = "ios/Runner/Assets.xcassets/AppIcon.appiconset/";
constexpr std::string_view xcodeProjectPath = "ios/Runner.xcodeproj/project.pbxproj";

struct AndroidIcon {
    std::string_view folder;
    int size;
};

constexpr std::array<AndroidIcon, 5> androidIcons{{
    {"mipmap-mdpi", 48},
    {"mipmap-hdpi", 72},
    {"mipmap-xhdpi", 96},
    {"mipmap-xxhdpi", 144},
    {"mipmap-xxxhdpi", 192},
}};

struct IosIcon {
    std::string_view suffix;
    int size;
};

constexpr std::array<IosIcon, 21> iosIcons{{
    {"-20x20@1x", 20},     {"-20x20@2x", 40},     {"-20x20@3x", 60},         {"-29x29@1x", 29},
    {"-29x29@2x", 58},     {"-29x29@3x", 87},     {"-40x40@1x", 40},         {"-40x40@2x", 80},
    {"-40x40@3x", 120},    {"-50x50@1x", 50},     {"-50x50@2x", 100},        {"-57x57@1x", 57},
    {"-57x57@2x", 114},    {"-60x60@2x", 120},    {"-60x60@3x", 180},        {"-72x72@1x", 72},
    {"-72x72@2x", 144},    {"-76x76@1x", 76},     {"-76x76@2x", 152},        {"-83.5x83.5@2x", 167},
    {"-1024x1024@1x", 1024},
}};

struct CatalogueRow {
    std::string_view size;
    std::string_view idiom;
    std::array<std::string_view, 3> scales;  // empty ones unused
};

constexpr std::array<CatalogueRow, 13> catalogue{{
    {"20x20", "iphone", {"2x", "3x"}},
    {"29x29", "iphone", {"1x", "2x", "3x"}},
    {"40x40", "iphone", {"2x", "3x"}},
    {"57x57", "iphone", {"1x", "2x"}},
    {"60x60", "iphone", {"2x", "3x"}},
    {"20x20", "ipad", {"1x", "2x"}},
    {"29x29", "ipad", {"1x", "2x"}},
    {"40x40", "ipad", {"1x", "2x"}},
    {"50x50", "ipad", {"1x", "2x"}},
    {"72x72", "ipad", {"1x", "2x"}},
    {"76x76", "ipad", {"1x", "2x"}},
    {"83.5x83.5", "ipad", {"2x"}},
    {"1024x1024", "ios-marketing", {"1x"}},
}};

constexpr Image::Rgb white{255, 255, 255};

std::string androidIconPath(const AndroidIcon& icon)
{
    std::string path(androidResFolder);
    path.append(icon.folder).append("/ic_launcher.png");
    return path;
}

std::string iosIconPath(const IosIcon& icon)
{
    std::string path(iosIconSetFolder);
    path.append("Icon-App").append(icon.suffix).append(".png");
    return path;
}

std::string contentsJsonPath()
{
    return std::string(iosIconSetFolder) + "Contents.json";
}

struct ImageWrite {
    std::string path;
    int size = 0;
};

// Runs `task` on a thread of its own, or here and now when no thread can be
// had; either way its outcome is in the future.
std::future<void> runOnItsOwnThread(const std::function<void()>& task)
{
    try {
        return std::async(std::launch::async, task);
    } catch (const std::system_error&) {
        std::promise<void> outcome;
        try {
            task();
            outcome.set_value();
        } catch (...) {
            outcome.set_exception(std::current_exception());
        }
        return outcome.get_future();
    }
}

// Waits for every future and then rethrows the first failure among them, in
// their order.
void waitForAll(std::vector<std::future<void>>& futures)
{
    std::exception_ptr first;
    for (std::future<void>& future : futures) {
        try {
            if (future.valid())
                future.get();
        } catch (...) {
            if (!first)
                first = std::current_exception();
        }
    }
    if (first)
        std::rethrow_exception(first);
}

// One step's writes. `alongside` (the step's project file edit) runs on a
// thread of its own from the start. Each image is resized and encoded on one
// of the machine's cores, the largest first, and then written by a thread of
// its own, so that waiting for the disk holds up no encoding. Every write is
// tried, so what a failure leaves behind does not depend on timing; once all
// have ended, the first failure in `writes` order, then that of `alongside`,
// is rethrown.
void runStep(const std::filesystem::path& projectDir, const Image& source, const std::vector<ImageWrite>& writes,
             bool createParentFolders, const std::function<void()>& alongside)
{
    std::vector<std::future<void>> outcomes(writes.size() + 1);
    outcomes.back() = runOnItsOwnThread(alongside);

    std::vector<size_t> order(writes.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return writes[a].size > writes[b].size; });

    // Each worker fills the outcomes of the images it takes, and no other.
    std::atomic<size_t> next{0};
    auto work = [&] {
        for (;;) {
            const size_t taken = next.fetch_add(1);
            if (taken >= order.size())
                return;
            const size_t index = order[taken];
            const ImageWrite& write = writes[index];
            try {
                // A source of the target size is its own copy: encode it as it is.
                const bool sameSize = source.width() == write.size && source.height() == write.size;
                auto png = std::make_shared<const std::string>(
                    sameSize ? source.encodePng() : source.resized(write.size, write.size).encodePng());
                outcomes[index] = runOnItsOwnThread([&projectDir, &write, createParentFolders, png] {
                    writeFileAtomically(projectDir, write.path, *png, {.createParentFolders = createParentFolders});
                });
            } catch (...) {
                std::promise<void> failed;
                failed.set_exception(std::current_exception());
                outcomes[index] = failed.get_future();
            }
        }
    };

    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    const size_t helpers = std::max<size_t>(1, std::min<size_t>(cores, writes.size())) - 1;
    std::vector<std::thread> threads;
    threads.reserve(helpers);
    try {
        for (size_t i = 0; i < helpers; ++i)
            threads.emplace_back(work);
    } catch (const std::system_error&) {
        // No thread to be had: the calling thread does the rest alone.
    }
    work();
    for (std::thread& thread : threads)
        thread.join();
    waitForAll(outcomes);
}

void rewriteFile(const std::filesystem::path& projectDir, std::string_view relativePath,
                 std::string (*rewrite)(std::string_view))
{
    const std::string text = readTextFile(projectDir, relativePath);
    writeFileAtomically(projectDir, relativePath, rewrite(text));
}

// The five images, and the manifest edit alongside them.
void generateAndroidIcons(const std::filesystem::path& projectDir, const Image& source)
{
    std::vector<ImageWrite> writes;
    for (const AndroidIcon& icon : androidIcons)
        writes.push_back({androidIconPath(icon), icon.size});
    runStep(projectDir, source, writes, true,
            [&projectDir] { rewriteFile(projectDir, androidManifestPath, rewriteManifestLauncherIcon); });
    // An ic_launcher.webp beside the new ic_launcher.png would be the same
    // resource twice, which Android builds refuse: the new image replaces it.
    for (const AndroidIcon& icon : androidIcons) {
        std::string webp(androidResFolder);
        webp.append(icon.folder).append("/ic_launcher.webp");
        std::error_code ec;
        std::filesystem::remove(projectDir / webp, ec);
        if (ec)
            throw Error("cannot remove " + webp + ": " + ec.message());
    }
}

// The twenty-one images and the Xcode project edit alongside them; then, once
// all of them are written, Contents.json. (Written earlier, Contents.json
// would create a missing icon set folder under the images' feet.)
void generateIosIcons(const std::filesystem::path& projectDir, const Image& source)
{
    const Image opaque = source.withoutAlpha(white);
    std::vector<ImageWrite> writes;
    for (const IosIcon& icon : iosIcons)
        writes.push_back({iosIconPath(icon), icon.size});
    runStep(projectDir, opaque, writes, false,
            [&projectDir] { rewriteFile(projectDir, xcodeProjectPath, rewriteXcodeAppIconName); });
    writeFileAtomically(projectDir, contentsJsonPath(), appIconContentsJson(), {.createParentFolders = true});
}

}  // namespace

void generateLauncherIconSet(const std::filesystem::path& projectDir, const std::filesystem::path& sourceImagePath,
                             const std::set<SupportedPlatform>& platforms)
{
    std::error_code ec;
    std::filesystem::path root = std::filesystem::absolute(projectDir, ec);
    if (ec)
        root = projectDir;
    const bool android = platforms.contains(SupportedPlatform::android);
    const bool ios = platforms.contains(SupportedPlatform::ios);
    const std::string sourceName = sourceImagePath.string();

    std::string androidBytes;
    Image androidSource;
    if (android) {
        androidBytes = readFile({}, sourceName);
        androidSource = Image::decode(androidBytes, sourceName);
        generateAndroidIcons(root, androidSource);
    }

    if (ios) {
        // Each step reads the source itself; bytes that have not changed
        // since the android step decode to the same image, so that one is
        // taken again. When the android step came first, a source that
        // cannot be decoded any more ends the ios step quietly, having
        // written nothing; one that cannot be read fails as ever.
        const std::string bytes = readFile({}, sourceName);
        Image source;
        if (android && bytes == androidBytes) {
            source = std::move(androidSource);
        } else {
            try {
                source = Image::decode(bytes, sourceName);
            } catch (const Error&) {
                if (android)
                    return;
                throw;
            }
        }
        generateIosIcons(root, source);
    }
}

std::vector<std::string> launcherIconSetFiles(const std::set<SupportedPlatform>& platforms)
{
    std::vector<std::string> files;
    if (platforms.contains(SupportedPlatform::android)) {
        for (const AndroidIcon& icon : androidIcons)
            files.push_back(androidIconPath(icon));
        files.emplace_back(androidManifestPath);
    }
    if (platforms.contains(SupportedPlatform::ios)) {
        for (const IosIcon& icon : iosIcons)
            files.push_back(iosIconPath(icon));
        files.emplace_back(xcodeProjectPath);
        files.push_back(contentsJsonPath());
    }
    return files;
}

std::string rewriteManifestLauncherIcon(std::string_view manifest)
{
    // An attribute in double quotes whose value may hold backslash-escaped quotes.
    static const EcmaRegex iconAttributePattern(R"re(android:icon="[^"]*(\\"[^"]*)*")re");
    return rewriteLines(manifest, [](std::string_view line) -> std::optional<std::string> {
        if (line.find("android:icon") == std::string_view::npos)
            return std::nullopt;
        return iconAttributePattern.replaceAll(line, R"(android:icon="@mipmap/ic_launcher")");
    });
}

std::string rewriteXcodeAppIconName(std::string_view projectFile)
{
    static const EcmaRegex baseConfigurationPattern(R"re(.*/\* (.*).xcconfig \*/;)re");
    static const EcmaRegex appIconNamePattern(R"re(=(.*);)re");

    std::string out;
    out.reserve(projectFile.size() + 1);
    bool inSection = false;
    std::optional<std::string> configuration;
    auto handleLine = [&](std::string_view line) {
        if (line.find("/* Begin XCBuildConfiguration section */") != std::string_view::npos)
            inSection = true;
        if (line.find("/* End XCBuildConfiguration section */") != std::string_view::npos)
            inSection = false;
        if (inSection) {
            // The pattern cannot match a line without this text; most lines lack it.
            if (line.find("xcconfig */;") != std::string_view::npos) {
                if (std::optional<EcmaRegex::Match> match = baseConfigurationPattern.search(line))
                    configuration = std::string(match->group(line, 1));
            }
            if (configuration && line.find("ASSETCATALOG") != std::string_view::npos
                && line.find("APPICON_NAME") != std::string_view::npos) {
                out.append(appIconNamePattern.replaceAll(line, "= AppIcon;"));
                out.push_back('\n');
                return;
            }
        }
        out.append(line);
        out.push_back('\n');
    };

    // "\n", "\r\n" and a lone "\r" each end a line; text after the last line
    // end is a line of its own when it is not empty.
    size_t start = 0;
    while (start < projectFile.size()) {
        const size_t end = projectFile.find_first_of("\r\n", start);
        if (end == std::string_view::npos) {
            handleLine(projectFile.substr(start));
            break;
        }
        handleLine(projectFile.substr(start, end - start));
        start = end + 1;
        if (projectFile[end] == '\r' && start < projectFile.size() && projectFile[start] == '\n')
            ++start;
    }
    // Lines joined with "\n" and one "\n" at the end: no lines at all give "\n".
    if (out.empty())
        out.push_back('\n');
    return out;
}

std::string appIconContentsJson()
{
    std::string json = R"({"images":[)";
    bool first = true;
    for (const CatalogueRow& row : catalogue) {
        for (std::string_view scale : row.scales) {
            if (scale.empty())
                continue;
            if (!first)
                json.push_back(',');
            first = false;
            json.append(R"({"size":")").append(row.size);
            json.append(R"(","idiom":")").append(row.idiom);
            json.append(R"(","filename":"Icon-App-)").append(row.size).append("@").append(scale).append(".png");
            json.append(R"(","scale":")").append(scale).append(R"("})");
        }
    }
    json.append(R"(],"info":{"version":1,"author":"xcode"}})");
    return json;
}

}  // namespace lockstep

/*
 * Builds launcher icon sets by planning and then writing the plan, and produces the Contents.json
 * text for iOS and macOS icon catalogues. The iOS text comes from a fixed table of size, idiom and
 * scales, where each non-empty scale becomes one image entry. The macOS text pairs five point
 * sizes with 1x and 2x and names each file by its pixel size.
 */
#include "fs/icons/launcher_icon_set.h"

#include <array>
#include <string_view>

namespace lockstep {

namespace {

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

}  // namespace

LauncherIconOutcome generateLauncherIconSet(const std::filesystem::path& projectDir, const LauncherIconChoice& choice,
                                            const std::set<SupportedPlatform>& platforms)
{
    const LauncherIconPlan plan = planLauncherIconSet(projectDir, choice, platforms);
    std::error_code ec;
    // If the path cannot be made absolute, the plan is written against the path as given.
    std::filesystem::path root = std::filesystem::absolute(projectDir, ec);
    writeLauncherIconPlan(ec ? projectDir : root, plan);
    return outcomeOf(plan);
}

void generateLauncherIconSet(const std::filesystem::path& projectDir, const std::filesystem::path& sourceImagePath,
                             const std::set<SupportedPlatform>& platforms)
{
    generateLauncherIconSet(projectDir, LauncherIconChoice{.image = sourceImagePath}, platforms);
}

std::string appIconContentsJson()
{
    std::string json = R"({"images":[)";
    // Puts a comma before every entry but the first one emitted, so the array stays valid JSON.
    bool first = true;
    for (const CatalogueRow& row : catalogue) {
        for (std::string_view scale : row.scales) {
            // Skips the unused slots of rows that list fewer than three scales.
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

std::string macAppIconContentsJson()
{
    std::string json = R"({"images":[)";
    for (const int points : {16, 32, 128, 256, 512}) {
        for (const int scale : {1, 2}) {
            const std::string size = std::to_string(points) + "x" + std::to_string(points);
            // Only the first pair, 16 at 1x, goes without a leading comma.
            if (points != 16 || scale != 1)
                json.push_back(',');
            json.append(R"({"size":")").append(size);
            // The file is named by points times scale, so 16@2x and 32@1x both name
            // app_icon_32.png.
            json.append(R"(","idiom":"mac","filename":"app_icon_)").append(std::to_string(points * scale));
            json.append(R"(.png","scale":")").append(std::to_string(scale)).append(R"(x"})");
        }
    }
    json.append(R"(],"info":{"version":1,"author":"xcode"}})");
    return json;
}

}  // namespace lockstep

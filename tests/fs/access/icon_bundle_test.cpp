/*
 * Checks that a solid fill is added as the first member of an icon bundle JSON object, spaced and
 * indented like the members already there, and that the result reads back with a fill.
 */
#include "fs/access/icon_bundle.h"

#include <gtest/gtest.h>

using namespace lockstep;

TEST(IconBundleJson, AFillIsAddedFirstInTheLayoutOfTheOtherMembers)
{
    struct Case {
        const char* json;
        const char* after;
    } cases[] = {
        {"{\n  \"groups\" : [\n\n  ]\n}\n",
         "{\n  \"fill\" : {\n    \"solid\" : \"srgb:1.00000,0.00000,0.50196,1.00000\"\n  },\n  \"groups\" : [\n\n  "
         "]\n}\n"},
        {"{\"groups\":[]}", "{\"fill\":{\"solid\":\"srgb:1.00000,0.00000,0.50196,1.00000\"},\"groups\":[]}"},
    };
    for (const Case& c : cases) {
        // 0xFFFF0080 is read as alpha, red, green, blue: FF, FF, 00, 80 give 1, 0 and 128/255 =
        // 0.50196, with alpha 1 written last.
        const std::string after = withSolidFill(c.json, readIconBundleJson(c.json), 0xFFFF0080);
        EXPECT_EQ(after, c.after);
        EXPECT_TRUE(readIconBundleJson(after).hasFill);
    }
}

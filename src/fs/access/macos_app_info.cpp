#include "fs/access/macos_app_info.h"

#include "fs/access/name_rules.h"

namespace lockstep {

const FileDescription& MacosAppInfo::description()
{
    // A value runs to the end of its line; the blanks before a trailing
    // comment and the comment itself stay outside it.
    static const FileDescription appInfo{
        .path = filePath,
        .source = SettingSource::macos,
        .settings = {{.definition = {Setting::appName, "PRODUCT_NAME", &bundleNameRule},
                      .literal = "PRODUCT_NAME",
                      .pattern = linePattern(R"(^(\s*PRODUCT_NAME\s*=[ \t]*)(.+?)([ \t]*(?:\/\/.*)?\r?)$)"),
                      .escaping = Escaping::xcconfigValue},
                     {.definition = {Setting::applicationId, "PRODUCT_BUNDLE_IDENTIFIER", &appleBundleIdRule},
                      .literal = "PRODUCT_BUNDLE_IDENTIFIER",
                      .pattern =
                          linePattern(R"(^(\s*PRODUCT_BUNDLE_IDENTIFIER\s*=[ \t]*)(.+?)([ \t]*(?:\/\/.*)?\r?)$)"),
                      .escaping = Escaping::xcconfigValue}},
        .comments = CommentSyntax::pbxproj,
    };
    return appInfo;
}

}  // namespace lockstep

#include "fs/access/android_manifest.h"

#include "fs/access/value_rules.h"

namespace lockstep {

const FileDescription& AndroidManifest::description()
{
    // The app's label is rewritten wherever it is repeated; a line whose first
    // label is another (an intent filter's, a receiver's) keeps it.
    static const FileDescription manifest{
        .path = filePath,
        .source = SettingSource::android,
        .settings = {{.definition = {Setting::appName, "android:label", &requiredTextRule},
                      .literal = "android:label",
                      .pattern = linePattern(R"((android:label\s*=\s*")([^"]+)("))"),
                      .escaping = Escaping::xmlAttribute,
                      .rewrite = Rewrite::everyLineOfTheValue}},
        .comments = CommentSyntax::xml,
        .notFoundText = "android:label not found in xml",
    };
    return manifest;
}

AndroidManifest::AndroidManifest(Passkey, std::shared_ptr<const std::string> content)
    : LineSettingsFile(description(), std::move(content))
{}

std::shared_ptr<const AndroidManifest> AndroidManifest::fromXml(std::shared_ptr<const std::string> content)
{
    return std::make_shared<const AndroidManifest>(Passkey{}, std::move(content));
}

}  // namespace lockstep

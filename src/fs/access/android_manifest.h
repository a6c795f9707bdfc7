#pragma once

#include "fs/access/line_settings_file.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace lockstep {

// The Android app's manifest: the app's name, android:label, read from the
// first line that carries one. Immutable; held by shared_ptr<const>.
//
// The label is shown with XML character references decoded ("Tom & Jerry" for
// "Tom &amp; Jerry"); a new label is written with &, <, > and " escaped. A save
// rewrites the label on every line whose label is the label read; lines with a
// label of their own (an intent filter's, a receiver's) stay as they are.
class AndroidManifest final : public LineSettingsFile {
    struct Passkey {};

public:
    static constexpr std::string_view filePath = "android/app/src/main/AndroidManifest.xml";
    static const FileDescription& description();

    // Throws lockstep::NotFoundError "android:label not found in xml".
    static std::shared_ptr<const AndroidManifest> fromXml(std::shared_ptr<const std::string> content);
    // The very same record when label equals the shown one.
    std::shared_ptr<const AndroidManifest> edit(const std::string& label) const { return edited(*this, {label}); }

    // The record with its label read-only for `reason` (a label that refers
    // to a string no resource file lets Lockstep write).
    std::shared_ptr<const AndroidManifest> withReadOnlyLabel(std::string reason) const
    {
        return markedReadOnly(*this, 0, std::move(reason));
    }

    const std::string& loadedLabel() const { return value(0).loaded; }
    const std::optional<std::string>& newLabel() const { return value(0).pending; }
    const std::string& label() const { return value(0).shown(); }

    AndroidManifest(Passkey, std::shared_ptr<const std::string> content);
    AndroidManifest(const AndroidManifest&) = default;
};

}  // namespace lockstep

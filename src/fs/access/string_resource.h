#pragma once

#include "fs/access/line_settings_file.h"
#include "fs/access/owned_description.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace lockstep {

// One string of an Android resource file (res/values/strings.xml and the
// like): the body of <string name="NAME">, on the line of its start tag.
// Immutable; held by shared_ptr<const>.
//
// The value is shown as the app shows it: XML references and the resource
// compiler's escapes decoded (Tom's for Tom\'s). A new value is written with
// those escapes, so that it reads back as typed.
class StringResource final : private OwnedDescription, public LineSettingsFile {
    struct Passkey {};

public:
    // Throws lockstep::NotFoundError "<path>: string NAME not found".
    static std::shared_ptr<const StringResource> read(std::string path, std::string_view name,
                                                      std::shared_ptr<const std::string> content);
    // The file has a string element of that name on one line that the record can read.
    static bool defines(std::string_view content, std::string_view name);
    // The file names a string of that name at all, however it is written.
    static bool mentions(std::string_view content, std::string_view name);

    // The very same record when text equals the shown one.
    std::shared_ptr<const StringResource> edit(const std::string& text) const { return edited(*this, {text}); }
    std::shared_ptr<const SettingsRecord>
    withPending(const std::vector<std::optional<std::string>>& changes) const override
    {
        return edited(*this, changes);
    }

    std::string_view name() const { return _name; }
    const std::string& text() const { return value(0).shown(); }

    StringResource(Passkey, std::shared_ptr<const Storage> storage, std::string name,
                   std::shared_ptr<const std::string> content);
    StringResource(const StringResource&) = default;

private:
    std::string _name;
};

// A string resource reference as an attribute holds it ("@string/app_name"),
// or nothing when the value is not one.
std::optional<std::string> stringResourceName(std::string_view attributeValue);

}  // namespace lockstep

#pragma once

#include "fs/access/file_description.h"

#include <memory>
#include <string>

namespace lockstep {

// A description made for one file, when its path or its patterns are known
// only once the file or the project is read (a string resource's name, the
// variable a build script takes its application id from). A record that uses
// one derives from this before its LineSettingsFile base, so that the
// description outlives the record and is shared by its edited copies.
struct OwnedDescription {
    struct Storage {
        std::string path;
        std::string literal;
        std::string key;  // a setting's key made for the file ("resValue app_name")
        FileDescription description;
    };
    std::shared_ptr<const Storage> storage;
};

}  // namespace lockstep

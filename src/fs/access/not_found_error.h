#pragma once

#include "error.h"

#include <string>

namespace lockstep {

// A settings file that lacks a value it must hold. what() is the record's own
// short text ("values missing in xml"); detail() names the file and what was
// not found in it ("ios/Runner/Info.plist: CFBundleVersion not found"), for a
// folder that cannot be opened as a project.
class NotFoundError : public Error {
public:
    NotFoundError(const std::string& message, std::string detail) : Error(message), _detail(std::move(detail)) {}

    const std::string& detail() const { return _detail; }

private:
    std::string _detail;
};

}  // namespace lockstep

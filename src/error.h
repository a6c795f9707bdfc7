#pragma once

#include <stdexcept>
#include <string>

namespace lockstep {

// The one error type of Lockstep. Its message is meant for the user as it
// stands: it says what failed and where ("cannot read ios/Runner/Info.plist:
// No such file or directory"). Views add what the user was doing.
class Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace lockstep

#pragma once

#include "cli/commands.h"

#include <sstream>
#include <string>
#include <vector>

namespace lockstep::testing {

// What one run of the command line gave.
struct Outcome {
    int status;
    std::string out;
    std::string err;
};

inline Outcome runLockstep(std::vector<std::string> args)
{
    std::ostringstream out;
    std::ostringstream err;
    const int status = cli::runCommandLine(args, {out, err});
    return {status, out.str(), err.str()};
}

}  // namespace lockstep::testing

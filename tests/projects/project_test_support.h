#pragma once

// What the project tests share: opening a fixture copy, a save's error, the
// first problem, and texts with parts replaced.

#include "../support/temp_project.h"
#include "error.h"
#include "projects/project.h"
#include "projects/save.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace lockstep::testing {

inline std::shared_ptr<const ValidProject> open(const TempProject& p)
{
    return ValidProject::fromDir(p.path());
}

// The message of a save of `project`, or "(saved)".
inline std::string saveError(const ValidProject& project)
{
    try {
        saveProject(project);
    } catch (const Error& error) {
        return error.what();
    }
    return "(saved)";
}

inline std::string firstProblem(const ValidProject& project)
{
    const std::vector<ValueProblem> problems = project.problems();
    return problems.empty() ? "(none)" : problems.front().message();
}

// `text` with each `from` replaced by its `to`, once, in order; a `from` not
// found fails the test.
inline std::string replaced(std::string text, const std::vector<std::pair<std::string, std::string>>& changes)
{
    for (const auto& [from, to] : changes) {
        const size_t at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        if (at != std::string::npos)
            text.replace(at, from.size(), to);
    }
    return text;
}

// `text` with every `from` replaced by `to`.
inline std::string replaced(std::string text, const std::string& from, const std::string& to)
{
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

}  // namespace lockstep::testing

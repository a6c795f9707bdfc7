#pragma once

// What the project tests share: opening a fixture copy, a save's error, the
// first problem, texts with parts replaced, and a small image.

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

// A small opaque BMP, written out by hand.
inline std::string bmp(int side)
{
    const int row = (side * 3 + 3) / 4 * 4;
    const int size = 54 + row * side;
    std::string out(static_cast<size_t>(size), '\0');
    auto put = [&](size_t at, uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i)
            out[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
    };
    out[0] = 'B';
    out[1] = 'M';
    put(2, size, 4);
    put(10, 54, 4);
    put(14, 40, 4);
    put(18, side, 4);
    put(22, side, 4);
    put(26, 1, 2);
    put(28, 24, 2);
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x)
            put(54 + y * row + x * 3, 0x2060C0, 3);
    }
    return out;
}

}  // namespace lockstep::testing

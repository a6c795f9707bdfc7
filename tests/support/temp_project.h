#pragma once

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

namespace lockstep::testing {

// A scratch copy of a hand-written fixture project (tests/fixtures/NAME), or
// an empty folder, removed again at the end of the test.
class TempProject {
public:
    explicit TempProject(const std::string& fixture = {})
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "lockstep-project-XXXXXX").string();
        _root = ::mkdtemp(pattern.data());
        _dir = _root / "shop";
        if (fixture.empty())
            std::filesystem::create_directories(_dir);
        else
            std::filesystem::copy(std::filesystem::path(LOCKSTEP_FIXTURES_DIR) / fixture, _dir,
                                  std::filesystem::copy_options::recursive);
    }
    ~TempProject()
    {
        std::error_code ec;
        std::filesystem::remove_all(_root, ec);
    }
    TempProject(const TempProject&) = delete;
    TempProject& operator=(const TempProject&) = delete;

    const std::filesystem::path& dir() const { return _dir; }
    std::string path() const { return _dir.string(); }

    std::string read(const std::string& relative) const
    {
        std::ifstream in(_dir / relative, std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        return bytes.str();
    }
    void write(const std::string& relative, const std::string& bytes) const
    {
        std::filesystem::create_directories((_dir / relative).parent_path());
        std::ofstream(_dir / relative, std::ios::binary) << bytes;
    }
    void remove(const std::string& relative) const { std::filesystem::remove_all(_dir / relative); }
    // Replaces the first occurrence of `from` in a file.
    void replace(const std::string& relative, const std::string& from, const std::string& to) const
    {
        std::string text = read(relative);
        text.replace(text.find(from), from.size(), to);
        write(relative, text);
    }

private:
    std::filesystem::path _root;
    std::filesystem::path _dir;
};

}  // namespace lockstep::testing

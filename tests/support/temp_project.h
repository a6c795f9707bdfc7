#pragma once

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unistd.h>

namespace lockstep::testing {

// The one scratch folder of the tests: a copy of a hand-written fixture
// project (tests/fixtures/NAME) or an empty folder, named "shop", removed
// again at the end of the test, whatever permissions the test left on it.
class TempProject {
public:
    explicit TempProject(const std::string& fixture = {})
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "lockstep-project-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            throw std::runtime_error("cannot make a temporary folder");
        _root = pattern;
        _dir = _root / "shop";
        if (fixture.empty())
            std::filesystem::create_directories(_dir);
        else
            std::filesystem::copy(std::filesystem::path(LOCKSTEP_FIXTURES_DIR) / fixture, _dir,
                                  std::filesystem::copy_options::recursive);
    }
    ~TempProject()
    {
        namespace fs = std::filesystem;
        std::error_code ec;
        // A folder a test made read-only would keep its entries.
        for (auto it = fs::recursive_directory_iterator(_root, ec); !ec && it != fs::recursive_directory_iterator();
             it.increment(ec)) {
            std::error_code ignored;
            if (it->is_directory(ignored) && !it->is_symlink(ignored))
                fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
        }
        fs::remove_all(_root, ec);
    }
    TempProject(const TempProject&) = delete;
    TempProject& operator=(const TempProject&) = delete;

    const std::filesystem::path& dir() const { return _dir; }
    std::string path() const { return _dir.string(); }
    std::filesystem::path path(std::string_view relative) const { return _dir / relative; }
    bool exists(std::string_view relative) const { return std::filesystem::exists(path(relative)); }

    std::string read(std::string_view relative) const
    {
        std::ifstream in(path(relative), std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        return bytes.str();
    }
    void write(std::string_view relative, std::string_view bytes) const
    {
        const std::filesystem::path file = path(relative);
        std::filesystem::create_directories(file.parent_path());
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!out)
            throw std::runtime_error("cannot write " + file.string());
    }
    void remove(std::string_view relative) const { std::filesystem::remove_all(path(relative)); }
    // Replaces the first occurrence of `from` in a file.
    void replace(std::string_view relative, const std::string& from, const std::string& to) const
    {
        std::string text = read(relative);
        text.replace(text.find(from), from.size(), to);
        write(relative, text);
    }
    // Every file and folder under the project folder, by relative path, with
    // its bytes ("(folder)" for a folder).
    std::map<std::string, std::string> files() const
    {
        std::map<std::string, std::string> files;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(_dir)) {
            const std::string relative = std::filesystem::relative(entry.path(), _dir).generic_string();
            files[relative] = entry.is_regular_file() ? read(relative) : std::string("(folder)");
        }
        return files;
    }

private:
    std::filesystem::path _root;
    std::filesystem::path _dir;
};

}  // namespace lockstep::testing

#include "fs/access/temporary_file.h"

#include <cerrno>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace lockstep {

namespace {

constexpr std::string_view marker = ".lockstep-";

std::string patternFor(const std::filesystem::path& target)
{
    std::string name = ".";
    name.append(target.filename().string()).append(marker).append("XXXXXX");
    return (target.parent_path() / name).string();
}

// A new file gets the usual permissions, 0666 less the umask. The umask can
// only be read by setting it, so that is done once.
mode_t processUmask()
{
    static const mode_t mask = [] {
        const mode_t current = ::umask(0);
        ::umask(current);
        return current;
    }();
    return mask;
}

bool isNameLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

}  // namespace

bool isLockstepTemporary(std::string_view fileName)
{
    constexpr size_t suffix = 6;
    if (fileName.size() < 1 + 1 + marker.size() + suffix || fileName.front() != '.')
        return false;
    const std::string_view tail = fileName.substr(fileName.size() - suffix);
    for (char c : tail) {
        if (!isNameLetter(c))
            return false;
    }
    return fileName.substr(fileName.size() - suffix - marker.size(), marker.size()) == marker;
}

int replacementMode(const std::filesystem::path& target, mode_t& mode)
{
    struct stat info {};
    if (::stat(target.c_str(), &info) == 0) {
        if (S_ISDIR(info.st_mode))
            return EISDIR;
        mode = info.st_mode & 07777;
        return 0;
    }
    if (errno != ENOENT)
        return errno;
    mode = 0666 & ~processUmask();
    return 0;
}

int writeTemporaryBeside(const std::filesystem::path& target, std::string_view bytes, mode_t mode,
                         std::filesystem::path& temporary)
{
    std::string name = patternFor(target);
    const int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0)
        return errno;
    auto abandon = [&](int error) {
        ::close(fd);
        ::unlink(name.c_str());
        return error;
    };
    size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return abandon(errno);
        }
        written += static_cast<size_t>(n);
    }
    if (::fsync(fd) != 0)
        return abandon(errno);
    if (::fchmod(fd, mode) != 0)
        return abandon(errno);
    if (::close(fd) != 0) {
        const int error = errno;
        ::unlink(name.c_str());
        return error;
    }
    temporary = name;
    return 0;
}

int linkAside(const std::filesystem::path& target, std::filesystem::path& aside)
{
    thread_local std::mt19937 random{std::random_device{}()};
    static constexpr std::string_view letters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::uniform_int_distribution<size_t> pick(0, letters.size() - 1);
    const std::string pattern = patternFor(target);
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = pattern;
        for (size_t i = name.size() - 6; i < name.size(); ++i)
            name[i] = letters[pick(random)];
        if (::link(target.c_str(), name.c_str()) == 0) {
            aside = name;
            return 0;
        }
        if (errno != EEXIST)
            return errno;
    }
    return EEXIST;
}

}  // namespace lockstep

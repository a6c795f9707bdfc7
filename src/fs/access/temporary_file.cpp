/*
 * Writes files through hidden temporaries named from one pattern beside their target, and
 * recognises such names later. patternFor() builds the mkostemp template that
 * writeTemporaryBeside() fills; temporaryPathFor() builds the same name with given letters, such
 * as randomNameLetters() picks. replacementMode() gives the permission bits. Both writers retry
 * interrupted writes, fsync before success, and close and unlink what they made on failure.
 */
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
    // The shortest name is 18 characters: a dot, one character of the target's name, the ten of
    // the marker and six letters, as in ".a.lockstep-Ab12Cd".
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
    // Any stat failure but a missing target, such as EACCES, is returned as is; a missing one gets
    // 0644 under a umask of 022.
    if (errno != ENOENT)
        return errno;
    mode = 0666 & ~processUmask();
    return 0;
}

int writeTemporaryBeside(const std::filesystem::path& target, std::string_view bytes, mode_t mode,
                         std::filesystem::path& temporary)
{
    std::string name = patternFor(target);
    // mkostemp creates the file at mode 0600, never opening an existing one, and the descriptor is
    // closed on exec.
    const int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0)
        return errno;
    auto abandon = [&](int error) {
        ::close(fd);
        ::unlink(name.c_str());
        return error;
    };
    size_t written = 0;
    // A write may take fewer bytes than asked, so the loop resumes where it stopped, and one cut
    // short by a signal is tried again.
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
    // A failed close still releases the descriptor, so only the file is removed: abandon would
    // close it a second time.
    if (::close(fd) != 0) {
        const int error = errno;
        ::unlink(name.c_str());
        return error;
    }
    temporary = name;
    return 0;
}

std::string randomNameLetters()
{
    // Each thread seeds its own generator once, and each of the six picks is uniform over the 62
    // characters.
    thread_local std::mt19937 random{std::random_device{}()};
    static constexpr std::string_view letters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::uniform_int_distribution<size_t> pick(0, letters.size() - 1);
    std::string name(6, ' ');
    for (char& c : name)
        c = letters[pick(random)];
    return name;
}

std::filesystem::path temporaryPathFor(const std::filesystem::path& target, std::string_view letters)
{
    std::string name = patternFor(target);
    // The six X's give way to `letters`: "Qw3rT9" beside "proj/Info.plist" gives
    // "proj/.Info.plist.lockstep-Qw3rT9".
    name.replace(name.size() - 6, 6, letters);
    return name;
}

int writeNewFile(const std::filesystem::path& path, std::string_view bytes, const FileOwnership& ownership,
                 struct stat* written)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return errno;
    auto abandon = [&](int error) {
        ::close(fd);
        ::unlink(path.c_str());
        return error;
    };
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return abandon(errno);
        }
        done += static_cast<size_t>(n);
    }
    if (::fsync(fd) != 0)
        return abandon(errno);
    // Giving a file away clears its set-id bits: the owner first, the mode after.
    if (ownership.owner || ownership.group) {
        const uid_t owner = ownership.owner.value_or(static_cast<uid_t>(-1));
        const gid_t group = ownership.group.value_or(static_cast<gid_t>(-1));
        // An unset owner or group goes as -1, leaving it unchanged. When the full change fails,
        // the group alone is tried; if that also fails with EPERM, the write goes on without it.
        if (::fchown(fd, owner, group) != 0 && ::fchown(fd, static_cast<uid_t>(-1), group) != 0 && errno != EPERM)
            return abandon(errno);
    }
    if (::fchmod(fd, ownership.mode) != 0)
        return abandon(errno);
    if (written && ::fstat(fd, written) != 0)
        return abandon(errno);
    if (::close(fd) != 0) {
        const int error = errno;
        ::unlink(path.c_str());
        return error;
    }
    return 0;
}

}  // namespace lockstep

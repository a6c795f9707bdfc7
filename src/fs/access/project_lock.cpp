#include "fs/access/project_lock.h"

#include "error.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace lockstep {

namespace fs = std::filesystem;

namespace {

uint64_t fnv1a(std::string_view text)
{
    uint64_t hash = 0xcbf29ce484222325ULL;
    for (unsigned char c : text) {
        hash ^= c;
        hash *= 0x100000001b3ULL;
    }
    return hash;
}

fs::path lockFolder()
{
    // The runtime folder belongs to the user alone; the temporary folder is
    // shared, where the lock file is made without following links.
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && runtime[0] == '/') {
        std::error_code ec;
        if (fs::is_directory(runtime, ec))
            return runtime;
    }
    std::error_code ec;
    fs::path temporary = fs::temp_directory_path(ec);
    return ec ? fs::path("/tmp") : temporary;
}

fs::path realFolder(const fs::path& projectDir)
{
    std::error_code ec;
    fs::path real = fs::canonical(projectDir, ec);
    if (ec)
        throw Error("cannot lock " + projectDir.string() + ": " + ec.message());
    return real;
}

int openLockFile(const fs::path& projectDir, const fs::path& file)
{
    const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        throw Error("cannot lock " + projectDir.string() + ": " + file.string() + ": " + std::strerror(errno));
    return fd;
}

// The file locked through fd is still the one at its path: its last holder
// has not removed it in between.
bool standsAt(int fd, const fs::path& file)
{
    struct stat opened {};
    struct stat current {};
    return ::fstat(fd, &opened) == 0 && ::lstat(file.c_str(), &current) == 0 && opened.st_dev == current.st_dev &&
           opened.st_ino == current.st_ino;
}

}  // namespace

fs::path ProjectLock::lockFileOf(const fs::path& projectDir)
{
    char name[40];
    std::snprintf(name, sizeof name, "lockstep-%016llx.lock",
                  static_cast<unsigned long long>(fnv1a(realFolder(projectDir).string())));
    return lockFolder() / name;
}

ProjectLock ProjectLock::acquire(const fs::path& projectDir, std::chrono::milliseconds patience)
{
    const fs::path file = lockFileOf(projectDir);
    const auto deadline = std::chrono::steady_clock::now() + patience;
    for (;;) {
        const int fd = openLockFile(projectDir, file);
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            if (standsAt(fd, file))
                return ProjectLock(fd, file);
            ::close(fd);
            continue;
        }
        const int error = errno;
        ::close(fd);
        if (error != EWOULDBLOCK && error != EINTR)
            throw Error("cannot lock " + projectDir.string() + ": " + std::strerror(error));
        if (std::chrono::steady_clock::now() >= deadline)
            throw Error("another Lockstep is saving " + projectDir.string() + "; try again when it has finished");
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

std::optional<ProjectLock> ProjectLock::tryAcquire(const fs::path& projectDir)
{
    try {
        const fs::path file = lockFileOf(projectDir);
        for (;;) {
            const int fd = openLockFile(projectDir, file);
            if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
                ::close(fd);
                return std::nullopt;
            }
            if (standsAt(fd, file))
                return ProjectLock(fd, file);
            ::close(fd);
        }
    } catch (const Error&) {
    }
    return std::nullopt;
}

ProjectLock::ProjectLock(ProjectLock&& other) noexcept : _fd(other._fd), _file(std::move(other._file))
{
    other._fd = -1;
}

ProjectLock& ProjectLock::operator=(ProjectLock&& other) noexcept
{
    if (this != &other) {
        release();
        _fd = other._fd;
        _file = std::move(other._file);
        other._fd = -1;
    }
    return *this;
}

void ProjectLock::release()
{
    if (_fd < 0)
        return;
    // Removed while still held: one who opened the file meanwhile finds, once
    // it has the lock, that the file no longer stands and opens the next one.
    ::unlink(_file.c_str());
    // Closing the only descriptor of the open file releases its lock.
    ::close(_fd);
    _fd = -1;
}

ProjectLock::~ProjectLock()
{
    release();
}

}  // namespace lockstep

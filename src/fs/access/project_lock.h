#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>

namespace lockstep {

// One save at a time per project, across processes: an advisory lock
// (flock) on a file in the user's runtime folder, or else the system's
// temporary folder, named after the project folder's real path, so that two
// paths to one folder take the same lock. Every ProjectLock opens the file
// anew, so two threads of one process exclude each other as well. Released
// when destroyed, or when the process ends however it ends. The holder
// removes the file when it lets go; whoever locks a file that is no longer
// the one at its path (removed, or made anew since it was opened) lets go
// and tries again with the file that stands, so that no two hold a lock at
// once through two files of one name.
class ProjectLock {
public:
    // Waits up to `patience` for the lock. Throws lockstep::Error when
    // another Lockstep still holds it then ("another Lockstep is saving
    // <folder>; try again when it has finished"), or when the lock file
    // cannot be made.
    static ProjectLock acquire(const std::filesystem::path& projectDir,
                               std::chrono::milliseconds patience = std::chrono::seconds(5));
    // The lock if it is free at once; none otherwise, or when it cannot be
    // taken at all.
    static std::optional<ProjectLock> tryAcquire(const std::filesystem::path& projectDir);

    ProjectLock(ProjectLock&& other) noexcept;
    ProjectLock& operator=(ProjectLock&& other) noexcept;
    ProjectLock(const ProjectLock&) = delete;
    ProjectLock& operator=(const ProjectLock&) = delete;
    ~ProjectLock();

    // The lock file of a project folder.
    static std::filesystem::path lockFileOf(const std::filesystem::path& projectDir);

private:
    ProjectLock(int fd, std::filesystem::path file) : _fd(fd), _file(std::move(file)) {}
    void release();
    int _fd = -1;
    std::filesystem::path _file;
};

}  // namespace lockstep

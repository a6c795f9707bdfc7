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
// when destroyed, or when the process ends however it ends.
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
    explicit ProjectLock(int fd) : _fd(fd) {}
    int _fd = -1;
};

}  // namespace lockstep

#include "fs/access/file_transaction.h"

#include "fs/access/temporary_file.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lockstep {

namespace fs = std::filesystem;

namespace {

std::string joined(const std::vector<std::string>& names)
{
    std::string out;
    for (const std::string& name : names) {
        if (!out.empty())
            out.append(", ");
        out.append(name);
    }
    return out;
}

std::string describe(const std::string& cause, const std::vector<std::string>& leftNew,
                     const std::vector<std::string>& restored, const std::vector<std::string>& notRestored)
{
    std::string message = cause;
    if (!restored.empty())
        message.append("; put back as they were: ").append(joined(restored));
    if (!notRestored.empty())
        message.append("; could not put back: ").append(joined(notRestored));
    if (leftNew.empty())
        message.append(restored.empty() ? "; no file was changed" : "; so no file was changed");
    else
        message.append("; written: ").append(joined(leftNew));
    return message;
}

// One change on its way.
struct Pending {
    const FileChange* change = nullptr;
    fs::path target;                              // links resolved
    fs::path temporary;                           // the new content, until renamed
    fs::path aside;                               // a second name of the old file, until the end
    std::shared_ptr<const std::string> oldBytes;  // the old file, when it cannot be kept aside
    bool existed = false;
    bool replaced = false;
};

int hookError(const TransactionHook& hook, TransactionStep step, std::string_view path)
{
    return hook ? hook(step, path) : 0;
}

std::string failure(std::string_view verb, std::string_view path, int error)
{
    std::string message = "cannot ";
    message.append(verb).append(" ").append(path).append(": ").append(std::strerror(error));
    return message;
}

// Creates the missing folders above target, outermost first, and notes each
// one made, so that a failure can take them away again.
int createParents(const fs::path& target, std::vector<fs::path>& created)
{
    std::vector<fs::path> missing;
    for (fs::path folder = target.parent_path(); !folder.empty(); folder = folder.parent_path()) {
        struct stat info {};
        if (::stat(folder.c_str(), &info) == 0)
            break;
        missing.push_back(folder);
        if (folder == folder.parent_path())
            break;
    }
    for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
        if (::mkdir(it->c_str(), 0777) != 0 && errno != EEXIST)
            return errno;
        created.push_back(*it);
    }
    return 0;
}

// Whether the file at target is still what `before` says was read.
bool unchanged(const fs::path& target, const std::string& relative, const TargetState& before)
{
    if (!before.checked)
        return true;
    struct stat info {};
    if (::stat(target.c_str(), &info) != 0) {
        if (errno == ENOENT)
            return !before.exists;
        throw Error(failure("read", relative, errno));
    }
    if (!before.exists)
        return false;
    if (before.stamp) {
        const FileStamp now = FileStamp::of(info);
        // Without the content to compare, the stamp is all there is to go by.
        if (now.sameFileAs(*before.stamp) && (!before.stamp->isRacy() || !before.content))
            return true;
    }
    if (!before.content)
        return false;
    if (static_cast<uint64_t>(info.st_size) != before.content->size())
        return false;
    try {
        return readFile({}, target.string(), {.maxSize = before.content->size()}) == *before.content;
    } catch (const Error&) {
        return false;
    }
}

int syncFolder(const fs::path& folder)
{
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    const int result = ::fsync(fd) == 0 ? 0 : errno;
    ::close(fd);
    return result;
}

// Puts the old file back in the place of a replaced one. Returns 0 or errno.
int restore(const Pending& p)
{
    if (!p.aside.empty())
        return ::rename(p.aside.c_str(), p.target.c_str()) == 0 ? 0 : errno;
    if (!p.existed)
        return ::unlink(p.target.c_str()) == 0 || errno == ENOENT ? 0 : errno;
    if (!p.oldBytes)
        return ENOENT;
    mode_t mode = 0;
    if (const int error = replacementMode(p.target, mode))
        return error;
    fs::path temporary;
    if (const int error = writeTemporaryBeside(p.target, *p.oldBytes, mode, temporary))
        return error;
    if (::rename(temporary.c_str(), p.target.c_str()) != 0) {
        const int error = errno;
        ::unlink(temporary.c_str());
        return error;
    }
    return 0;
}

std::string relativeFolder(const fs::path& realRoot, const fs::path& folder)
{
    const fs::path relative = folder.lexically_relative(realRoot);
    return relative.empty() || relative == "." ? std::string(".") : relative.generic_string();
}

}  // namespace

TransactionError::TransactionError(const std::string& cause, std::vector<std::string> leftNew,
                                   std::vector<std::string> restored, std::vector<std::string> notRestored)
    : Error(describe(cause, leftNew, restored, notRestored))
    , _leftNew(std::move(leftNew))
    , _restored(std::move(restored))
{}

void commitFiles(const fs::path& root, const std::vector<FileChange>& changes, const TransactionHook& hook)
{
    std::vector<Pending> pending(changes.size());
    std::vector<fs::path> createdFolders;

    auto cleanUp = [&] {
        for (Pending& p : pending) {
            if (!p.temporary.empty())
                ::unlink(p.temporary.c_str());
            if (!p.aside.empty())
                ::unlink(p.aside.c_str());
            p.temporary.clear();
            p.aside.clear();
        }
        for (auto it = createdFolders.rbegin(); it != createdFolders.rend(); ++it)
            ::rmdir(it->c_str());
    };

    // Steps 1 to 3: nothing in the project changes yet.
    try {
        for (size_t i = 0; i < changes.size(); ++i) {
            const FileChange& change = changes[i];
            Pending& p = pending[i];
            p.change = &change;
            if (change.createParentFolders) {
                if (const int error = createParents(root / change.path, createdFolders))
                    throw Error(failure("write", change.path, error));
            }
            p.target = resolveInside(root, change.path);
            struct stat info {};
            p.existed = ::stat(p.target.c_str(), &info) == 0;
            if (!change.bytes)
                continue;
            mode_t mode = 0;
            int error = hookError(hook, TransactionStep::writeTemporary, change.path);
            if (!error)
                error = replacementMode(p.target, mode);
            if (!error)
                error = writeTemporaryBeside(p.target, *change.bytes, mode, p.temporary);
            if (error)
                throw Error(failure("write", change.path, error));
        }
        for (Pending& p : pending) {
            if (!p.existed)
                continue;
            int error = hookError(hook, TransactionStep::keepAside, p.change->path);
            if (!error && linkAside(p.target, p.aside) == 0)
                continue;
            // No second name to be had (a file system without hard links):
            // the old bytes are kept in memory instead.
            p.oldBytes = p.change->before.content;
            if (!p.oldBytes) {
                try {
                    p.oldBytes = std::make_shared<const std::string>(readFile({}, p.target.string()));
                } catch (const Error&) {
                    throw Error(failure("keep aside", p.change->path, error ? error : errno));
                }
            }
        }
        for (const Pending& p : pending) {
            if (const int error = hookError(hook, TransactionStep::recheck, p.change->path))
                throw Error(failure("read", p.change->path, error));
            if (!unchanged(p.target, p.change->path, p.change->before))
                throw Error(p.change->path + " changed on disk since the project was opened");
        }
    } catch (const Error& error) {
        cleanUp();
        throw TransactionError(error.what(), {}, {}, {});
    }

    // Step 4: the renames.
    for (size_t i = 0; i < pending.size(); ++i) {
        Pending& p = pending[i];
        int error = hookError(hook, TransactionStep::rename, p.change->path);
        if (!error) {
            if (p.change->bytes)
                error = ::rename(p.temporary.c_str(), p.target.c_str()) == 0 ? 0 : errno;
            else if (p.existed)
                error = ::unlink(p.target.c_str()) == 0 ? 0 : errno;
        }
        if (!error) {
            p.temporary.clear();
            p.replaced = true;
            continue;
        }
        const std::string cause = failure(p.change->bytes ? "replace" : "remove", p.change->path, error);
        std::vector<std::string> restored;
        std::vector<std::string> notRestored;
        std::vector<std::string> leftNew;
        for (size_t j = i; j-- > 0;) {
            Pending& done = pending[j];
            int restoreError = hookError(hook, TransactionStep::restore, done.change->path);
            if (!restoreError)
                restoreError = restore(done);
            if (restoreError) {
                notRestored.push_back(done.change->path + " (" + std::strerror(restoreError) + ")");
                leftNew.push_back(done.change->path);
            } else {
                done.aside.clear();
                restored.push_back(done.change->path);
            }
        }
        std::reverse(restored.begin(), restored.end());
        std::reverse(notRestored.begin(), notRestored.end());
        std::reverse(leftNew.begin(), leftNew.end());
        // The files put back are made to last as well.
        for (size_t j = 0; j < i; ++j)
            syncFolder(pending[j].target.parent_path());
        cleanUp();
        throw TransactionError(cause, std::move(leftNew), std::move(restored), std::move(notRestored));
    }

    // Step 5: the renames are made to last. The files stand; a failure here
    // says so rather than undoing a save that is complete as far as anyone
    // reading the files can tell.
    std::vector<fs::path> folders;
    for (const Pending& p : pending) {
        const fs::path folder = p.target.parent_path();
        if (std::find(folders.begin(), folders.end(), folder) == folders.end())
            folders.push_back(folder);
    }
    std::error_code ec;
    const fs::path realRoot = fs::canonical(root, ec);
    std::string syncFailure;
    for (const fs::path& folder : folders) {
        const std::string name = relativeFolder(realRoot, folder);
        int error = hookError(hook, TransactionStep::syncFolder, name);
        if (!error)
            error = syncFolder(folder);
        if (error && syncFailure.empty())
            syncFailure = "cannot flush the folder " + name + " to disk: " + std::strerror(error);
    }
    for (Pending& p : pending) {
        if (!p.aside.empty())
            ::unlink(p.aside.c_str());
    }
    if (!syncFailure.empty()) {
        std::vector<std::string> written;
        for (const FileChange& change : changes)
            written.push_back(change.path);
        throw TransactionError(syncFailure, std::move(written), {}, {});
    }
}

std::vector<std::string> removeLeftoverTemporaries(const fs::path& root, const std::vector<std::string>& folders)
{
    std::vector<std::string> removed;
    for (const std::string& folder : folders) {
        std::error_code ec;
        fs::directory_iterator it(root / folder, ec);
        for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
            const std::string name = it->path().filename().string();
            if (!isLockstepTemporary(name))
                continue;
            std::error_code statError;
            if (!it->is_regular_file(statError) || it->is_symlink(statError))
                continue;
            if (::unlink(it->path().c_str()) == 0)
                removed.push_back(folder.empty() ? name : folder + "/" + name);
        }
    }
    return removed;
}

}  // namespace lockstep

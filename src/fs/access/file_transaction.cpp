#include "fs/access/file_transaction.h"

#include "fs/access/save_journal.h"
#include "fs/access/temporary_file.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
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
    fs::path target;     // links resolved
    fs::path temporary;  // the new content, until renamed
    fs::path aside;      // the old file under a second name (or a copy), until the end
    bool existed = false;
    bool asideIsLink = false;
    struct stat found {};    // the target when the save began
    struct stat firstCheck {};  // the target when it was checked before the first rename
    bool hasFirstCheck = false;
    struct stat checked {};  // the target when it was last checked, just before its rename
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

std::string changedOnDisk(const std::string& path)
{
    return path + " changed on disk since the project was opened";
}

bool isInside(const fs::path& root, const fs::path& path)
{
    auto [r, p] = std::mismatch(root.begin(), root.end(), path.begin(), path.end());
    return r == root.end();
}

bool sameFile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size &&
           a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec;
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

// Renames with a flag of renameat2; false when the file system or the
// system knows no such rename, for the caller to do without.
bool renameWith(const fs::path& from, const fs::path& to, unsigned flags, int& error)
{
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), flags) == 0) {
        error = 0;
        return true;
    }
    error = errno;
    return error != EINVAL && error != ENOSYS && error != ENOTSUP;
}

// Puts the old file back in the place of a replaced one. Returns 0 or errno.
int restore(Pending& p)
{
    if (!p.aside.empty()) {
        if (::rename(p.aside.c_str(), p.target.c_str()) != 0)
            return errno;
        p.aside.clear();
        return 0;
    }
    if (!p.existed)
        return ::unlink(p.target.c_str()) == 0 || errno == ENOENT ? 0 : errno;
    return ENOENT;
}

std::string relativeFolder(const fs::path& realRoot, const fs::path& folder)
{
    const fs::path relative = folder.lexically_relative(realRoot);
    return relative.empty() || relative == "." ? std::string(".") : relative.generic_string();
}

// The owner, group and mode of the file a new version replaces; a new file's
// mode when there is none.
FileOwnership ownershipOf(const Pending& p)
{
    FileOwnership ownership;
    if (!p.existed) {
        replacementMode(p.target, ownership.mode);
        return ownership;
    }
    ownership.mode = p.found.st_mode & 07777;
    ownership.owner = p.found.st_uid;
    ownership.group = p.found.st_gid;
    return ownership;
}

// Replaces one target with its new content, or removes it, guarding against
// whatever took its place since it was checked: the file displaced must be
// the one checked, else it goes back in its place. Returns an empty string,
// or what went wrong; `replaced` says whether the target holds the new
// content after a failure.
std::string replaceOne(Pending& p, bool& replaced)
{
    const FileChange& change = *p.change;
    replaced = false;
    if (!change.bytes) {
        if (!p.existed)
            return {};
        if (::unlink(p.target.c_str()) != 0)
            return failure("remove", change.path, errno);
        replaced = true;
    } else if (p.existed) {
        int error = 0;
        if (renameWith(p.temporary, p.target, RENAME_EXCHANGE, error)) {
            if (error)
                return failure("replace", change.path, error);
            replaced = true;
            // The temporary's name now holds what stood at the target.
            struct stat displaced {};
            if (::lstat(p.temporary.c_str(), &displaced) != 0 || !sameFile(displaced, p.checked)) {
                // Theirs goes back in its place, ours with it to the temporary.
                if ((renameWith(p.temporary, p.target, RENAME_EXCHANGE, error) && !error) ||
                    ::rename(p.temporary.c_str(), p.target.c_str()) == 0)
                    replaced = false;
                return changedOnDisk(change.path);
            }
            ::unlink(p.temporary.c_str());
            p.temporary.clear();
            return {};
        }
        if (::rename(p.temporary.c_str(), p.target.c_str()) != 0)
            return failure("replace", change.path, errno);
        p.temporary.clear();
        replaced = true;
    } else {
        int error = 0;
        if (!renameWith(p.temporary, p.target, RENAME_NOREPLACE, error))
            error = ::rename(p.temporary.c_str(), p.target.c_str()) == 0 ? 0 : errno;
        if (error == EEXIST)
            return changedOnDisk(change.path);
        if (error)
            return failure("write", change.path, error);
        p.temporary.clear();
        replaced = true;
        return {};
    }
    // Without an exchange: an edit made in place since the check went to the
    // old file, which is the one kept aside.
    struct stat old {};
    if (p.asideIsLink && (::lstat(p.aside.c_str(), &old) != 0 || !sameFile(old, p.checked))) {
        if (restore(p) == 0)
            replaced = false;
        return changedOnDisk(change.path);
    }
    return {};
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
    std::vector<fs::path> plannedFolders;
    fs::path journalFile;
    SaveJournal journal;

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
        if (!journalFile.empty())
            ::unlink(journalFile.c_str());
    };
    auto writeRecord = [&](std::string_view state) {
        if (const int error = hookError(hook, TransactionStep::writeRecord, state))
            throw Error("cannot write the record of the save, " + journalFile.string() + ": " + std::strerror(error));
        // Until the renames begin, the project holds nothing new: a machine
        // that stops then loses at most the names of a few temporaries.
        writeJournal(journalFile, journal, journal.state == SaveJournal::State::renaming);
    };

    // Steps 0 to 2: nothing in the project changes yet.
    try {
        std::error_code ec;
        const fs::path realRoot = fs::canonical(root, ec);
        if (ec)
            throw Error("cannot open " + root.string() + ": " + ec.message());
        // Every target is resolved and checked before anything is made.
        for (size_t i = 0; i < changes.size(); ++i) {
            const FileChange& change = changes[i];
            Pending& p = pending[i];
            p.change = &change;
            p.target = resolveInside(root, change.path);
            if (!isInside(realRoot, p.target))
                throw Error(change.path + " links outside the project");
            for (size_t j = 0; j < i; ++j) {
                if (pending[j].target == p.target)
                    throw Error(changes[j].path + " and " + change.path +
                                " are one file (a link leads from one to the other): the save would write one over "
                                "the other");
            }
            if (::stat(p.target.c_str(), &p.found) == 0) {
                if (S_ISDIR(p.found.st_mode))
                    throw Error(failure("write", change.path, EISDIR));
                if (!S_ISREG(p.found.st_mode))
                    throw Error("cannot write " + change.path + ": not a regular file");
                if (!(p.found.st_mode & S_IWUSR))
                    throw Error("cannot write " + change.path + ": the file is read-only");
                p.existed = true;
            } else if (errno != ENOENT) {
                throw Error(failure("write", change.path, errno));
            } else if (change.createParentFolders) {
                std::vector<fs::path> missing;
                for (fs::path folder = p.target.parent_path(); folder != realRoot && isInside(realRoot, folder);
                     folder = folder.parent_path()) {
                    struct stat info {};
                    if (::stat(folder.c_str(), &info) == 0)
                        break;
                    missing.push_back(folder);
                }
                for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
                    if (std::find(plannedFolders.begin(), plannedFolders.end(), *it) == plannedFolders.end())
                        plannedFolders.push_back(*it);
                }
            }
        }

        // The save's own files carry letters of its own: none of them may be
        // a file that stands already.
        std::string newLetters;
        std::string oldLetters;
        for (int attempt = 0;; ++attempt) {
            newLetters = randomNameLetters();
            oldLetters = randomNameLetters();
            const bool free = newLetters != oldLetters && std::none_of(pending.begin(), pending.end(), [&](auto& p) {
                                  struct stat info {};
                                  return ::lstat(temporaryPathFor(p.target, newLetters).c_str(), &info) == 0 ||
                                         ::lstat(temporaryPathFor(p.target, oldLetters).c_str(), &info) == 0;
                              });
            if (free)
                break;
            if (attempt == 100)
                throw Error("cannot name the temporaries of the save: every name tried stands");
        }
        journalFile = journalFileOf(root);
        journal.root = realRoot.string();
        for (const fs::path& folder : plannedFolders)
            journal.createdFolders.push_back(folder.lexically_relative(realRoot).generic_string());
        for (Pending& p : pending) {
            SaveJournal::Target t{.path = p.target.lexically_relative(realRoot).generic_string(), .existed = p.existed};
            if (p.change->bytes) {
                p.temporary = temporaryPathFor(p.target, newLetters);
                t.temporary = p.temporary.filename().string();
            }
            if (p.existed)
                t.aside = temporaryPathFor(p.target, oldLetters).filename().string();
            journal.targets.push_back(std::move(t));
        }
        // The names are known before any is made: a process killed from here
        // on leaves a record of each.
        std::vector<fs::path> temporaries;
        for (Pending& p : pending)
            std::swap(temporaries.emplace_back(), p.temporary);
        writeRecord("preparing");

        for (const fs::path& folder : plannedFolders) {
            if (::mkdir(folder.c_str(), 0777) == 0)
                createdFolders.push_back(folder);
            else if (errno != EEXIST)
                throw Error(failure("write", folder.lexically_relative(realRoot).generic_string(), errno));
        }
        for (size_t i = 0; i < pending.size(); ++i) {
            Pending& p = pending[i];
            if (!p.change->bytes)
                continue;
            struct stat written {};
            int error = hookError(hook, TransactionStep::writeTemporary, p.change->path);
            if (!error)
                error = writeNewFile(temporaries[i], *p.change->bytes, ownershipOf(p), &written);
            if (error)
                throw Error(failure("write", p.change->path, error));
            p.temporary = temporaries[i];
            journal.targets[i].newDevice = written.st_dev;
            journal.targets[i].newInode = written.st_ino;
        }
        for (size_t i = 0; i < pending.size(); ++i) {
            Pending& p = pending[i];
            if (!p.existed)
                continue;
            const fs::path aside = p.target.parent_path() / journal.targets[i].aside;
            const int error = hookError(hook, TransactionStep::keepAside, p.change->path);
            if (!error && ::link(p.target.c_str(), aside.c_str()) == 0) {
                p.aside = aside;
                p.asideIsLink = true;
                continue;
            }
            // No second name to be had (a file system without hard links):
            // the old file is copied instead.
            std::shared_ptr<const std::string> old = p.change->before.content;
            try {
                if (!old)
                    old = std::make_shared<const std::string>(readFile({}, p.target.string()));
            } catch (const Error&) {
                throw Error(failure("keep aside", p.change->path, error ? error : errno));
            }
            FileOwnership ownership = ownershipOf(p);
            if (const int copyError = writeNewFile(aside, *old, ownership))
                throw Error(failure("keep aside", p.change->path, copyError));
            p.aside = aside;
        }
        // A file changed before the first rename stops the save with no file
        // changed; each is checked once more just before its own rename.
        for (Pending& p : pending) {
            if (const int error = hookError(hook, TransactionStep::recheck, p.change->path))
                throw Error(failure("read", p.change->path, error));
            p.hasFirstCheck = ::lstat(p.target.c_str(), &p.firstCheck) == 0;
            if (!unchanged(p.target, p.change->path, p.change->before))
                throw Error(changedOnDisk(p.change->path));
        }
        journal.state = SaveJournal::State::renaming;
        writeRecord("renaming");
    } catch (const Error& error) {
        cleanUp();
        throw TransactionError(error.what(), {}, {}, {});
    }

    // Step 3: the renames, each target checked just before its own.
    for (size_t i = 0; i < pending.size(); ++i) {
        Pending& p = pending[i];
        std::string cause;
        bool replaced = false;
        int error = 0;
        if (p.existed || p.change->before.checked) {
            const bool found = ::lstat(p.target.c_str(), &p.checked) == 0;
            // The bytes were compared a moment ago: a file that has not been
            // touched since need not be read again.
            const bool untouched = found && p.hasFirstCheck && sameFile(p.checked, p.firstCheck);
            if (!found && errno != ENOENT)
                cause = failure("read", p.change->path, errno);
            else if (!untouched && !unchanged(p.target, p.change->path, p.change->before))
                cause = changedOnDisk(p.change->path);
            else if (p.asideIsLink && (p.checked.st_dev != p.found.st_dev || p.checked.st_ino != p.found.st_ino)) {
                // Replaced by a file of the same bytes: that one is kept aside.
                ::unlink(p.aside.c_str());
                if (::link(p.target.c_str(), p.aside.c_str()) != 0)
                    cause = failure("keep aside", p.change->path, errno);
            }
        }
        if (cause.empty() && (error = hookError(hook, TransactionStep::rename, p.change->path)))
            cause = failure(p.change->bytes ? "replace" : "remove", p.change->path, error);
        if (cause.empty())
            cause = replaceOne(p, replaced);
        if (cause.empty()) {
            p.replaced = true;
            continue;
        }
        std::vector<std::string> restored;
        std::vector<std::string> notRestored;
        std::vector<std::string> leftNew;
        if (replaced) {
            p.replaced = true;
            ++i;
        }
        for (size_t j = i; j-- > 0;) {
            Pending& done = pending[j];
            int restoreError = hookError(hook, TransactionStep::restore, done.change->path);
            if (!restoreError)
                restoreError = restore(done);
            if (restoreError) {
                notRestored.push_back(done.change->path + " (" + std::strerror(restoreError) + ")");
                leftNew.push_back(done.change->path);
            } else {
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

    // Step 4: the renames are made to last. The files stand; a failure here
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
    hookError(hook, TransactionStep::finish, {});
    for (Pending& p : pending) {
        if (!p.aside.empty())
            ::unlink(p.aside.c_str());
    }
    ::unlink(journalFile.c_str());
    if (!syncFailure.empty()) {
        std::vector<std::string> written;
        for (const FileChange& change : changes)
            written.push_back(change.path);
        throw TransactionError(syncFailure, std::move(written), {}, {});
    }
}

}  // namespace lockstep

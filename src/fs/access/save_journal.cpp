/*
 * Writes, reads and carries out the record a save keeps while it runs. journalText turns a
 * SaveJournal into one line per item, each field escaped so that it holds no whitespace, and
 * parseJournal turns that text back, refusing bad lines and any name that leaves the project.
 * writeJournal replaces the record by renaming a temporary over it. recoverInterruptedSave checks
 * that a record exists, takes the project's lock and hands over to recoverInterruptedSaveLocked,
 * which either finishes the save or undoes it. The record is removed only when every step
 * succeeded.
 */
#include "fs/access/save_journal.h"

#include "error.h"
#include "fs/access/project_lock.h"
#include "fs/access/temporary_file.h"
#include "fs/access/text_file.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace lockstep {

namespace fs = std::filesystem;

namespace {

// parseJournal refuses any text whose first line is not exactly this.
constexpr std::string_view heading = "lockstep save record 1";
// A record is a few lines per file of one save.
constexpr size_t journalSizeLimit = size_t{16} << 20;

// A field of a line: bytes that would split or end it are written %XX, and
// an empty field is "-" (a "-" of its own is escaped too).
std::string escaped(std::string_view text)
{
    // Because '-' is escaped below, a field that is just "-" can only mean empty; a value "-" is
    // written "%2D".
    if (text.empty())
        return "-";
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        // Whitespace and control bytes are escaped because fieldsOf splits at whitespace; "a b"
        // becomes "a%20b". Bytes of 0x80 and above pass through unchanged.
        if (byte <= 0x20 || byte == 0x7f || c == '%' || c == '-') {
            out.push_back('%');
            out.push_back(hex[byte >> 4]);
            out.push_back(hex[byte & 15]);
        } else {
            out.push_back(c);
        }
    }
    return out;
}

// Only uppercase hex digits are accepted, the same ones escaped writes; "%2d" is refused.
int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

std::string unescaped(std::string_view field)
{
    if (field == "-")
        return {};
    std::string out;
    for (size_t i = 0; i < field.size(); ++i) {
        if (field[i] != '%') {
            out.push_back(field[i]);
            continue;
        }
        // A '%' needs two more characters: "%4" at the end of a field throws, while "%41" gives
        // 'A' and skips past both digits.
        const int high = i + 2 < field.size() ? hexValue(field[i + 1]) : -1;
        const int low = high >= 0 ? hexValue(field[i + 2]) : -1;
        if (low < 0)
            throw Error("a field is cut short");
        out.push_back(static_cast<char>(high * 16 + low));
        i += 2;
    }
    return out;
}

// Any run of whitespace separates fields, so "root  x" reads the same as "root x".
std::vector<std::string> fieldsOf(const std::string& line)
{
    std::vector<std::string> fields;
    std::istringstream in(line);
    for (std::string field; in >> field;)
        fields.push_back(field);
    return fields;
}

// Accepts only digits, at most 20 of them; an empty field or a sign is refused.
uint64_t number(const std::string& field)
{
    if (field.empty() || field.size() > 20 || !std::all_of(field.begin(), field.end(), ::isdigit))
        throw Error("not a number: " + field);
    return std::stoull(field);
}

// {"a", "b"} gives "a, b".
std::string joined(const std::vector<std::string>& names)
{
    std::string out;
    for (const std::string& name : names)
        out.append(out.empty() ? "" : ", ").append(name);
    return out;
}

// lstat does not follow a link, so a dangling link still counts as present.
bool isOnDisk(const fs::path& path)
{
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0;
}

// The target holds what the save wrote there: its new file, or nothing for
// a file the save removes.
bool holdsNew(const fs::path& target, const SaveJournal::Target& t)
{
    // A missing target holds the new state only when the save removes a file that existed. An
    // existing target must be the very file the save wrote, matched by device and inode. Any lstat
    // error other than ENOENT counts as not new.
    struct stat info {};
    if (::lstat(target.c_str(), &info) != 0)
        return errno == ENOENT && t.temporary.empty() && t.existed;
    return !t.temporary.empty() && info.st_dev == t.newDevice && info.st_ino == t.newInode;
}

// Flushes the folder's entries so that renames and unlinks in it outlast a stop. A folder that
// cannot be opened is skipped, and fsync's result is ignored.
void syncFolder(const fs::path& folder)
{
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

constexpr std::string_view intro = "The last save of this project was interrupted";

}  // namespace

// The lock file's path with its extension replaced by ".save".
fs::path journalFileOf(const fs::path& projectDir)
{
    fs::path file = ProjectLock::lockFileOf(projectDir);
    file.replace_extension(".save");
    return file;
}

// The fields of a target line are path, temporary, aside, 1 or 0 for existed, device and inode.
// The closing "end" line lets parseJournal tell a whole record from one cut short.
std::string journalText(const SaveJournal& journal)
{
    std::string text(heading);
    text.append("\nroot ").append(escaped(journal.root));
    text.append("\nstate ").append(journal.state == SaveJournal::State::preparing ? "preparing" : "renaming");
    for (const std::string& folder : journal.createdFolders)
        text.append("\nfolder ").append(escaped(folder));
    for (const SaveJournal::Target& t : journal.targets) {
        text.append("\ntarget ")
            .append(escaped(t.path))
            .append(" ")
            .append(escaped(t.temporary))
            .append(" ")
            .append(escaped(t.aside))
            .append(t.existed ? " 1 " : " 0 ")
            .append(std::to_string(t.newDevice))
            .append(" ")
            .append(std::to_string(t.newInode));
    }
    text.append("\nend\n");
    return text;
}

SaveJournal parseJournal(const std::string& text)
{
    SaveJournal journal;
    std::istringstream in(text);
    std::string line;
    if (!std::getline(in, line) || line != heading)
        throw Error("not a save record");
    bool ended = false;
    bool rooted = false;
    while (std::getline(in, line)) {
        // Any line after "end" makes the record unreadable.
        if (ended)
            throw Error("lines after its end");
        const std::vector<std::string> fields = fieldsOf(line);
        if (fields.empty())
            throw Error("an empty line");
        const std::string& kind = fields[0];
        // Each kind needs an exact field count. If root or state appears twice, the last one wins.
        if (kind == "end" && fields.size() == 1) {
            ended = true;
        } else if (kind == "root" && fields.size() == 2) {
            journal.root = unescaped(fields[1]);
            rooted = true;
        } else if (kind == "state" && fields.size() == 2 && (fields[1] == "preparing" || fields[1] == "renaming")) {
            journal.state = fields[1] == "preparing" ? SaveJournal::State::preparing : SaveJournal::State::renaming;
        } else if (kind == "folder" && fields.size() == 2) {
            journal.createdFolders.push_back(unescaped(fields[1]));
        } else if (kind == "target" && fields.size() == 7 && (fields[4] == "0" || fields[4] == "1")) {
            journal.targets.push_back({.path = unescaped(fields[1]),
                                       .temporary = unescaped(fields[2]),
                                       .aside = unescaped(fields[3]),
                                       .existed = fields[4] == "1",
                                       .newDevice = number(fields[5]),
                                       .newInode = number(fields[6])});
        } else {
            throw Error("a line it cannot read: " + line.substr(0, 80));
        }
    }
    // A missing state line leaves the state at preparing; missing root or end lines are refused.
    if (!ended || !rooted)
        throw Error("it is cut short");
    // Every name stays inside the project: no part may climb out of it.
    auto climbs = [](const std::string& relative) {
        // "a/../b" is refused although it stays inside, because any ".." part is refused.
        const fs::path path(relative);
        return relative.empty() || path.is_absolute() ||
               std::any_of(path.begin(), path.end(), [](const fs::path& part) { return part == ".."; });
    };
    auto plainName = [](const std::string& name) {
        // Temporary and aside names must be empty or bare names, with no '/', that
        // isLockstepTemporary accepts.
        return name.empty() || (name.find('/') == std::string::npos && isLockstepTemporary(name));
    };
    for (const std::string& folder : journal.createdFolders) {
        if (climbs(folder))
            throw Error("a folder outside the project: " + folder);
    }
    for (const SaveJournal::Target& t : journal.targets) {
        if (climbs(t.path) || !plainName(t.temporary) || !plainName(t.aside))
            throw Error("a file outside the project: " + t.path);
    }
    return journal;
}

void writeJournal(const fs::path& file, const SaveJournal& journal, bool durable)
{
    const std::string text = journalText(journal);
    fs::path temporary;
    int error = 0;
    if (durable) {
        error = writeTemporaryBeside(file, text, 0600, temporary);
    } else {
        // Enough for a process that is killed: what it wrote stays in the
        // system's cache, without the wait for the disk.
        temporary = temporaryPathFor(file, randomNameLetters());
        // A random name with O_EXCL never reuses an existing file, and O_NOFOLLOW refuses a link
        // there.
        const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0) {
            error = errno;
        } else {
            // A short write may leave errno at 0, so EIO stands in.
            if (::write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size()))
                error = errno ? errno : EIO;
            if (::close(fd) != 0 && !error)
                error = errno;
            if (error)
                ::unlink(temporary.c_str());
        }
    }
    // Renaming over the last record means a reader finds either the old record whole or the new
    // one whole.
    if (!error && ::rename(temporary.c_str(), file.c_str()) != 0) {
        error = errno;
        ::unlink(temporary.c_str());
    }
    if (error)
        throw Error("cannot write the record of the save, " + file.string() + ": " + std::strerror(error));
    if (durable)
        syncFolder(file.parent_path());
}

std::optional<SaveJournal> readJournal(const fs::path& file)
{
    // A missing record is not an error.
    if (!isOnDisk(file))
        return std::nullopt;
    try {
        return parseJournal(readFile({}, file.string(), {.maxSize = journalSizeLimit}));
    } catch (const Error& error) {
        throw Error("cannot read the record of an interrupted save, " + file.string() + ": " + error.what());
    }
}

std::optional<SaveRecovery> recoverInterruptedSaveLocked(const fs::path& projectDir)
{
    fs::path file;
    fs::path root;
    try {
        file = journalFileOf(projectDir);
        // canonical throws when the folder is missing. Its result is compared with the record's
        // root.
        root = fs::canonical(projectDir);
    } catch (const std::exception&) {
        return std::nullopt;  // no folder, no record
    }
    std::optional<SaveJournal> journal;
    try {
        journal = readJournal(file);
    } catch (const Error& error) {
        // An unreadable record is left in place, unresolved.
        return SaveRecovery{std::string(error.what()) + "; remove it once the project's files are checked", false};
    }
    // Records are named after a hash of the folder's path: another folder's is
    // none of this one's business.
    if (!journal || journal->root != root.string())
        return std::nullopt;

    // With renaming and no targets, all_of is true, so the save counts as complete.
    const bool renaming = journal->state == SaveJournal::State::renaming;
    const bool complete =
        renaming && std::all_of(journal->targets.begin(), journal->targets.end(),
                                [&](const SaveJournal::Target& t) { return holdsNew(root / t.path, t); });
    std::vector<std::string> restored;
    std::vector<std::string> failures;
    std::vector<fs::path> folders;
    for (const SaveJournal::Target& t : journal->targets) {
        const fs::path target = root / t.path;
        const fs::path folder = target.parent_path();
        if (std::find(folders.begin(), folders.end(), folder) == folders.end())
            folders.push_back(folder);
        const fs::path temporary = t.temporary.empty() ? fs::path() : folder / t.temporary;
        const fs::path aside = t.aside.empty() ? fs::path() : folder / t.aside;
        // The undo applies only to targets already holding new content. The old file comes back
        // from aside, or a file that did not exist before is unlinked.
        if (!complete && renaming && holdsNew(target, t)) {
            int error = 0;
            if (!aside.empty())
                error = ::rename(aside.c_str(), target.c_str()) == 0 ? 0 : errno;
            else if (!t.existed)
                error = ::unlink(target.c_str()) == 0 || errno == ENOENT ? 0 : errno;
            if (error) {
                failures.push_back("cannot put back " + t.path + ": " + std::strerror(error));
                // After a failed put-back, the cleanup below is skipped for this target, so its
                // aside file is kept.
                continue;
            }
            restored.push_back(t.path);
        }
        // What is left of the save's own files: the new content not renamed,
        // the old file once it is no longer needed.
        for (const fs::path& own : {temporary, aside}) {
            if (!own.empty() && ::unlink(own.c_str()) != 0 && errno != ENOENT)
                failures.push_back("cannot remove " + (fs::path(t.path).parent_path() / own.filename()).string() +
                                   ": " + std::strerror(errno));
        }
    }
    // Folders were recorded outermost first, so the reverse order removes the innermost first.
    // rmdir leaves any folder that still holds entries, and its errors are ignored.
    if (!complete) {
        for (auto it = journal->createdFolders.rbegin(); it != journal->createdFolders.rend(); ++it)
            ::rmdir((root / *it).c_str());
    }
    // Each target folder was listed once, so it is synced once.
    for (const fs::path& folder : folders)
        syncFolder(folder);
    // On any failure the record stays for the next open, and the message says whether the save was
    // being finished or undone.
    if (!failures.empty()) {
        return SaveRecovery{std::string(intro) + " and could not be " + (complete ? "finished" : "undone") + ": " +
                                joined(failures) + "; its record, " + file.string() +
                                ", stays until it can be, and is tried again when the project is next opened",
                            false};
    }
    ::unlink(file.c_str());
    if (complete)
        return SaveRecovery{std::string(intro) + " after it had written every file; it is now complete"};
    // Nothing was put back, either because the state was preparing or because no target held new
    // content yet.
    if (restored.empty())
        return SaveRecovery{std::string(intro) + " before it changed any file; nothing was changed"};
    return SaveRecovery{std::string(intro) +
                        "; the files it had replaced were put back as they were: " + joined(restored)};
}

// Checking for the record before taking the lock avoids locking at all on the usual open.
std::optional<SaveRecovery> recoverInterruptedSave(const fs::path& projectDir)
{
    try {
        if (!isOnDisk(journalFileOf(projectDir)))
            return std::nullopt;
    } catch (const std::exception&) {
        return std::nullopt;
    }
    const std::optional<ProjectLock> lock = ProjectLock::tryAcquire(projectDir);
    // If another process holds the lock, a save may still be running, so its record is left alone.
    // The optional holds the lock until recovery returns.
    if (!lock)
        return std::nullopt;
    return recoverInterruptedSaveLocked(projectDir);
}

}  // namespace lockstep

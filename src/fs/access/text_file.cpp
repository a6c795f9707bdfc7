#include "fs/access/text_file.h"

#include "error.h"
#include "fs/access/temporary_file.h"
#include "fs/access/value_rules.h"
#include "large_pages.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lockstep {

namespace {

std::string failure(std::string_view verb, std::string_view relativePath, std::string_view reason)
{
    std::string message;
    message.append("cannot ").append(verb).append(" ").append(relativePath).append(": ").append(reason);
    return message;
}

// Closes a descriptor when it goes out of scope.
struct FileDescriptor {
    int fd = -1;
    ~FileDescriptor()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

int64_t nowNs()
{
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return int64_t{now.tv_sec} * 1'000'000'000 + now.tv_nsec;
}

bool isInside(const std::filesystem::path& root, const std::filesystem::path& path)
{
    auto [r, p] = std::mismatch(root.begin(), root.end(), path.begin(), path.end());
    // A root given with a final "/" ends in an empty element.
    return r == root.end() || (std::next(r) == root.end() && r->empty());
}

}  // namespace

FileStamp FileStamp::of(const struct stat& info)
{
    return {.device = info.st_dev,
            .inode = info.st_ino,
            .size = static_cast<uint64_t>(info.st_size),
            .modifiedNs = int64_t{info.st_mtim.tv_sec} * 1'000'000'000 + info.st_mtim.tv_nsec,
            .takenNs = nowNs()};
}

std::filesystem::path resolveInside(const std::filesystem::path& root, std::string_view relativePath)
{
    namespace fs = std::filesystem;
    const fs::path target = root / fs::path(std::string(relativePath));
    if (root.empty())
        return target;
    std::error_code ec;
    const fs::path realRoot = fs::canonical(root, ec);
    if (ec)
        return target;  // the read or write that follows says what is wrong with the folder
    const fs::path resolved = fs::weakly_canonical(target, ec);
    if (ec)
        return target;
    if (!isInside(realRoot, resolved))
        throw Error(std::string(relativePath) + " links outside the project");
    return resolved;
}

StampedBytes readFileStamped(const std::filesystem::path& root, std::string_view relativePath, ReadOptions options)
{
    const std::filesystem::path path = resolveInside(root, relativePath);
    // Without O_NONBLOCK, opening a FIFO waits for a writer that may never come.
    FileDescriptor file{::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY)};
    if (file.fd < 0)
        throw Error(failure("read", relativePath, std::strerror(errno)));
    StampedBytes out;
    struct stat info {};
    if (::fstat(file.fd, &info) != 0)
        throw Error(failure("read", relativePath, std::strerror(errno)));
    if (S_ISDIR(info.st_mode))
        throw Error(failure("read", relativePath, std::strerror(EISDIR)));
    if (!S_ISREG(info.st_mode))
        throw Error(failure("read", relativePath, "not a regular file"));
    const auto tooLarge = [&] {
        return Error(failure("read", relativePath, "larger than " + std::to_string(options.maxSize >> 20) + " MB"));
    };
    if (static_cast<uint64_t>(info.st_size) > options.maxSize)
        throw tooLarge();
    out.stamp = FileStamp::of(info);

    std::string& bytes = out.bytes;
    // One byte more than the file holds, so that the read which meets its
    // end needs no larger buffer: growing would copy the whole file again.
    const size_t expected = info.st_size > 0 ? static_cast<size_t>(info.st_size) + 1 : 0;
    bytes.reserve(expected);
    adviseLargePages(bytes.data(), bytes.capacity());
    bytes.resize(expected);
    size_t filled = 0;
    for (;;) {
        if (filled == bytes.size()) {
            // A file that grows while it is read is still held to the limit.
            if (filled > options.maxSize)
                throw tooLarge();
            bytes.resize(bytes.size() + 65536);
        }
        const ssize_t n = ::read(file.fd, bytes.data() + filled, bytes.size() - filled);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            throw Error(failure("read", relativePath, std::strerror(errno)));
        }
        if (n == 0)
            break;
        filled += static_cast<size_t>(n);
    }
    if (filled > options.maxSize)
        throw tooLarge();
    bytes.resize(filled);
    return out;
}

std::string readFile(const std::filesystem::path& root, std::string_view relativePath, ReadOptions options)
{
    return readFileStamped(root, relativePath, options).bytes;
}

bool isValidUtf8(std::string_view bytes)
{
    return !invalidUtf8Offset(bytes);
}

std::string readTextFile(const std::filesystem::path& root, std::string_view relativePath)
{
    std::string bytes = readFile(root, relativePath, {.maxSize = settingsFileSizeLimit});
    // A property list may be stored in its binary form, which Xcode reads
    // as well as the text one.
    if (bytes.size() >= 8 && bytes.starts_with("bplist") && std::isdigit(static_cast<unsigned char>(bytes[6])) &&
        std::isdigit(static_cast<unsigned char>(bytes[7])))
        throw Error(failure("read", relativePath,
                            "a binary property list, not text; convert it with 'plutil -convert xml1 " +
                                std::string(relativePath) + "'"));
    if (const std::optional<size_t> at = invalidUtf8Offset(bytes))
        throw Error(failure("read", relativePath, "not valid UTF-8 text (byte " + std::to_string(*at) + ")"));
    return bytes;
}

std::vector<std::string_view> splitLines(std::string_view text)
{
    std::vector<std::string_view> lines;
    size_t start = 0;
    for (;;) {
        const size_t end = text.find('\n', start);
        if (end == std::string_view::npos) {
            lines.push_back(text.substr(start));
            return lines;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
}

std::string rewriteLines(std::string_view text,
                         const std::function<std::optional<std::string>(std::string_view)>& rewrite)
{
    std::string out;
    out.reserve(text.size() + 64);
    bool first = true;
    for (std::string_view line : splitLines(text)) {
        if (!first)
            out.push_back('\n');
        first = false;
        if (std::optional<std::string> rewritten = rewrite(line))
            out.append(*rewritten);
        else
            out.append(line);
    }
    return out;
}

void writeFileAtomically(const std::filesystem::path& root, std::string_view relativePath, std::string_view bytes,
                         WriteOptions options)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    if (options.createParentFolders) {
        fs::create_directories((root / fs::path(std::string(relativePath))).parent_path(), ec);
        if (ec)
            throw Error(failure("write", relativePath, ec.message()));
    }
    // A link is written at its target, so the link itself stays a link.
    fs::path target = resolveInside(root, relativePath);
    if (root.empty()) {
        if (fs::path linked = fs::weakly_canonical(target, ec); !ec)
            target = std::move(linked);
    }
    // A FIFO, a device or a socket is not a file to replace: renaming over
    // it would take it away from whoever reads or writes it.
    struct stat info {};
    if (::stat(target.c_str(), &info) == 0 && !S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode))
        throw Error(failure("write", relativePath, "not a regular file"));
    mode_t mode = 0;
    if (const int error = replacementMode(target, mode))
        throw Error(failure("write", relativePath, std::strerror(error)));
    fs::path temporary;
    if (const int error = writeTemporaryBeside(target, bytes, mode, temporary))
        throw Error(failure("write", relativePath, std::strerror(error)));
    if (::rename(temporary.c_str(), target.c_str()) != 0) {
        const int error = errno;
        ::unlink(temporary.c_str());
        throw Error(failure("write", relativePath, std::strerror(error)));
    }
}

}  // namespace lockstep

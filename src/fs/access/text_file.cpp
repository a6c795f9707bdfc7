#include "fs/access/text_file.h"

#include "error.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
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

}  // namespace

std::string readFile(const std::filesystem::path& root, std::string_view relativePath)
{
    const std::filesystem::path path = root / std::filesystem::path(std::string(relativePath));
    FileDescriptor file{::open(path.c_str(), O_RDONLY | O_CLOEXEC)};
    if (file.fd < 0)
        throw Error(failure("read", relativePath, std::strerror(errno)));
    struct stat info {};
    if (::fstat(file.fd, &info) != 0)
        throw Error(failure("read", relativePath, std::strerror(errno)));
    if (S_ISDIR(info.st_mode))
        throw Error(failure("read", relativePath, std::strerror(EISDIR)));

    std::string bytes;
    bytes.resize(info.st_size > 0 ? static_cast<size_t>(info.st_size) : 0);
    size_t filled = 0;
    for (;;) {
        if (filled == bytes.size())
            bytes.resize(bytes.size() + 65536);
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
    bytes.resize(filled);
    return bytes;
}

bool isValidUtf8(std::string_view bytes)
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto* end = p + bytes.size();
    while (p < end) {
        // Runs of ASCII are by far the common case: take them eight bytes at a time.
        if (*p < 0x80) {
            while (end - p >= 8) {
                uint64_t word;
                std::memcpy(&word, p, 8);
                if (word & 0x8080808080808080ULL)
                    break;
                p += 8;
            }
            while (p < end && *p < 0x80)
                ++p;
            continue;
        }
        int extra = 0;
        unsigned min = 0;
        unsigned codePoint = 0;
        if ((*p & 0xE0) == 0xC0) {
            extra = 1;
            min = 0x80;
            codePoint = *p & 0x1F;
        } else if ((*p & 0xF0) == 0xE0) {
            extra = 2;
            min = 0x800;
            codePoint = *p & 0x0F;
        } else if ((*p & 0xF8) == 0xF0) {
            extra = 3;
            min = 0x10000;
            codePoint = *p & 0x07;
        } else {
            return false;
        }
        if (end - p <= extra)
            return false;
        for (int i = 1; i <= extra; ++i) {
            if ((p[i] & 0xC0) != 0x80)
                return false;
            codePoint = (codePoint << 6) | (p[i] & 0x3F);
        }
        if (codePoint < min || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF))
            return false;
        p += extra + 1;
    }
    return true;
}

std::string readTextFile(const std::filesystem::path& root, std::string_view relativePath)
{
    std::string bytes = readFile(root, relativePath);
    if (!isValidUtf8(bytes))
        throw Error(failure("read", relativePath, "not valid UTF-8 text"));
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

void writeFileAtomically(const std::filesystem::path& root, std::string_view relativePath,
                         std::string_view bytes, WriteOptions options)
{
    namespace fs = std::filesystem;
    fs::path target = root / fs::path(std::string(relativePath));

    std::error_code ec;
    if (options.createParentFolders) {
        fs::create_directories(target.parent_path(), ec);
        if (ec)
            throw Error(failure("write", relativePath, ec.message()));
    }

    // A link is written at its target, so the link itself stays a link.
    if (fs::is_symlink(fs::symlink_status(target, ec))) {
        const fs::path resolved = fs::weakly_canonical(target, ec);
        if (ec)
            throw Error(failure("write", relativePath, ec.message()));
        target = resolved;
    }

    mode_t mode = 0666;
    bool keepMode = false;
    struct stat info {};
    if (::stat(target.c_str(), &info) == 0) {
        if (S_ISDIR(info.st_mode))
            throw Error(failure("write", relativePath, std::strerror(EISDIR)));
        mode = info.st_mode & 07777;
        keepMode = true;
    }

    std::string hidden = ".";
    hidden.append(target.filename().string()).append(".lockstep-XXXXXX");
    std::string temporary = (target.parent_path() / hidden).string();
    FileDescriptor file{::mkstemp(temporary.data())};
    if (file.fd < 0)
        throw Error(failure("write", relativePath, std::strerror(errno)));

    auto abandon = [&](int error) {
        ::close(file.fd);
        file.fd = -1;
        ::unlink(temporary.c_str());
        throw Error(failure("write", relativePath, std::strerror(error)));
    };

    size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(file.fd, bytes.data() + written, bytes.size() - written);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            abandon(errno);
        }
        written += static_cast<size_t>(n);
    }
    if (::fsync(file.fd) != 0)
        abandon(errno);
    if (!keepMode)
        mode = 0666 & ~processUmask();
    if (::fchmod(file.fd, mode) != 0)
        abandon(errno);
    if (::close(file.fd) != 0) {
        file.fd = -1;
        const int error = errno;
        ::unlink(temporary.c_str());
        throw Error(failure("write", relativePath, std::strerror(error)));
    }
    file.fd = -1;
    if (::rename(temporary.c_str(), target.c_str()) != 0) {
        const int error = errno;
        ::unlink(temporary.c_str());
        throw Error(failure("write", relativePath, std::strerror(error)));
    }
}

}  // namespace lockstep

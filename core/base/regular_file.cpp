/*
 * Reads a user-named file into memory under a hard byte limit and refuses anything that is not a
 * regular file. Both entry points share Read. The whole-file read fails when the file is larger
 * than `limit`, and the head read keeps the first `limit` bytes and stops. A small holder closes
 * the descriptor on every return path, and `content` is assigned only at the end, so a failure
 * leaves it as it was.
 */
#include "base/regular_file.h"

#include "base/system_error.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qtm {

namespace {

bool Fail(std::string* error, const std::string& what)
{
    if (error != nullptr)
        *error = what;
    return false;
}

bool TooLarge(std::string* error, const std::string& path, std::size_t limit)
{
    errno = EFBIG;
    return Fail(error, path + " is larger than " + std::to_string(limit) + " bytes");
}

// Owns one descriptor and closes it on destruction; copying is deleted so it is never closed
// twice.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor()
    {
        if (fd_ >= 0)
            close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

bool Read(const std::string& path, std::size_t limit, bool wholeOnly, std::string& content, std::string* error)
{
    // Non-blocking, so that opening a FIFO with no writer cannot hang before the check below.
    const Descriptor file(open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (file.get() < 0)
        return FailWithErrno(error, "cannot open " + path);
    struct stat st{};
    if (fstat(file.get(), &st) != 0)
        return FailWithErrno(error, "cannot open " + path);
    if (S_ISDIR(st.st_mode)) {
        errno = EISDIR;
        return FailWithErrno(error, "cannot open " + path);
    }
    if (!S_ISREG(st.st_mode)) {
        errno = EINVAL;
        return Fail(error, path + " is not a regular file");
    }
    // The stat size refuses an oversized file before a byte is read, and the loop below enforces
    // the limit again.
    if (wholeOnly && static_cast<unsigned long long>(st.st_size) > limit)
        return TooLarge(error, path, limit);

    // The size may change under us: read no more than the limit whatever it says now.
    std::string bytes;
    // Reads go through a 64 KiB stack buffer whatever the limit.
    char buffer[65536];
    for (;;) {
        const ssize_t r = read(file.get(), buffer, sizeof buffer);
        if (r < 0 && errno == EINTR)
            continue;
        if (r < 0)
            return FailWithErrno(error, "cannot read " + path);
        if (r == 0)
            break;
        // room never goes below zero because the loop ends as soon as more arrives than fits. A
        // file of exactly `limit` bytes fills room to 0 and then reads 0, so it is accepted.
        const std::size_t room = limit - bytes.size();
        bytes.append(buffer, std::min(room, static_cast<std::size_t>(r)));
        // More bytes than room means the file grew past the limit. The whole-file read fails, and
        // the head read keeps what fits and stops.
        if (static_cast<std::size_t>(r) > room) {
            if (wholeOnly)
                return TooLarge(error, path, limit);
            break;
        }
    }
    content = std::move(bytes);
    return true;
}

}  // namespace

bool ReadRegularFile(const std::string& path, std::size_t limit, std::string& content, std::string* error)
{
    return Read(path, limit, true, content, error);
}

bool ReadRegularFileHead(const std::string& path, std::size_t limit, std::string& content, std::string* error)
{
    return Read(path, limit, false, content, error);
}

}  // namespace qtm

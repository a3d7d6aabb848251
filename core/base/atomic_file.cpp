#include "base/atomic_file.h"

#include "base/system_error.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

#include <utility>

namespace qtm {

namespace {

std::string FolderOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

// The file a chain of symbolic links ends at, which need not exist yet. A loop is left to fail at
// the write like any other unusable name.
std::string FinalTarget(const std::string& path)
{
    constexpr int kMostLinks = 40;
    std::string target = path;
    for (int hops = 0; hops < kMostLinks; ++hops) {
        char link[PATH_MAX];
        const ssize_t n = readlink(target.c_str(), link, sizeof link - 1);
        if (n < 0)
            break;
        std::string next(link, static_cast<std::size_t>(n));
        if (next.front() != '/')
            next = FolderOf(target) + "/" + next;
        target = next;
    }
    return target;
}

bool WriteAll(int fd, const std::string& content)
{
    std::size_t written = 0;
    while (written < content.size()) {
        const ssize_t n = write(fd, content.data() + written, content.size() - written);
        if (n > 0)
            written += static_cast<std::size_t>(n);
        else if (n < 0 && errno != EINTR)
            return false;
    }
    return fsync(fd) == 0;
}

// A file that exists but belongs to someone else cannot be given its owner back after a
// rename; it is written where it stands instead, which the user may do as well.
bool WriteInPlace(const std::string& target, const std::string& content, std::string* error)
{
    const int fd = open(target.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return FailWithErrno(error, "cannot write " + target);
    bool ok = WriteAll(fd, content);
    const int failure = errno;
    ok = close(fd) == 0 && ok;
    if (!ok) {
        errno = failure;
        return FailWithErrno(error, "cannot write " + target);
    }
    return true;
}

class TemporaryFile {
public:
    // An unnamed file in `folder` where the file system allows it, a named one beside the target
    // otherwise.
    TemporaryFile(const std::string& folder, const std::string& target)
    {
        fd_ = open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
        if (fd_ >= 0)
            return;
        name_ = target + ".XXXXXX";
        fd_ = mkostemp(name_.data(), O_CLOEXEC);
        if (fd_ < 0)
            name_.clear();
    }
    ~TemporaryFile()
    {
        if (fd_ >= 0)
            close(fd_);
        if (!name_.empty())
            unlink(name_.c_str());
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    int fd() const { return fd_; }

    // Gives the written file the target's name; the rename is the only moment the name changes.
    bool Replace(const std::string& target)
    {
        bool ok = !name_.empty() || GiveName(target);
        ok = close(std::exchange(fd_, -1)) == 0 && ok;
        ok = ok && rename(name_.c_str(), target.c_str()) == 0;
        if (ok)
            name_.clear();
        return ok;
    }

private:
    // An unnamed file is linked under a fresh name beside the target, just before the rename.
    bool GiveName(const std::string& target)
    {
        const std::string self = "/proc/self/fd/" + std::to_string(fd_);
        for (int attempt = 0; attempt < 10; ++attempt) {
            std::string candidate = target + ".XXXXXX";
            const int probe = mkostemp(candidate.data(), O_CLOEXEC);
            if (probe < 0)
                return false;
            close(probe);
            unlink(candidate.c_str());
            if (linkat(AT_FDCWD, self.c_str(), AT_FDCWD, candidate.c_str(), AT_SYMLINK_FOLLOW) == 0) {
                name_ = candidate;
                return true;
            }
            if (errno != EEXIST)
                return false;
        }
        return false;
    }

    int fd_ = -1;
    std::string name_;
};

// Gives the new file the old one's owner and group where they differ; false when that is not
// allowed.
bool TakeOwner(int fd, const struct stat& old)
{
    struct stat now{};
    if (fstat(fd, &now) != 0)
        return false;
    return (now.st_uid == old.st_uid && now.st_gid == old.st_gid) || fchown(fd, old.st_uid, old.st_gid) == 0;
}

}  // namespace

mode_t CurrentUmask()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("Umask:", 0) == 0)
            return static_cast<mode_t>(std::strtoul(line.c_str() + 6, nullptr, 8));
    return 022;
}

bool WriteFileAtomically(const std::string& path, const std::string& content, std::string* error)
{
    const std::string target = FinalTarget(path);
    struct stat old{};
    const bool exists = stat(target.c_str(), &old) == 0;
    if (exists && !S_ISREG(old.st_mode)) {
        errno = EINVAL;
        return FailWithErrno(error, "cannot write " + path);
    }
    if (exists && access(target.c_str(), W_OK) != 0)
        return FailWithErrno(error, "cannot write " + path);

    TemporaryFile file(FolderOf(target), target);
    if (file.fd() < 0)
        return FailWithErrno(error, "cannot create a file beside " + path);
    if (exists && !TakeOwner(file.fd(), old))
        return WriteInPlace(target, content, error);
    const mode_t mode = exists ? (old.st_mode & 07777) : (0666 & ~CurrentUmask());
    if (fchmod(file.fd(), mode) != 0 || !WriteAll(file.fd(), content) || !file.Replace(target))
        return FailWithErrno(error, "cannot write " + path);
    return true;
}

}  // namespace qtm

#include "base/profile_file.h"

#include "base/regular_file.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qtm {

namespace {

bool Fail(std::string* error, const std::string& what)
{
    const int failure = errno;
    if (error != nullptr)
        *error = what + ": " + std::strerror(failure);
    errno = failure;
    return false;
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
    return true;
}

bool ReplaceFile(const std::string& path, const std::string& content, std::string* error)
{
    std::string temporary = path + ".XXXXXX";
    const int fd = mkstemp(temporary.data());
    if (fd < 0)
        return Fail(error, "cannot create a file beside " + path);
    struct stat old{};
    fchmod(fd, stat(path.c_str(), &old) == 0 ? (old.st_mode & 07777) : 0644);
    bool ok = WriteAll(fd, content) && fsync(fd) == 0;
    int failure = ok ? 0 : errno;
    if (close(fd) != 0 && ok) {
        ok = false;
        failure = errno;
    }
    if (ok && rename(temporary.c_str(), path.c_str()) != 0) {
        ok = false;
        failure = errno;
    }
    if (ok)
        return true;
    unlink(temporary.c_str());
    errno = failure;
    return Fail(error, "cannot write " + path);
}

}  // namespace

std::string ProfileText(const CSimpleIniA& ini, const char* section, const char* key, const char* missing)
{
    return std::string(ini.GetValue(section, key, missing)).substr(0, kProfileValueLength);
}

bool LoadProfileForUpdate(CSimpleIniA& ini, const std::string& path, std::string* error)
{
    std::string content;
    if (!ReadRegularFile(path, kLargestTextFile, content, error))
        return errno == ENOENT;
    if (ini.LoadData(content) < 0)
        return Fail(error, "cannot read " + path);
    return true;
}

bool SaveProfile(const CSimpleIniA& ini, const std::string& path, std::string* error)
{
    std::string content;
    if (ini.Save(content) < 0) {
        errno = EINVAL;
        return Fail(error, "cannot format " + path);
    }
    return ReplaceFile(path, content, error);
}

}  // namespace qtm

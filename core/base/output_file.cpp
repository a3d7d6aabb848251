/*
 * Opens a user-named output path without blocking and without losing an existing file when
 * something fails. OpenOutputFile stats the path once and picks one of three ways: a terminal is
 * written directly, a regular file is appended to or replaced, and anything else is refused.
 * Replacing writes a temporary sibling and renames it over the path. Each way writes `first`
 * through WriteAllTo and fills OutputFile with the descriptor and the bytes now in the file.
 */
#include "base/output_file.h"

#include "base/atomic_file.h"
#include "base/string_ids.h"
#include "base/system_error.h"
#include "base/text_format.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qtm {

namespace {

bool NotAFile(const std::string& path, const StringTable& strings, std::string* error)
{
    if (error != nullptr)
        *error = FormatText(strings.Text(ids::kOutputNotAFile), {path});
    // errno is set even though no system call failed, so a caller reading errno after false still
    // finds a reason.
    errno = EINVAL;
    return false;
}

// A terminal is written as it stands: there is nothing in it to keep or replace.
bool OpenTerminal(const std::string& path, std::string_view first, const StringTable& strings, OutputFile& output,
                  std::string* error)
{
    // O_NONBLOCK keeps the open from waiting on a device, and O_NOCTTY keeps a terminal from
    // becoming the controlling one.
    const int fd = open(path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return FailWithErrno(error, path);
    if (!isatty(fd)) {
        close(fd);
        return NotAFile(path, strings, error);
    }
    // Blocking again: a busy terminal makes the writer wait, not fail.
    if (fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0 || !WriteAllTo(fd, first)) {
        FailWithErrno(error, path);
        close(fd);
        return false;
    }
    // Size 0, since a terminal holds no bytes to count.
    output = {fd, 0};
    return true;
}

bool Append(const std::string& path, std::string_view first, const StringTable& strings, OutputFile& output,
            std::string* error)
{
    const int fd = open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
    if (fd < 0)
        return FailWithErrno(error, path);
    struct stat st{};
    if (fstat(fd, &st) != 0) {
        FailWithErrno(error, path);
        close(fd);
        return false;
    }
    // The type is checked on the opened descriptor, so the file checked is the one written even if
    // the path changes meanwhile.
    if (!S_ISREG(st.st_mode)) {
        close(fd);
        return NotAFile(path, strings, error);
    }
    // The first text goes only into an empty file. Appending to a 120-byte recording writes
    // nothing now and records size 120.
    const std::string_view written = st.st_size == 0 ? first : std::string_view{};
    if (!WriteAllTo(fd, written)) {
        FailWithErrno(error, path);
        // Cutting back to the old size removes any part of `first` written before the failure.
        [[maybe_unused]] const int cut = ftruncate(fd, st.st_size);
        close(fd);
        return false;
    }
    output = {fd, st.st_size + static_cast<off_t>(written.size())};
    return true;
}

// The new file is written beside the old one and takes its name in one rename.
bool Replace(const std::string& path, const struct stat* old, std::string_view first, OutputFile& output,
             std::string* error)
{
    std::string name = path + ".XXXXXX";
    const int fd = mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0)
        return FailWithErrno(error, path);
    // mkostemp creates the file 0600, so a replaced file gets its old permission bits back and a
    // new one gets 0666 less the umask.
    const mode_t mode = old != nullptr ? (old->st_mode & 07777) : (0666 & ~CurrentUmask());
    if (fchmod(fd, mode) != 0 || !WriteAllTo(fd, first) || rename(name.c_str(), path.c_str()) != 0) {
        FailWithErrno(error, path);
        close(fd);
        // The temporary is removed, so a failed replace leaves only the old file under the path.
        unlink(name.c_str());
        return false;
    }
    output = {fd, static_cast<off_t>(first.size())};
    return true;
}

}  // namespace

bool WriteAllTo(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t n = write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR)
            continue;
        // A write of zero bytes makes no progress. EIO is set so the caller has an errno instead
        // of looping forever.
        if (n <= 0) {
            if (n == 0)
                errno = EIO;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

bool OpenOutputFile(const std::string& path, OutputStart start, std::string_view first, const StringTable& strings,
                    OutputFile& output, std::string* error)
{
    struct stat st{};
    const bool exists = stat(path.c_str(), &st) == 0;
    // A character device still has to pass isatty: /dev/null is a character device but is refused
    // as not a file.
    if (exists && S_ISCHR(st.st_mode))
        return OpenTerminal(path, first, strings, output, error);
    if (exists && !S_ISREG(st.st_mode))
        return NotAFile(path, strings, error);
    if (start == OutputStart::Append)
        return Append(path, first, strings, output, error);
    return Replace(path, exists ? &st : nullptr, first, output, error);
}

}  // namespace qtm

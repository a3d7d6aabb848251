/*
 * Turns a failed system call into one error line for the user and keeps errno for the caller.
 */
#include "base/system_error.h"

#include <cerrno>
#include <cstring>

namespace qtm {

bool FailWithErrno(std::string* error, const std::string& what)
{
    const int failure = errno;
    if (error != nullptr)
        *error = what + ": " + std::strerror(failure);
    errno = failure;
    return false;
}

}  // namespace qtm

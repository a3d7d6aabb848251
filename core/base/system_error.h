// A failed system call told as one line for the user: what was being done and the system's words.
#pragma once

#include <string>

namespace qtm {

// Puts `what` + ": " + the text of errno into *error (when given), keeps errno, returns false.
bool FailWithErrno(std::string* error, const std::string& what);

}  // namespace qtm

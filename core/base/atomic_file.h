// Replacing a file whole or not at all: the new content goes to an unnamed file beside the target
// and takes the target's name in one rename, so that a full disk, a crash or a kill never leaves
// half a file or a stray temporary one.
//
// A symbolic link is followed: its target is replaced and the link stays. An existing file keeps
// its mode and owner, and one the user may not write is refused; a new file gets the mode the
// umask allows (0666 less the umask), as any program's new file does.
#pragma once

#include <string>
#include <sys/types.h>

namespace qtm {

// False with errno kept and the reason in *error.
bool WriteFileAtomically(const std::string& path, const std::string& content, std::string* error);

// The process's umask, read without changing it (umask() would, for a moment, for every thread).
mode_t CurrentUmask();

}  // namespace qtm

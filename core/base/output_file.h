// Opening a file the program writes as it goes (a recording, a link trace) at a path the user
// named. Nothing here can block: a FIFO with no reader or a device is refused at once, and only a
// regular file or a terminal is taken.
#pragma once

#include "base/string_table.h"

#include <string>
#include <string_view>
#include <sys/types.h>

namespace qtm {

enum class OutputStart {
    Replace,  // a new file with `first` takes the name; an existing one stays whole until then
    Append,   // rows go after an existing file's; `first` only into an empty file
};

// An open output: its descriptor (-1: none) and the bytes in it.
struct OutputFile {
    int fd = -1;
    off_t size = 0;
};

// Opens `path` for writing and writes `first` as `start` says. A terminal is written as it is.
// False with the reason in *error ("PATH: why"); nothing was changed then.
bool OpenOutputFile(const std::string& path, OutputStart start, std::string_view first, const StringTable& strings,
                    OutputFile& output, std::string* error);

// Writes all of `bytes`, going on after a signal or a short write; false with errno set.
bool WriteAllTo(int fd, std::string_view bytes);

}  // namespace qtm

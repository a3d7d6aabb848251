// Reading a file the user named: only a regular file, and only up to a size that no real
// configuration comes near, so that a device (/dev/zero), a FIFO or a huge file can neither hang
// the program nor eat its memory.
#pragma once

#include <cstddef>
#include <string>

namespace qtm {

// Far above any configuration or settings file.
inline constexpr std::size_t kLargestTextFile = 4u * 1024 * 1024;

// Reads the whole file into `content`. False, with `error` saying why, when it cannot be opened or
// read, is not a regular file (errno EINVAL), or is larger than `limit` (EFBIG); `content` is
// left as it was then.
bool ReadRegularFile(const std::string& path, std::size_t limit, std::string& content, std::string* error);

// Reads at most `limit` bytes from the start of a regular file; false as above (a larger file is
// not an error here).
bool ReadRegularFileHead(const std::string& path, std::size_t limit, std::string& content, std::string* error);

}  // namespace qtm

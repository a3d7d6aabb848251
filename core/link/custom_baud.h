// Baud rates that termios has no constant for (7200, 14400, 28800, 76800, ...).
#pragma once

#include <cstdint>

namespace qtm {

// Sets both speeds of the tty to `baud` through Linux's termios2 (BOTHER); leaves every other
// termios field as it is. False with errno set when the driver refuses.
bool SetCustomBaud(int fd, std::uint32_t baud);

// The tty's output speed in baud, however it was set; 0 when it cannot be read. On the master
// of a pseudo-terminal: the speed its slave side was given.
std::uint32_t LineBaud(int fd);

}  // namespace qtm

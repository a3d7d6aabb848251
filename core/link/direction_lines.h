// The calls by which a serial port switches an RS-485 driver: the serial driver's own RS-485
// mode (struct serial_rs485) and the RTS line. The port makes them through this interface, so
// that a test can put a recorder in their place.
#pragma once

#include <linux/serial.h>

namespace qtm {

class IDirectionLines {
public:
    virtual ~IDirectionLines() = default;

    // Each returns true when done, otherwise false with errno set.
    virtual bool GetKernelRs485(int fd, serial_rs485& config) = 0;
    virtual bool SetKernelRs485(int fd, const serial_rs485& config) = 0;
    virtual bool SetRts(int fd, bool raised) = 0;
    // Waits until every byte written has left the port.
    virtual bool Drain(int fd) = 0;
};

// The system's calls (ioctl, tcdrain).
IDirectionLines& SystemDirectionLines();

}  // namespace qtm

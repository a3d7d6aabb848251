#include "link/direction_lines.h"

#include <sys/ioctl.h>
#include <termios.h>

namespace qtm {

namespace {

class SystemLines : public IDirectionLines {
public:
    bool GetKernelRs485(int fd, serial_rs485& config) override { return ioctl(fd, TIOCGRS485, &config) == 0; }
    bool SetKernelRs485(int fd, const serial_rs485& config) override
    {
        // The driver writes back what it could do; the caller's record stays as asked.
        serial_rs485 asked = config;
        return ioctl(fd, TIOCSRS485, &asked) == 0;
    }
    bool SetRts(int fd, bool raised) override
    {
        const int rts = TIOCM_RTS;
        return ioctl(fd, raised ? TIOCMBIS : TIOCMBIC, &rts) == 0;
    }
    bool Drain(int fd) override { return tcdrain(fd) == 0; }
};

}  // namespace

IDirectionLines& SystemDirectionLines()
{
    static SystemLines lines;
    return lines;
}

}  // namespace qtm

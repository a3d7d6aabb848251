#include "link/stop_wake.h"

#include <cstdint>
#include <fcntl.h>
#include <unistd.h>

namespace qtm {

namespace {

bool Prepare(int fd)
{
    return fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK) == 0 && fcntl(fd, F_SETFD, FD_CLOEXEC) == 0;
}

}  // namespace

void StopWake::Signal::operator()() const noexcept
{
    const std::uint8_t one = 1;
    // A full pipe is readable already; nothing else can go wrong that a waiter would notice.
    [[maybe_unused]] const ssize_t written = ::write(fd, &one, 1);
}

StopWake::~StopWake()
{
    callback_.reset();
    if (readFd_ >= 0) {
        ::close(readFd_);
        ::close(writeFd_);
    }
}

void StopWake::Watch(std::stop_token stop)
{
    // Waits for a Signal under way on another thread.
    callback_.reset();
    stop_ = {};
    Clear();
    if (!stop.stop_possible())
        return;
    stop_ = std::move(stop);
    if (readFd_ < 0) {
        int fds[2];
        if (::pipe(fds) != 0)
            return;
        if (!Prepare(fds[0]) || !Prepare(fds[1])) {
            ::close(fds[0]);
            ::close(fds[1]);
            return;
        }
        readFd_ = fds[0];
        writeFd_ = fds[1];
    }
    // Runs at once when the stop has been asked for already.
    callback_.emplace(stop_, Signal{writeFd_});
}

void StopWake::Clear()
{
    if (readFd_ < 0)
        return;
    std::uint8_t scratch[16];
    while (::read(readFd_, scratch, sizeof scratch) > 0) {
    }
}

}  // namespace qtm

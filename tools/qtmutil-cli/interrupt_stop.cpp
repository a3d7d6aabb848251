#include "interrupt_stop.h"

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace qtm::cli {

namespace {

// The handler's way out: one byte into a pipe, the one thing it does. One InterruptStop at a time.
int wakeWrite = -1;
int wakeRead = -1;

extern "C" void OnInterrupt(int)
{
    const int saved = errno;
    const char byte = 'i';
    [[maybe_unused]] const ssize_t written = ::write(wakeWrite, &byte, 1);
    errno = saved;
}

}  // namespace

InterruptStop::InterruptStop(std::function<void()> stop) : stop_(std::move(stop))
{
    int fds[2];
    if (::pipe(fds) != 0)
        return;  // Ctrl-C then ends the program as it always has
    for (const int fd : fds)
        fcntl(fd, F_SETFD, FD_CLOEXEC);
    fcntl(fds[1], F_SETFL, O_NONBLOCK);
    wakeRead = fds[0];
    wakeWrite = fds[1];
    struct sigaction action {};
    action.sa_handler = OnInterrupt;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, &old_);
    watcher_.Start([this](std::stop_token ending) {
        pollfd p{wakeRead, POLLIN, 0};
        while (poll(&p, 1, -1) < 0 && errno == EINTR) {
        }
        // The destructor wakes the watcher too, and says so by its stop.
        if (ending.stop_requested())
            return;
        interrupted_ = true;
        // A second Ctrl-C is not kept waiting for the stop.
        sigaction(SIGINT, &old_, nullptr);
        if (stop_)
            stop_();
    });
}

InterruptStop::~InterruptStop()
{
    if (!watcher_.Joinable())
        return;
    sigaction(SIGINT, &old_, nullptr);
    watcher_.RequestStop();
    const char byte = 'e';
    [[maybe_unused]] const ssize_t written = ::write(wakeWrite, &byte, 1);
    watcher_.Join();
    ::close(wakeRead);
    ::close(wakeWrite);
    wakeRead = wakeWrite = -1;
}

}  // namespace qtm::cli

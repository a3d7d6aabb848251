/*
 * One thread polls both masters every 20 ms and copies whatever one side's program wrote to the
 * other side's master. It records A's bytes under the mutex, so SentFromA can copy them from
 * another thread.
 */
#include "null_modem.h"

#include <cerrno>
#include <poll.h>
#include <unistd.h>

namespace qtm::test {

// thread_ is declared last, so both pairs and the mutex exist before Forward runs.
NullModem::NullModem() : thread_([this] { Forward(); }) {}

NullModem::~NullModem()
{
    stop_ = true;
    thread_.join();
}

std::vector<std::uint8_t> NullModem::SentFromA() const
{
    std::lock_guard lock(mutex_);
    return fromA_;
}

void NullModem::Forward()
{
    while (!stop_) {
        pollfd fds[2] = {{a_.Master(), POLLIN, 0}, {b_.Master(), POLLIN, 0}};
        if (poll(fds, 2, 20) <= 0)
            continue;
        bool moved = false;
        for (int side = 0; side < 2; ++side) {
            if ((fds[side].revents & POLLIN) == 0)
                continue;
            std::uint8_t buffer[1024];
            const ssize_t n = read(fds[side].fd, buffer, sizeof buffer);
            if (n <= 0)
                continue;
            // A failed or empty read leaves moved false, so that round ends in the short sleep.
            moved = true;
            if (side == 0) {
                std::lock_guard lock(mutex_);
                fromA_.insert(fromA_.end(), buffer, buffer + n);
            }
            (side == 0 ? b_ : a_).Send({buffer, static_cast<std::size_t>(n)});
        }
        // A side whose program has not opened its tty yet reports a hang-up at once.
        if (!moved)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

}  // namespace qtm::test

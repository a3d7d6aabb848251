/*
 * Owns the master side of a pseudo-terminal and publishes the slave's path for a program to open.
 * Send writes to the master until everything is written or a write fails. Receive reads up to n
 * bytes by a deadline. ReceiveFrame waits for a first byte, then keeps reading while more bytes
 * arrive within gap. HangUp closes the master early; otherwise the destructor closes it.
 */
#include "pty_pair.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <stdexcept>
#include <thread>
#include <unistd.h>

namespace qtm::test {

namespace {

bool WaitReadable(int fd, std::chrono::milliseconds timeout)
{
    pollfd p{fd, POLLIN, 0};
    int r;
    do {
        r = poll(&p, 1, static_cast<int>(timeout.count()));
    } while (r < 0 && errno == EINTR);
    if (r > 0 && (p.revents & POLLIN) == 0) {
        // No slave open: poll() reports the hang-up at once; do not spin on it.
        std::this_thread::sleep_for(std::min(timeout, std::chrono::milliseconds(10)));
        return false;
    }
    return r > 0;
}

}  // namespace

PtyPair::PtyPair()
{
    master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0)
        throw std::runtime_error("cannot open a pseudo-terminal");
    char name[128];
    if (ptsname_r(master_, name, sizeof name) != 0)
        throw std::runtime_error("cannot name the pseudo-terminal");
    slavePath_ = name;
}

PtyPair::~PtyPair()
{
    if (master_ >= 0)
        close(master_);
}

void PtyPair::HangUp()
{
    if (master_ >= 0)
        close(master_);
    master_ = -1;
}

void PtyPair::Send(std::span<const std::uint8_t> bytes) const
{
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        const ssize_t w = write(master_, bytes.data() + sent, bytes.size() - sent);
        // An interrupted write is retried; any other failure drops the rest of the bytes.
        if (w < 0 && errno == EINTR)
            continue;
        if (w <= 0)
            return;
        sent += static_cast<std::size_t>(w);
    }
}

std::vector<std::uint8_t> PtyPair::Receive(std::size_t n, std::chrono::milliseconds timeout) const
{
    std::vector<std::uint8_t> bytes;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (bytes.size() < n) {
        // The remaining time is recomputed each round, so the waits across all reads stay within
        // timeout.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0 || !WaitReadable(master_, left))
            break;
        std::uint8_t buffer[1024];
        // Reading no more than is still wanted leaves later bytes for the next call; asking for 5
        // when 3 have arrived reads at most 2 next.
        const ssize_t r = read(master_, buffer, std::min(sizeof buffer, n - bytes.size()));
        if (r <= 0)
            break;
        bytes.insert(bytes.end(), buffer, buffer + r);
    }
    return bytes;
}

std::vector<std::uint8_t> PtyPair::ReceiveFrame(std::chrono::milliseconds timeout, std::chrono::milliseconds gap) const
{
    std::vector<std::uint8_t> bytes;
    if (!WaitReadable(master_, timeout))
        return bytes;
    do {
        std::uint8_t buffer[1024];
        const ssize_t r = read(master_, buffer, sizeof buffer);
        if (r <= 0)
            break;
        bytes.insert(bytes.end(), buffer, buffer + r);
    } while (WaitReadable(master_, gap));
    return bytes;
}

}  // namespace qtm::test

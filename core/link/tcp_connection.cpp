#include "link/tcp_connection.h"

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace qtm {

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kKeepAliveIdleSeconds = 10;
constexpr int kKeepAliveIntervalSeconds = 5;
constexpr int kKeepAliveProbes = 4;

// What a resolution that runs on its own thread hands over; shared, because a resolver that is
// still busy when the caller gives up finishes on its own and must find it alive.
struct Resolution {
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    int status = 0;
    int systemError = 0;  // errno of the resolver's thread, for EAI_SYSTEM
    addrinfo* addresses = nullptr;

    ~Resolution()
    {
        if (addresses != nullptr)
            freeaddrinfo(addresses);
    }
};

// getaddrinfo() has no time-out of its own (a resolver that does not answer keeps it for as
// long as resolv.conf says, per server and attempt); it runs on a thread of its own, and the
// caller waits for it no longer than `deadline`.
// The end of the next slice of a wait that shares its time with `waitHook`: `deadline` itself
// when there is none to share with.
Clock::time_point SliceEnd(Clock::time_point deadline, const std::function<void()>& waitHook)
{
    return waitHook ? std::min(deadline, Clock::now() + kConnectWaitSlice) : deadline;
}

std::shared_ptr<Resolution> Resolve(const NetworkEndpoint& endpoint, Clock::time_point deadline,
                                    const std::function<void()>& waitHook)
{
    auto resolution = std::make_shared<Resolution>();
    std::thread([resolution, host = endpoint.host, port = std::to_string(endpoint.port)] {
        addrinfo hints{};
        hints.ai_family = AF_UNSPEC;
        hints.ai_socktype = SOCK_STREAM;
        hints.ai_flags = AI_NUMERICSERV;
        addrinfo* found = nullptr;
        const int status = getaddrinfo(host.c_str(), port.c_str(), &hints, &found);
        const int systemError = errno;
        std::lock_guard lock(resolution->mutex);
        resolution->status = status;
        resolution->systemError = systemError;
        resolution->addresses = found;
        resolution->finished = true;
        resolution->done.notify_all();
    }).detach();
    std::unique_lock lock(resolution->mutex);
    while (!resolution->done.wait_until(lock, SliceEnd(deadline, waitHook), [&] { return resolution->finished; })) {
        if (Clock::now() >= deadline)
            return nullptr;
        lock.unlock();
        waitHook();
        lock.lock();
    }
    return resolution;
}

int MillisecondsLeft(Clock::time_point deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return static_cast<int>(std::clamp<long long>(left, 0, 1'000'000'000));
}

// Connects one address without blocking past `deadline`; the socket, or -1 with errno.
int ConnectOne(const addrinfo& address, Clock::time_point deadline, const std::function<void()>& waitHook)
{
    const int fd = socket(address.ai_family, address.ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, address.ai_protocol);
    if (fd < 0)
        return -1;
    auto fail = [fd](int error) {
        close(fd);
        errno = error;
        return -1;
    };
    if (connect(fd, address.ai_addr, address.ai_addrlen) != 0) {
        if (errno != EINPROGRESS)
            return fail(errno);
        pollfd p{fd, POLLOUT, 0};
        int ready = 0;
        for (;;) {
            ready = poll(&p, 1, MillisecondsLeft(SliceEnd(deadline, waitHook)));
            if (ready < 0 && errno == EINTR)
                continue;
            if (ready != 0 || Clock::now() >= deadline)
                break;
            waitHook();
        }
        if (ready == 0)
            return fail(ETIMEDOUT);
        int error = 0;
        socklen_t length = sizeof error;
        if (ready < 0 || getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0)
            return fail(errno);
        if (error != 0)
            return fail(error);
    }
    // A device server that is switched off or cut off is found by keep-alive even while the
    // link is idle; a request goes out at once rather than waiting to be joined by more bytes.
    // The system's first probe comes after two idle hours: a link that waits between commands
    // learns of a dead server within about half a minute instead.
    const int on = 1;
    setsockopt(fd, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof on);
    setsockopt(fd, IPPROTO_TCP, TCP_KEEPIDLE, &kKeepAliveIdleSeconds, sizeof kKeepAliveIdleSeconds);
    setsockopt(fd, IPPROTO_TCP, TCP_KEEPINTVL, &kKeepAliveIntervalSeconds, sizeof kKeepAliveIntervalSeconds);
    setsockopt(fd, IPPROTO_TCP, TCP_KEEPCNT, &kKeepAliveProbes, sizeof kKeepAliveProbes);
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    return fd;
}

}  // namespace

int ConnectTcp(const NetworkEndpoint& endpoint, std::chrono::milliseconds limit, const std::function<void()>& waitHook)
{
    const auto deadline = Clock::now() + limit;
    const std::shared_ptr<Resolution> resolution = Resolve(endpoint, deadline, waitHook);
    if (!resolution) {
        errno = ETIMEDOUT;
        return -1;
    }
    if (resolution->status != 0) {
        errno = resolution->status == EAI_SYSTEM ? resolution->systemError : ENXIO;
        return -1;
    }
    int error = EHOSTUNREACH;
    for (const addrinfo* a = resolution->addresses; a != nullptr; a = a->ai_next) {
        const int fd = ConnectOne(*a, deadline, waitHook);
        if (fd >= 0)
            return fd;
        error = errno;
        if (error == ETIMEDOUT)
            break;
    }
    errno = error;
    return -1;
}

void AcknowledgeAtOnce(int socket)
{
    const int on = 1;
    setsockopt(socket, IPPROTO_TCP, TCP_QUICKACK, &on, sizeof on);
}

ssize_t SendSome(int socket, const std::uint8_t* bytes, std::size_t count)
{
    return send(socket, bytes, count, MSG_NOSIGNAL);
}

}  // namespace qtm

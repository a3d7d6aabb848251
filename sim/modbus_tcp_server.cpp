#include "modbus_tcp_server.h"

#include "mbap.h"

#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace qtm::sim {

namespace {

std::string ErrnoText(const char* what)
{
    return std::string(what) + ": " + std::strerror(errno);
}

}  // namespace

ModbusTcpServer::~ModbusTcpServer()
{
    Stop();
}

bool ModbusTcpServer::Start(std::uint16_t port, std::string* error)
{
    auto fail = [&](const std::string& why) {
        if (error != nullptr)
            *error = why;
        for (int* fd : {&listener_, &wakeFd_}) {
            if (*fd >= 0)
                close(*fd);
            *fd = -1;
        }
        return false;
    };
    listener_ = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (listener_ < 0)
        return fail(ErrnoText("cannot open a socket for Modbus TCP"));
    // A module started again at once finds its port free, not held by the last run's closed connections.
    const int on = 1;
    setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    socklen_t length = sizeof address;
    if (bind(listener_, reinterpret_cast<sockaddr*>(&address), length) != 0)
        return fail(ErrnoText(("cannot listen for Modbus TCP on 127.0.0.1:" + std::to_string(port)).c_str()));
    if (listen(listener_, SOMAXCONN) != 0 || getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return fail(ErrnoText("cannot listen for Modbus TCP"));
    wakeFd_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (wakeFd_ < 0)
        return fail(ErrnoText("cannot make an event descriptor"));
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { Serve(); });
    return true;
}

void ModbusTcpServer::Stop()
{
    if (wakeFd_ >= 0) {
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t w = write(wakeFd_, &one, sizeof one);
    }
    if (thread_.joinable())
        thread_.join();
    while (!clients_.empty())
        Close(clients_.size() - 1);
    for (int* fd : {&listener_, &wakeFd_}) {
        if (*fd >= 0)
            close(*fd);
        *fd = -1;
    }
    port_ = 0;
}

void ModbusTcpServer::DropClients()
{
    // Shut down, not closed: the server's thread sees the end and closes the socket itself, so no
    // descriptor number it still polls is freed under it.
    std::lock_guard lock(clientsMutex_);
    for (const Client& client : clients_)
        shutdown(client.fd, SHUT_RDWR);
}

void ModbusTcpServer::Serve()
{
    std::vector<pollfd> fds;
    for (;;) {
        // The wake-up, the listener, then the clients in their order.
        fds.assign({{wakeFd_, POLLIN, 0}, {listener_, POLLIN, 0}});
        for (const Client& client : clients_)
            fds.push_back({client.fd, POLLIN, 0});
        const int r = poll(fds.data(), fds.size(), -1);
        if (r < 0 && errno == EINTR)
            continue;
        if (r < 0 || fds[0].revents != 0)
            return;
        // From the last client to the first, so that closing one leaves the others' places.
        for (std::size_t i = fds.size() - 1; i >= 2; --i)
            if (fds[i].revents != 0 && !Receive(clients_[i - 2]))
                Close(i - 2);
        if ((fds[1].revents & POLLIN) != 0)
            Accept();
    }
}

void ModbusTcpServer::Accept()
{
    const int fd = accept4(listener_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0)
        return;  // the client gave up already, or no descriptor is left: the listener stays open
    std::lock_guard lock(clientsMutex_);
    clients_.push_back({fd, {}});
}

bool ModbusTcpServer::Receive(Client& client)
{
    std::uint8_t buffer[1024];
    const ssize_t n = recv(client.fd, buffer, sizeof buffer, 0);
    if (n < 0)
        return errno == EAGAIN || errno == EINTR;
    if (n == 0)
        return false;  // the client closed, or DropClients cut it
    client.received.insert(client.received.end(), buffer, buffer + n);

    // Requests that arrived together are answered one after the other.
    while (client.received.size() >= kMbapHeaderLength) {
        const MbapHeader header = ReadMbapHeader(client.received);
        // Not Modbus TCP, or out of step with the stream: nothing after it can be trusted.
        if (!IsModbusRequest(header))
            return false;
        const std::size_t length = kMbapHeaderLength - 1 + header.length;
        if (client.received.size() < length)
            return true;
        const Block request(client.received.begin(), client.received.begin() + static_cast<std::ptrdiff_t>(length));
        client.received.erase(client.received.begin(), client.received.begin() + static_cast<std::ptrdiff_t>(length));

        // A slave that stays silent leaves the client to its own time-out. A real gateway may
        // answer exception 11 (target failed to respond) instead; a client must cope with both.
        const Block line = exchange_(RtuFromMbap(request));
        const auto reply = MbapFromRtu(header, line);
        if (!reply)
            continue;
        // A reply is a few hundred bytes at most: one that does not fit the socket's buffer at
        // once means a client that reads nothing, and it is let go rather than waited for.
        const ssize_t sent = send(client.fd, reply->data(), reply->size(), MSG_NOSIGNAL);
        if (sent != static_cast<ssize_t>(reply->size()))
            return false;
    }
    return true;
}

void ModbusTcpServer::Close(std::size_t index)
{
    std::lock_guard lock(clientsMutex_);
    close(clients_[index].fd);
    clients_.erase(clients_.begin() + static_cast<std::ptrdiff_t>(index));
}

}  // namespace qtm::sim

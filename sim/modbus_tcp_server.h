// Modbus TCP on loopback in front of the virtual module, as a gateway to its RS485 line: each
// request is passed on to the line as an RTU frame, and the line's reply goes back to the client
// that asked. Listens on 127.0.0.1 only: the server asks no one who they are.
#pragma once

#include "module_memory.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace qtm::sim {

class ModbusTcpServer {
public:
    // Passes an RTU request frame to the line and returns the reply; empty when no slave answers.
    // Called on the server's thread, one request at a time, as a gateway has one line.
    using LineExchange = std::function<Block(const Block& request)>;

    explicit ModbusTcpServer(LineExchange exchange) : exchange_(std::move(exchange)) {}
    ~ModbusTcpServer();
    ModbusTcpServer(const ModbusTcpServer&) = delete;
    ModbusTcpServer& operator=(const ModbusTcpServer&) = delete;

    // Listens on 127.0.0.1:port (0: a free port the system picks) and serves on a thread of its
    // own. False with the reason in *error.
    bool Start(std::uint16_t port, std::string* error);
    // Closes the listener and every connection.
    void Stop();

    // The port listened on; 0 while stopped.
    std::uint16_t Port() const { return port_; }

    // Cuts every connection open now, as a gateway that drops them; new ones are still accepted.
    void DropClients();

private:
    struct Client {
        int fd;
        Block received;  // bytes of a request not yet complete
    };

    void Serve();
    void Accept();
    // Reads what the client sent and answers each whole request; false when the connection ends.
    bool Receive(Client& client);
    void Close(std::size_t index);

    LineExchange exchange_;
    int listener_ = -1;
    int wakeFd_ = -1;  // an eventfd that Stop signals
    std::uint16_t port_ = 0;
    std::thread thread_;

    // Changed on the server's thread only, under the lock, so that DropClients sees open sockets.
    std::mutex clientsMutex_;
    std::vector<Client> clients_;
};

}  // namespace qtm::sim

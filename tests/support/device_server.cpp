#include "device_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <thread>
#include <vector>

namespace qtm::test {

namespace {

sockaddr_in Loopback(std::uint16_t port)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    return address;
}

// A port no one listens on now, for the device server to take; 0 when there is none.
std::uint16_t FreeLoopbackPort()
{
    const int s = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address = Loopback(0);
    socklen_t length = sizeof address;
    const bool bound = bind(s, reinterpret_cast<sockaddr*>(&address), length) == 0 &&
                       getsockname(s, reinterpret_cast<sockaddr*>(&address), &length) == 0;
    close(s);
    return bound ? ntohs(address.sin_port) : 0;
}

bool Listening(std::uint16_t port)
{
    const int s = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const sockaddr_in address = Loopback(port);
    const bool connected = connect(s, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    close(s);
    return connected;
}

}  // namespace

DeviceServer::DeviceServer(const std::string& ser2net, const std::string& device, const DeviceServerMode& mode,
                           Forwarding forwarding)
{
    const bool immediate = forwarding == Forwarding::Immediate;
    const std::uint16_t port = FreeLoopbackPort();
    name_ = std::string(mode.scheme) + "127.0.0.1:" + std::to_string(port);
    if (port == 0)
        return;
    folder_ = std::filesystem::temp_directory_path() / ("qtm-ser2net-" + std::to_string(port));
    std::filesystem::create_directories(folder_);
    const std::filesystem::path config = folder_ / "ser2net.yaml";
    std::ofstream(config) << "%YAML 1.1\n---\n"
                          << "connection: &module\n"
                          << "  accepter: " << mode.accepter << (immediate ? "(nodelay)" : "") << ",127.0.0.1,"
                          << port << "\n"
                          << "  connector: serialdev," << device << ",9600n81,local\n"
                          << "  options:\n"
                          << "    kickolduser: true\n"
                          << (immediate ? "    chardelay: false\n" : "");
    process_ = std::make_unique<ChildProcess>(
        ser2net, std::vector<std::string>{"-n", "-u", "-c", config.string(), "-P", (folder_ / "pid").string()});
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!(listens_ = Listening(port)) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
}

DeviceServer::~DeviceServer()
{
    process_.reset();
    if (!folder_.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
}

void DeviceServer::Stop()
{
    if (process_)
        process_->Finish(SIGTERM);
}

}  // namespace qtm::test

/*
 * Runs ser2net as a child process on a free loopback port, configured by a YAML file written to a
 * temporary folder. It then probes by connecting until the server listens or five seconds pass.
 * The name is built first, so it exists even when no port was found; in that case nothing starts
 * and Listens stays false.
 */
#include "device_server.h"

#include "loopback.h"

#include <unistd.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <thread>
#include <vector>

namespace qtm::test {

namespace {

bool Listening(std::uint16_t port)
{
    const int s = ConnectLoopback(port);
    if (s >= 0)
        close(s);
    return s >= 0;
}

}  // namespace

DeviceServer::DeviceServer(const std::string& ser2net, const std::string& device, const DeviceServerMode& mode,
                           SecondClient second)
{
    const std::uint16_t port = FreeLoopbackPort();
    name_ = std::string(mode.scheme) + "127.0.0.1:" + std::to_string(port);
    if (port == 0)
        return;
    const std::string config = folder_.File("ser2net.yaml");
    std::ofstream(config) << "%YAML 1.1\n---\n"
                          << "connection: &module\n"
                          << "  accepter: " << mode.accepter << ",127.0.0.1," << port << "\n"
                          << "  connector: serialdev," << device << ",9600n81,local\n"
                          << "  options:\n"
                          << "    kickolduser: " << (second == SecondClient::TakesOver ? "true" : "false") << "\n";
    process_ = std::make_unique<ChildProcess>(
        ser2net, std::vector<std::string>{"-n", "-u", "-c", config, "-P", folder_.File("pid")});
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // Each probe opens and closes a real connection, which the server sees as a client.
    while (!(listens_ = Listening(port)) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
}

DeviceServer::~DeviceServer() = default;

void DeviceServer::Stop()
{
    // SIGTERM lets ser2net exit by itself, and Finish waits up to kProgramWait for it.
    if (process_)
        process_->Finish(SIGTERM);
}

}  // namespace qtm::test

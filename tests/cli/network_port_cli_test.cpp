// qtmutil-cli reaching the virtual module through a serial device server: ser2net in raw mode in
// front of the module's pseudo-terminal, on loopback.
#include "child_process.h"
#include "csv_reader.h"
#include "sim/virtual_module.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>

using namespace qtm;
using test::RunProgram;
using test::RunResult;

namespace {

// A port no one listens on now, for the device server to take.
std::uint16_t FreeLoopbackPort()
{
    const int s = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    const bool bound = bind(s, reinterpret_cast<sockaddr*>(&address), length) == 0 &&
                       getsockname(s, reinterpret_cast<sockaddr*>(&address), &length) == 0;
    close(s);
    return bound ? ntohs(address.sin_port) : 0;
}

bool Listening(std::uint16_t port)
{
    const int s = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    const bool connected = connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    close(s);
    return connected;
}

class NetworkCli : public ::testing::Test {
protected:
    void SetUp() override
    {
        module_ = std::make_unique<sim::VirtualModule>(sim::VirtualModuleOptions{});
        std::string error;
        ASSERT_TRUE(module_->Start(&error)) << error;
        const std::uint16_t port = FreeLoopbackPort();
        ASSERT_NE(port, 0);
        name_ = "tcp://127.0.0.1:" + std::to_string(port);
        const std::string folder = ::testing::TempDir() + "ser2net-" + std::to_string(port);
        std::filesystem::create_directories(folder);
        std::ofstream(folder + "/ser2net.yaml") << "%YAML 1.1\n---\n"
                                                   "connection: &module\n"
                                                   "  accepter: tcp,127.0.0.1," << port << "\n"
                                                   "  connector: serialdev," << module_->DevicePath() << ",9600n81,local\n"
                                                   "  options:\n"
                                                   "    kickolduser: true\n";
        server_ = std::make_unique<test::ChildProcess>(
            SER2NET_BINARY, std::vector<std::string>{"-n", "-u", "-c", folder + "/ser2net.yaml", "-P", folder + "/pid"});
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!Listening(port) && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        ASSERT_TRUE(Listening(port)) << "ser2net does not listen on " << name_;
    }

    RunResult Cmd(const std::string& port, std::vector<std::string> args)
    {
        args.insert(args.begin(), {"--port", port, "--pre-read-wait", "0", "--timeout", "1000", "--lang", "en"});
        return RunProgram(QTMUTIL_CLI_BINARY, std::move(args));
    }

    std::unique_ptr<sim::VirtualModule> module_;
    std::unique_ptr<test::ChildProcess> server_;
    std::string name_;
};

std::size_t Count(const std::string& text, const std::string& part)
{
    std::size_t n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++n;
    return n;
}

}  // namespace

TEST_F(NetworkCli, ReadConfigGivesWhatThePseudoTerminalGives)
{
    const RunResult direct = Cmd(module_->DevicePath(), {"--json", "read-config"});
    ASSERT_EQ(direct.status, 0) << direct.err;
    const RunResult network = Cmd(name_, {"--json", "read-config"});
    ASSERT_EQ(network.status, 0) << network.err;
    EXPECT_EQ(network.out, direct.out);
}

TEST_F(NetworkCli, SaveConfigChangesTheModule)
{
    const RunResult save = Cmd(name_, {"--yes", "save-config", "--set", "devaddress=9"});
    ASSERT_EQ(save.status, 0) << save.err;
    EXPECT_EQ(module_->Memory().config[49], 9);
}

// The device server going away in the middle of a monitor: the run ends, failed, with one
// message that names the server.
TEST_F(NetworkCli, ACutConnectionEndsTheMonitorWithOneMessage)
{
    const std::string path = ::testing::TempDir() + "network-monitor.csv";
    std::remove(path.c_str());
    test::ChildProcess run(QTMUTIL_CLI_BINARY, {"--port", name_, "--pre-read-wait", "0", "--timeout", "1000", "--lang",
                                                "en", "monitor", "--cycles", "100000", "--csv", path});
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (Count(test::ReadWholeFile(path), "\r\n") < 2 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_GE(Count(test::ReadWholeFile(path), "\r\n"), 2u) << "no cycle recorded";
    server_->Finish(SIGTERM);
    EXPECT_EQ(run.Finish(), 1) << run.Err();
    EXPECT_EQ(Count(run.Err(), "The connection to " + name_ + " has been lost"), 1u) << run.Err();
    EXPECT_NE(run.Err().find("ABORTED"), std::string::npos) << run.Err();
}

TEST_F(NetworkCli, ABadNameIsRefusedBeforeAnythingIsSent)
{
    const RunResult r = Cmd("tcp://127.0.0.1:70000", {"read-config"});
    EXPECT_EQ(r.status, 2) << r.err;
    EXPECT_NE(r.err.find("\"tcp://127.0.0.1:70000\" is not a network port name."), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("a number from 1 to 65535"), std::string::npos) << r.err;
}

// qtmutil-cli reaching the virtual module through a serial device server: ser2net in raw mode in
// front of the module's pseudo-terminal, on loopback.
#include "child_process.h"
#include "csv_reader.h"
#include "loopback.h"
#include "link/line_settings.h"
#include "sim/virtual_module.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <thread>

using namespace qtm;
using test::RunProgram;
using test::RunResult;

namespace {

bool Listening(std::uint16_t port)
{
    const int s = test::ConnectLoopback(port);
    if (s >= 0)
        close(s);
    return s >= 0;
}

// ser2net in front of a pseudo-terminal on loopback, in raw or in RFC 2217 mode (its accepter).
// It may hold the terminal while it runs: what is compared with a direct read is read before.
class DeviceServer {
public:
    DeviceServer(const std::string& device, const std::string& accepter, const std::string& scheme)
    {
        const std::uint16_t port = test::FreeLoopbackPort();
        EXPECT_NE(port, 0);
        name_ = scheme + "127.0.0.1:" + std::to_string(port);
        const std::string folder = ::testing::TempDir() + "ser2net-" + std::to_string(port);
        std::filesystem::create_directories(folder);
        std::ofstream(folder + "/ser2net.yaml") << "%YAML 1.1\n---\n"
                                                   "connection: &module\n"
                                                   "  accepter: " << accepter << ",127.0.0.1," << port << "\n"
                                                   "  connector: serialdev," << device << ",9600n81,local\n"
                                                   "  options:\n"
                                                   "    kickolduser: true\n";
        process_ = std::make_unique<test::ChildProcess>(
            SER2NET_BINARY, std::vector<std::string>{"-n", "-u", "-c", folder + "/ser2net.yaml", "-P", folder + "/pid"});
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!Listening(port) && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        EXPECT_TRUE(Listening(port)) << "ser2net does not listen on " << name_;
    }

    const std::string& Name() const { return name_; }
    void Stop() { process_->Finish(SIGTERM); }

private:
    std::string name_;
    std::unique_ptr<test::ChildProcess> process_;
};

struct ServerMode {
    const char* name;
    const char* accepter;
    const char* scheme;
};

constexpr ServerMode kRaw{"Raw", "tcp", "tcp://"};
constexpr ServerMode kRfc2217{"Rfc2217", "telnet(rfc2217),tcp", "rfc2217://"};

RunResult Cmd(const std::string& port, std::vector<std::string> args, const std::string& timeoutMs = "1000")
{
    args.insert(args.begin(), {"--port", port, "--pre-read-wait", "0", "--timeout", timeoutMs, "--lang", "en"});
    return RunProgram(QTMUTIL_CLI_BINARY, std::move(args));
}

std::unique_ptr<sim::VirtualModule> StartModule(sim::VirtualModuleOptions options = {})
{
    auto module = std::make_unique<sim::VirtualModule>(std::move(options));
    std::string error;
    EXPECT_TRUE(module->Start(&error)) << error;
    return module;
}

class NetworkCli : public ::testing::TestWithParam<ServerMode> {
protected:
    void SetUp() override { module_ = StartModule(); }

    void StartServer()
    {
        server_ = std::make_unique<DeviceServer>(module_->DevicePath(), GetParam().accepter, GetParam().scheme);
        name_ = server_->Name();
    }

    std::unique_ptr<sim::VirtualModule> module_;
    std::unique_ptr<DeviceServer> server_;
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

TEST_P(NetworkCli, ReadConfigGivesWhatThePseudoTerminalGives)
{
    const RunResult direct = Cmd(module_->DevicePath(), {"--json", "read-config"});
    ASSERT_EQ(direct.status, 0) << direct.err;
    StartServer();
    const RunResult network = Cmd(name_, {"--json", "read-config"});
    ASSERT_EQ(network.status, 0) << network.err;
    EXPECT_EQ(network.out, direct.out);
}

TEST_P(NetworkCli, ReadChannelsGivesWhatThePseudoTerminalGives)
{
    const RunResult direct = Cmd(module_->DevicePath(), {"--json", "read-channels", "--from", "0", "--to", "9"});
    ASSERT_EQ(direct.status, 0) << direct.err;
    StartServer();
    const RunResult network = Cmd(name_, {"--json", "read-channels", "--from", "0", "--to", "9"});
    ASSERT_EQ(network.status, 0) << network.err;
    EXPECT_EQ(network.out, direct.out);
}

TEST_P(NetworkCli, SaveConfigChangesTheModule)
{
    StartServer();
    const RunResult save = Cmd(name_, {"--yes", "save-config", "--set", "devaddress=9"});
    ASSERT_EQ(save.status, 0) << save.err;
    EXPECT_EQ(module_->Memory().config[49], 9);
}

// The device server going away in the middle of a monitor: the run ends, failed, with one
// message that names the server.
TEST_P(NetworkCli, ACutConnectionEndsTheMonitorWithOneMessage)
{
    StartServer();
    const std::string path = ::testing::TempDir() + "network-monitor.csv";
    std::remove(path.c_str());
    test::ChildProcess run(QTMUTIL_CLI_BINARY, {"--port", name_, "--pre-read-wait", "0", "--timeout", "1000", "--lang",
                                                "en", "monitor", "--cycles", "100000", "--csv", path});
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (Count(test::ReadWholeFile(path), "\r\n") < 2 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_GE(Count(test::ReadWholeFile(path), "\r\n"), 2u) << "no cycle recorded";
    server_->Stop();
    EXPECT_EQ(run.Finish(), 1) << run.Err();
    EXPECT_EQ(Count(run.Err(), "The connection to " + name_ + " has been lost"), 1u) << run.Err();
    EXPECT_NE(run.Err().find("ABORTED"), std::string::npos) << run.Err();
}

TEST(NetworkPortCli, ABadNameIsRefusedBeforeAnythingIsSent)
{
    const RunResult r = Cmd("tcp://127.0.0.1:70000", {"read-config"});
    EXPECT_EQ(r.status, 2) << r.err;
    EXPECT_NE(r.err.find("\"tcp://127.0.0.1:70000\" is not a network port name."), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("a number from 1 to 65535"), std::string::npos) << r.err;
}

INSTANTIATE_TEST_SUITE_P(DeviceServers, NetworkCli, ::testing::Values(kRaw, kRfc2217),
                         [](const auto& info) { return std::string(info.param.name); });

std::string BaudIndex(std::uint32_t baud)
{
    const auto list = BaudRateList();
    return std::to_string(std::find(list.begin(), list.end(), baud) - list.begin());
}

// Only RFC 2217 takes the line to the module's: a module at 19200 behind a device server set
// for 9600 answers through it alone (the virtual bus hears only at the pseudo-terminal's rate).
TEST(NetworkPortCli, ThroughRfc2217TheDeviceServersLineFollowsTheProgram)
{
    sim::VirtualModuleOptions options;
    options.bus = {{7, 19200, Parity::None}};
    const auto module = StartModule(options);
    const std::vector<std::string> poll = {"--json", "modbus-poll", "--cycles", "1", "--address", "7",
                                           "--channels", "100", "--baud-index", BaudIndex(19200)};
    DeviceServer rfc2217(module->DevicePath(), kRfc2217.accepter, kRfc2217.scheme);
    const RunResult followed = Cmd(rfc2217.Name(), poll);
    EXPECT_EQ(followed.status, 0) << followed.err;
    rfc2217.Stop();
    DeviceServer raw(module->DevicePath(), kRaw.accepter, kRaw.scheme);
    // Every request waits its whole time-out there: a short one keeps the run short.
    const RunResult fixed = Cmd(raw.Name(), poll, "200");
    EXPECT_EQ(fixed.status, 1) << fixed.err;
    EXPECT_NE(fixed.err.find("10 of 10 in the last"), std::string::npos) << fixed.err;
}

// The virtual module behind a Modbus TCP gateway of its own, on loopback.
class GatewayCli : public ::testing::Test {
protected:
    void SetUp() override
    {
        sim::VirtualModuleOptions options;
        options.modbusTcpPort = 0;
        options.log = [this](const std::string& line) {
            std::lock_guard lock(logMutex_);
            requests_ += line.starts_with("Rx") ? 1 : 0;
        };
        module_ = StartModule(options);
        name_ = "modbus-tcp://127.0.0.1:" + std::to_string(module_->ModbusTcpPort());
    }

    int Requests()
    {
        std::lock_guard lock(logMutex_);
        return requests_;
    }

    std::mutex logMutex_;
    int requests_ = 0;
    std::unique_ptr<sim::VirtualModule> module_;
    std::string name_;
};

TEST_F(GatewayCli, ModbusPollGivesTheRowsOfTheSerialLine)
{
    const RunResult direct = Cmd(module_->DevicePath(), {"--json", "modbus-poll", "--cycles", "1"});
    ASSERT_EQ(direct.status, 0) << direct.err;
    const RunResult gateway = Cmd(name_, {"--json", "modbus-poll", "--cycles", "1"});
    ASSERT_EQ(gateway.status, 0) << gateway.err;
    EXPECT_EQ(gateway.out, direct.out);
}

TEST_F(GatewayCli, TheServiceProtocolIsRefusedWithoutSendingIt)
{
    const RunResult r = Cmd(name_, {"read-config"});
    EXPECT_NE(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("The port is a Modbus TCP gateway: it passes Modbus requests only"), std::string::npos)
        << r.err;
    EXPECT_EQ(Requests(), 0);
}

TEST_F(GatewayCli, ACutConnectionEndsTheModbusPollWithOneMessage)
{
    const std::string path = ::testing::TempDir() + "gateway-poll.csv";
    std::remove(path.c_str());
    test::ChildProcess run(QTMUTIL_CLI_BINARY, {"--port", name_, "--pre-read-wait", "0", "--timeout", "1000", "--lang",
                                                "en", "modbus-poll", "--cycles", "100000", "--channels", "100",
                                                "--csv", path});
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (Count(test::ReadWholeFile(path), "\r\n") < 2 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_GE(Count(test::ReadWholeFile(path), "\r\n"), 2u) << "no cycle recorded";
    module_->DropNetworkClients();
    EXPECT_EQ(run.Finish(), 1) << run.Err();
    EXPECT_EQ(Count(run.Err(), "The connection to " + name_ + " has been lost"), 1u) << run.Err();
}

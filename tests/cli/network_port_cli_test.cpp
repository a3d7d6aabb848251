// qtmutil-cli reaching the virtual module through a serial device server: ser2net in raw mode in
// front of the module's pseudo-terminal, on loopback.
#include "child_process.h"
#include "csv_reader.h"
#include "device_server.h"
#include "loopback.h"
#include "link/line_settings.h"
#include "sim/virtual_module.h"
#include "test_files.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <memory>
#include <mutex>
#include <thread>

using namespace qtm;
using test::DeviceServer;
using test::DeviceServerMode;
using test::RunProgram;
using test::RunResult;

namespace {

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

class NetworkCli : public ::testing::TestWithParam<DeviceServerMode> {
protected:
    void SetUp() override { module_ = StartModule(); }

    // The device server may hold the terminal while it runs: what is compared with a direct
    // read is read before.
    void StartServer()
    {
        server_ = std::make_unique<DeviceServer>(SER2NET_BINARY, module_->DevicePath(), GetParam());
        name_ = server_->Name();
        EXPECT_TRUE(server_->Listens()) << "ser2net does not listen on " << name_;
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
    const test::TempFolder folder("qtm-cli");
    const std::string path = folder.File("network-monitor.csv");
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

// The diagnosis and the health check say which kind of port they went through.
TEST_P(NetworkCli, TheDiagnosisAndTheHealthCheckNameTheKindOfPort)
{
    StartServer();
    const std::string kind = std::string(GetParam().scheme) == "tcp://"
                                 ? "Port kind: a serial device server passing the bytes as they are"
                                 : "Port kind: a serial device server with RFC 2217 port control";
    const RunResult diagnosis = Cmd(name_, {"diagnose-port"});
    EXPECT_EQ(diagnosis.status, 0) << diagnosis.err;
    EXPECT_NE(diagnosis.out.find(kind), std::string::npos) << diagnosis.out;
    EXPECT_NE(diagnosis.out.find("the module answers the service protocol"), std::string::npos) << diagnosis.out;
    const RunResult health = Cmd(name_, {"--json", "doctor", "--interval", "0", "--no-modbus"});
    EXPECT_NE(health.out.find(name_ + ": " + kind), std::string::npos) << health.out;
}

INSTANTIATE_TEST_SUITE_P(DeviceServers, NetworkCli, ::testing::Values(test::kRawServer, test::kRfc2217Server),
                         [](const auto& info) { return std::string(info.param.name); });

// ser2net as it comes, serving one client at a time, with another client connected: the command
// names the device server busy in its own words, where it said "Broken pipe" before. Its words
// come at the open or just after it (then the first request finds the connection closed): the
// same paragraph either way.
TEST(NetworkPortCli, ABusyDeviceServerIsNamedBusy)
{
    const auto module = StartModule();
    DeviceServer server(SER2NET_BINARY, module->DevicePath(), test::kRfc2217Server, test::SecondClient::IsTurnedAway);
    ASSERT_TRUE(server.Listens()) << "ser2net does not listen on " << server.Name();
    const std::string& name = server.Name();
    const int other = test::ConnectLoopback(static_cast<std::uint16_t>(std::stoi(name.substr(name.rfind(':') + 1))));
    ASSERT_GE(other, 0);
    // The server has taken the other client once it opens its Telnet negotiation with it.
    pollfd p{other, POLLIN, 0};
    ASSERT_EQ(poll(&p, 1, 5000), 1);

    const std::string busy = name + " is busy with another client: the device server serves one client at a time "
                                    "and answered \"Port already in use\".";
    const RunResult r = Cmd(name, {"read-config"});
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find(busy), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("Broken pipe"), std::string::npos) << r.err;
    // The diagnosis that the failure points to says the same, not that nothing came back.
    const RunResult diagnosis = Cmd(name, {"diagnose-port"});
    close(other);
    EXPECT_EQ(diagnosis.status, 1) << diagnosis.err;
    EXPECT_NE(diagnosis.out.find(name + " cannot be opened (error " + std::to_string(EBUSY) + ")."), std::string::npos)
        << diagnosis.out;
    EXPECT_NE(diagnosis.out.find(busy), std::string::npos) << diagnosis.out;
}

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
    DeviceServer rfc2217(SER2NET_BINARY, module->DevicePath(), test::kRfc2217Server);
    ASSERT_TRUE(rfc2217.Listens()) << "ser2net does not listen on " << rfc2217.Name();
    const RunResult followed = Cmd(rfc2217.Name(), poll);
    EXPECT_EQ(followed.status, 0) << followed.err;
    rfc2217.Stop();
    DeviceServer raw(SER2NET_BINARY, module->DevicePath(), test::kRawServer);
    ASSERT_TRUE(raw.Listens()) << "ser2net does not listen on " << raw.Name();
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
    const test::TempFolder folder("qtm-cli");
    const std::string path = folder.File("gateway-poll.csv");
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

TEST_F(GatewayCli, TheDiagnosisFindsTheModuleThroughTheGatewayWithModbusAlone)
{
    const RunResult r = Cmd(name_, {"--json", "diagnose-port"});
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find("The diagnosis sends only Modbus reads, through the gateway"), std::string::npos) << r.err;
    EXPECT_NE(r.out.find("\"cause\": \"modbus-mode\""), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Port kind: a Modbus TCP gateway, for Modbus requests only."), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("the module answers Modbus through the gateway at address 1 (100 channels)"),
              std::string::npos)
        << r.out;
}

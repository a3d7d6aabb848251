// Ctrl-C while a command waits for a silent module ends the wait at once: the command ends as a
// stopped run does, long before the reply time-out, and tells no communication failure.
#include "child_process.h"
#include "silent_peer.h"
#include "sim/virtual_module.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <csignal>
#include <mutex>

using namespace qtm;

namespace {

struct InterruptCase {
    const char* name;
    sim::RequestKind silentTo;  // the module answers every other request
    std::vector<std::string> command;
    const char* said;  // after the stop
};

std::ostream& operator<<(std::ostream& os, const InterruptCase& c)
{
    return os << c.name;
}

class CliInterrupt : public ::testing::TestWithParam<InterruptCase> {
protected:
    void SetUp() override
    {
        sim::VirtualModuleOptions options;
        options.faults.Set(GetParam().silentTo, {sim::FaultType::NoReply, 0, 1.0});
        options.log = [this](const std::string& line) {
            if (line.rfind("fault: no-reply", 0) != 0)
                return;
            {
                std::lock_guard lock(mutex_);
                silenced_ = true;
            }
            silencedChanged_.notify_all();
        };
        module_ = std::make_unique<sim::VirtualModule>(options);
        std::string error;
        ASSERT_TRUE(module_->Start(&error)) << error;
    }

    // The module has let a request go unanswered.
    bool WaitUntilSilenced()
    {
        std::unique_lock lock(mutex_);
        return silencedChanged_.wait_for(lock, test::kStopBound, [this] { return silenced_; });
    }

    std::mutex mutex_;
    std::condition_variable silencedChanged_;
    bool silenced_ = false;
    std::unique_ptr<sim::VirtualModule> module_;  // last: its thread, which logs, ends first
};

}  // namespace

TEST_P(CliInterrupt, CtrlCEndsTheWaitForTheReply)
{
    std::vector<std::string> args = {"--port", module_->DevicePath(), "--pre-read-wait", "0", "--timeout",
                                     std::to_string(test::kUnwaitableTimeout.count()), "--lang", "en"};
    args.insert(args.end(), GetParam().command.begin(), GetParam().command.end());
    test::ChildProcess run(QTMUTIL_CLI_BINARY, args);
    ASSERT_TRUE(WaitUntilSilenced());
    const auto bound = std::chrono::duration_cast<std::chrono::seconds>(test::kStopBound) / 3;
    EXPECT_EQ(run.Finish(SIGINT, bound), 1) << "not ended as a stopped run in time: " << run.Err();
    EXPECT_NE((run.Out() + run.Err()).find(GetParam().said), std::string::npos) << run.Out() << run.Err();
    EXPECT_EQ(run.Err().find("None module connection"), std::string::npos) << run.Err();
}

INSTANTIATE_TEST_SUITE_P(
    Commands, CliInterrupt,
    ::testing::Values(
        InterruptCase{"ModbusPoll", sim::RequestKind::Modbus, {"modbus-poll", "--channels", "64", "--cycles", "5"},
                      "stopped before the cycles asked for"},
        // Only the monitoring reads the channels' statuses; the channels are read before it.
        InterruptCase{"Monitor", sim::RequestKind::ChannelStatus, {"monitor", "--cycles", "5"},
                      "stopped after 0 of 5 cycles"},
        // Its probes wait for the longest module latency: the stop must end a probe's wait too.
        InterruptCase{"ScanBus", sim::RequestKind::Modbus,
                      {"scan-bus", "--bauds", "9600", "--parities", "n", "--latency", "10000"}, "Scan cancelled"},
        InterruptCase{"DiagnosePort", sim::RequestKind::Any, {"diagnose-port"}, "stopped before it found a cause"}),
    [](const ::testing::TestParamInfo<InterruptCase>& info) { return std::string(info.param.name); });

// Ten thousand reads of the configuration from the virtual module while it spoils one reply in
// twenty, a kind of fault at a time: no hang, nothing wrong ever stored, and every fault reported.
#include "link/service_link.h"

#include "recording_prompts.h"
#include "sim/virtual_module.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <mutex>

using namespace qtm;
using namespace std::chrono_literals;

namespace {

// Compares every stored configuration block with what the module holds.
class CheckingStore : public IReplyStore {
public:
    explicit CheckingStore(std::vector<std::uint8_t> expected) : expected_(std::move(expected)) {}

    void StoreConfigBlock(std::span<const std::uint8_t> data) override
    {
        ++stored;
        if (!std::equal(data.begin(), data.end(), expected_.begin(), expected_.end()))
            ++wrong;
    }
    void StoreRs485Counters(std::span<const std::uint8_t>) override { ++wrong; }
    void StoreOneWireCounters(std::span<const std::uint8_t>) override { ++wrong; }
    void StoreRestartCounters(std::span<const std::uint8_t>) override { ++wrong; }
    void StoreChannelBlock(std::span<const std::uint8_t>, std::uint16_t) override { ++wrong; }
    void StoreBusStatus(std::span<const std::uint8_t>, std::uint16_t) override { ++wrong; }
    void StoreChannelStatus(std::span<const std::uint8_t>, std::uint16_t) override { ++wrong; }
    void StoreModbusRegisters(ModbusBlock, std::span<const std::uint8_t>, std::uint16_t) override { ++wrong; }

    int stored = 0;
    int wrong = 0;

private:
    std::vector<std::uint8_t> expected_;
};

}  // namespace

TEST(LinkSoak, TenThousandReadsWithOneFaultInTwenty)
{
    std::atomic<int> faultsMade = 0;
    sim::VirtualModuleOptions options;
    options.module.channels = 64;
    options.module.seed = 11;
    options.log = [&](const std::string& line) {
        if (line.rfind("fault: ", 0) == 0)
            ++faultsMade;
    };
    sim::VirtualModule module(options);
    std::string error;
    ASSERT_TRUE(module.Start(&error)) << error;
    const auto memory = module.Memory();

    test::RecordingPrompts prompts;
    CServiceLink link(prompts, StringTable::BuiltIn(Language::English));
    link.SetPort(1, module.DevicePath());
    link.SetReplyTimeout(60);
    link.SetPreReadPause(0ms);
    ASSERT_EQ(link.OpenPort(), 1);
    CheckingStore store({memory.config.begin(), memory.config.end()});

    const sim::Fault faults[] = {
        {sim::FaultType::BadCrc, 0, 0.05},        {sim::FaultType::WrongStart, 0, 0.05},
        {sim::FaultType::WrongFunction, 0, 0.05}, {sim::FaultType::WrongAddress, 0, 0.05},
        {sim::FaultType::WrongQuantity, 0, 0.05}, {sim::FaultType::Error, 3, 0.05},
        {sim::FaultType::Error, 0, 0.05},         {sim::FaultType::Short, 0, 0.05},
        {sim::FaultType::NoReply, 0, 0.05},       {sim::FaultType::Delay, 90, 0.05},
    };
    constexpr int kReads = 10000;
    constexpr int kPerFault = kReads / static_cast<int>(std::size(faults));
    int failed = 0;
    for (const sim::Fault& fault : faults) {
        module.SetFault(sim::RequestKind::ConfigRead, fault);
        for (int i = 0; i < kPerFault; ++i)
            failed += link.Transact(store, {fn::kRead, 0x0040, 128, {}}) != result::kSuccess;
    }

    EXPECT_EQ(store.wrong, 0);
    EXPECT_EQ(store.stored + failed, kReads);
    // Roughly one in twenty; exactly the faults the module made, each told once.
    EXPECT_GT(faultsMade.load(), kReads / 40);
    EXPECT_EQ(failed, faultsMade.load());
    EXPECT_EQ(static_cast<int>(prompts.Messages().size()), failed);
}

// Ten thousand reads of the configuration from the virtual module while it spoils one reply in
// twenty, a kind of fault at a time: no hang, nothing wrong ever stored, and every fault reported.
#include "link/service_link.h"

#include "recording_prompts.h"
#include "sim/virtual_module.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <random>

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
    // What the module has done with each request: sent its reply, or decided to send none.
    std::mutex handledMutex;
    std::condition_variable handledChanged;
    int handled = 0;
    int faultsMade = 0;
    sim::VirtualModuleOptions options;
    options.module.channels = 64;
    options.module.seed = 11;
    options.log = [&](const std::string& line) {
        std::lock_guard lock(handledMutex);
        if (line.rfind("fault: ", 0) == 0)
            ++faultsMade;
        if (line.rfind("Tx : ", 0) == 0 || line == "fault: no-reply")
            ++handled;
        handledChanged.notify_all();
    };
    sim::VirtualModule module(options);
    std::string error;
    ASSERT_TRUE(module.Start(&error)) << error;
    const auto memory = module.Memory();

    test::RecordingPrompts prompts;
    CServiceLink link(prompts, StringTable::BuiltIn(Language::English));
    link.SetPort(1, module.DevicePath());
    link.SetPreReadPause(0ms);
    ASSERT_EQ(link.OpenPort(), 1);
    CheckingStore store({memory.config.begin(), memory.config.end()});

    // The link waits for a whole reply, whose arrival ends the wait: a time-out that a loaded
    // machine never reaches. A reply cut short, missing or late shows only by the time-out: a
    // short one, and a late reply later than it by far.
    constexpr std::uint32_t kWholeReplyMs = 10000;
    constexpr std::uint32_t kBrokenReplyMs = 20;
    const struct {
        sim::Fault fault;
        bool wholeReply;
    } faults[] = {
        {{sim::FaultType::BadCrc}, true},         {{sim::FaultType::WrongStart}, true},
        {{sim::FaultType::WrongFunction}, true},  {{sim::FaultType::WrongAddress}, true},
        {{sim::FaultType::WrongQuantity}, true},  {{sim::FaultType::Error, 3}, false},
        {{sim::FaultType::Error, 0}, false},      {{sim::FaultType::Short}, false},
        {{sim::FaultType::NoReply}, false},       {{sim::FaultType::Delay, 100}, false},
    };
    constexpr int kReads = 10000;
    constexpr int kPerFault = kReads / static_cast<int>(std::size(faults));
    // Which reads the module spoils, one in twenty, chosen here so that each read's outcome is known.
    std::mt19937 draw(20);
    int spoiled = 0;
    int failed = 0;
    int unexpected = 0;  // reads whose outcome was not the one their reply called for
    for (const auto& f : faults) {
        for (int i = 0; i < kPerFault; ++i) {
            const bool spoil = draw() % 20 == 0;
            spoiled += spoil;
            module.SetFault(sim::RequestKind::ConfigRead, spoil ? f.fault : sim::Fault{});
            link.ApplyReplyTimeout(spoil && !f.wholeReply ? kBrokenReplyMs : kWholeReplyMs);
            const int before = [&] {
                std::lock_guard lock(handledMutex);
                return handled;
            }();
            const bool ok = link.Transact(store, {fn::kRead, 0x0040, 128, {}}) == result::kSuccess;
            failed += !ok;
            unexpected += ok == spoil;
            // The module is done with this request (a late reply sent) before the next goes out.
            std::unique_lock lock(handledMutex);
            ASSERT_TRUE(handledChanged.wait_for(lock, 10s, [&] { return handled > before; })) << "read " << i;
        }
    }

    EXPECT_EQ(store.wrong, 0);
    EXPECT_EQ(store.stored + failed, kReads);
    EXPECT_EQ(unexpected, 0);
    // Roughly one in twenty; exactly the faults the module made, each told once.
    EXPECT_GT(spoiled, kReads / 40);
    EXPECT_EQ(failed, spoiled);
    EXPECT_EQ(faultsMade, spoiled);
    EXPECT_EQ(static_cast<int>(prompts.Messages().size()), failed);
}

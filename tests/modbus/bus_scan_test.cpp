/*
 * Drives RunBusScan through its hooks against a modelled bus. ScanLines turns the settings into
 * one line per baud and parity. The scan sets each line through setLine, probes every address on
 * it through probe, and reports each step to progress and each module to found. ModelBus counts
 * these calls and answers probes with frames that ClassifyProbe itself classifies, so the tests
 * check the scan's order, counts, time estimate and the ways it ends.
 */
#include "modbus/bus_scan.h"

#include "test_frames.h"

#include <gtest/gtest.h>

using namespace qtm;
using test::Bytes;

namespace {

// A module on a modelled bus: it hears a master only on its own line, parity included.
struct ModelModule {
    std::uint8_t address;
    std::uint32_t baud;
    Parity parity;
    int channels;
};

// The model's answers to the probe's two reads, put through the probe's own classification.
class ModelBus {
public:
    explicit ModelBus(std::vector<ModelModule> modules) : modules_(std::move(modules)) {}

    BusScanHooks Hooks()
    {
        BusScanHooks hooks;
        hooks.setLine = [this](const LineSettings&) {
            ++lineSwitches;
            return true;
        };
        // A probe is answered only when address, baud and parity all match a module. The first
        // reply is always the flag read. The second repeats it for a 100-channel module and is
        // otherwise an exception frame (function 0x83, code 2), which the second test sees
        // classified as a 64-channel module.
        hooks.probe = [this](std::uint8_t address, const LineSettings& line) -> std::optional<ProbeResult> {
            ++probes;
            for (const ModelModule& m : modules_)
                if (m.address == address && m.baud == line.baudRate && m.parity == line.parity)
                    return ClassifyProbe(address, Flag(address),
                                         m.channels == 100 ? Flag(address) : IllegalAddress(address));
            // An empty result is an address that stayed silent; std::nullopt would instead end the
            // scan as a lost port.
            return ProbeResult{};
        };
        return hooks;
    }

    int probes = 0;
    int lineSwitches = 0;

private:
    static Bytes Flag(std::uint8_t address) { return test::WithModbusCrc({address, 3, 2, 0, 1}); }
    static Bytes IllegalAddress(std::uint8_t address) { return test::WithModbusCrc({address, 0x83, 2}); }

    std::vector<ModelModule> modules_;
};

BusScanSettings Settings(std::uint8_t first, std::uint8_t last, std::vector<std::uint32_t> bauds)
{
    BusScanSettings s;
    s.firstAddress = first;
    s.lastAddress = last;
    s.bauds = std::move(bauds);
    return s;
}

}  // namespace

TEST(BusScan, TriesEveryAddressAtEveryBaudAndParity)
{
    // Two bauds times three parities give six lines, None, Even then Odd within each baud.
    // Addresses 3 to 9 are seven, so 6 x 7 = 42 probes and one line switch per line.
    const BusScanSettings s = Settings(3, 9, {9600, 19200});
    const std::vector<LineSettings> lines = ScanLines(s);
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(LineSettingsText(lines[0]), "9600 8N1");
    EXPECT_EQ(LineSettingsText(lines[1]), "9600 8E1");
    EXPECT_EQ(LineSettingsText(lines[5]), "19200 8O1");
    ModelBus bus({});
    const ScanOutcome outcome = RunBusScan(s, bus.Hooks(), {});
    EXPECT_EQ(bus.probes, 6 * 7);
    EXPECT_EQ(bus.lineSwitches, 6);
    EXPECT_TRUE(outcome.found.empty());
    EXPECT_FALSE(outcome.cancelled);
}

TEST(BusScan, FindsAModuleAtEvenParityOnlyOnAnEvenLine)
{
    // Finds follow the order of the lines, not of the addresses: address 9 on 9600 8N1 comes
    // before address 5 on 19200 8E1.
    ModelBus bus({{5, 19200, Parity::Even, 64}, {9, 9600, Parity::None, 100}});
    const ScanOutcome outcome = RunBusScan(Settings(1, 12, {9600, 19200}), bus.Hooks(), {});
    ASSERT_EQ(outcome.found.size(), 2u);
    EXPECT_EQ(outcome.found[0].address, 9);
    EXPECT_EQ(outcome.found[0].line.parity, Parity::None);
    EXPECT_EQ(outcome.found[0].channels, 100);
    EXPECT_EQ(outcome.found[1].address, 5);
    EXPECT_EQ(outcome.found[1].line.baudRate, 19200u);
    EXPECT_EQ(outcome.found[1].line.parity, Parity::Even);
    EXPECT_EQ(outcome.found[1].outcome, ProbeOutcome::Qtm502k);
    EXPECT_EQ(outcome.found[1].channels, 64);
}

TEST(BusScan, ReportsEachFindAndTheRemainingTimeFallingToZero)
{
    ModelBus bus({{2, 9600, Parity::Odd, 100}});
    // One baud, three parities and four addresses make 12 probes, each reported once, with the
    // time left falling strictly to zero.
    const BusScanSettings s = Settings(1, 4, {9600});
    BusScanHooks hooks = bus.Hooks();
    std::vector<ScanProgress> steps;
    std::vector<int> found;
    hooks.progress = [&](const ScanProgress& p) { steps.push_back(p); };
    hooks.found = [&](const FoundDevice& d) { found.push_back(d.address); };
    RunBusScan(s, hooks, {});
    ASSERT_EQ(steps.size(), 12u);
    EXPECT_EQ(steps.front().total, 12);
    EXPECT_EQ(steps.back().done, 12);
    EXPECT_EQ(steps.back().remaining.count(), 0);
    for (std::size_t i = 1; i < steps.size(); ++i)
        EXPECT_LT(steps[i].remaining, steps[i - 1].remaining);
    EXPECT_EQ(found, std::vector<int>{2});
}

TEST(BusScan, EstimateIsTheSilentProbesOfEveryLine)
{
    // The estimate assumes each of the 247 addresses stays silent on each of the three parities of
    // the one baud.
    const BusScanSettings s = Settings(1, 247, {9600});
    LineSettings line;
    line.baudRate = 9600;
    LineSettings even = line;
    even.parity = Parity::Even;
    LineSettings odd = line;
    odd.parity = Parity::Odd;
    EXPECT_EQ(EstimatedScanTime(s), 247 * (SilentProbeTime(line, kDefaultModuleLatency) +
                                           SilentProbeTime(even, kDefaultModuleLatency) +
                                           SilentProbeTime(odd, kDefaultModuleLatency)));
    BusScanSettings all;
    EXPECT_EQ(ScanLines(all).size(), BaudRateList().size() * 3);
}

TEST(BusScan, StopEndsTheScanBeforeTheNextProbe)
{
    ModelBus bus({});
    std::stop_source stop;
    BusScanHooks hooks = bus.Hooks();
    // The stop is asked for in the fifth probe's report, and the probe count staying at 5 shows
    // the token is checked before each probe.
    hooks.progress = [&](const ScanProgress& p) {
        if (p.done == 5)
            stop.request_stop();
    };
    const ScanOutcome outcome = RunBusScan(Settings(1, 247, {9600, 19200}), hooks, stop.get_token());
    EXPECT_EQ(bus.probes, 5);
    EXPECT_TRUE(outcome.cancelled);
}

TEST(BusScan, SkipsALineThePortRefusesAndGoesOn)
{
    ModelBus bus({{2, 19200, Parity::None, 100}});
    BusScanHooks hooks = bus.Hooks();
    // The port accepts only no parity, so four of the six lines are refused. Only the two accepted
    // lines are probed (2 x 2 = 4), yet progress still counts all 12 steps.
    hooks.setLine = [](const LineSettings& line) { return line.parity == Parity::None; };
    std::vector<int> done;
    hooks.progress = [&](const ScanProgress& p) { done.push_back(p.done); };
    const ScanOutcome outcome = RunBusScan(Settings(1, 2, {9600, 19200}), hooks, {});
    EXPECT_FALSE(outcome.portFailed);
    ASSERT_EQ(outcome.refusedLines.size(), 4u);
    EXPECT_EQ(LineSettingsText(outcome.refusedLines[0]), "9600 8E1");
    EXPECT_EQ(bus.probes, 2 * 2);
    ASSERT_EQ(outcome.found.size(), 1u);
    EXPECT_EQ(outcome.found[0].address, 2);
    EXPECT_EQ(done.back(), 12);
}

TEST(BusScan, EndsWhenThePortGoesAway)
{
    ModelBus bus({});
    BusScanHooks hooks = bus.Hooks();
    int probes = 0;
    // The third probe reports a lost port: the scan ends at once with portFailed set, cancelled
    // not set, and no further probes.
    hooks.probe = [&](std::uint8_t, const LineSettings&) -> std::optional<ProbeResult> {
        if (++probes == 3)
            return std::nullopt;
        return ProbeResult{};
    };
    const ScanOutcome outcome = RunBusScan(Settings(1, 247, {9600, 19200}), hooks, {});
    EXPECT_TRUE(outcome.portFailed);
    EXPECT_FALSE(outcome.cancelled);
    EXPECT_EQ(probes, 3);
}

TEST(ParityLetters, GoBothWays)
{
    // ParityLetter and ParityOfLetter invert each other; an unknown letter gives no parity.
    for (const Parity p : {Parity::None, Parity::Even, Parity::Odd})
        EXPECT_EQ(ParityOfLetter(ParityLetter(p)), p);
    EXPECT_FALSE(ParityOfLetter('x'));
}

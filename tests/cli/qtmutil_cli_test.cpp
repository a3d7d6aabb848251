// qtmutil-cli as a technician's script runs it: a separate process against the virtual module.
#include "channels/channel_transfers.h"
#include "child_process.h"
#include "csv_reader.h"
#include "libmodbus_server.h"
#include "module_test.h"
#include "link/frame_log.h"
#include "link/service_frame.h"
#include "modbus/modbus_poller.h"
#include "null_modem.h"
#include "sim_command_line.h"
#include "sim/virtual_module.h"
#include "test_files.h"

#include <gtest/gtest.h>

#include <iconv.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <map>
#include <regex>
#include <set>
#include <thread>
#include <fstream>
#include <iterator>
#include <sstream>

using namespace qtm;
using test::RunProgram;
using test::RunResult;

namespace {

class Cli : public test::VirtualModuleTest {
protected:
    RunResult Cmd(std::vector<std::string> args)
    {
        args.insert(args.begin(), {"--port", module_->DevicePath(), "--pre-read-wait", "0", "--timeout", "1000",
                                   "--lang", "en"});
        return RunProgram(QTMUTIL_CLI_BINARY, std::move(args));
    }

    const test::TempFolder folder_{"qtm-cli"};
};

}  // namespace

TEST_F(Cli, SaveAnAddressThenReadItBack)
{
    const RunResult save = Cmd({"--yes", "save-config", "--set", "devaddress=7", "--set", "tempreadstep=9"});
    ASSERT_EQ(save.status, 0) << save.err;
    EXPECT_EQ(module_->Memory().config[49], 7);
    EXPECT_EQ(module_->Memory().config[86], 9);

    const RunResult read = Cmd({"--json", "read-config"});
    ASSERT_EQ(read.status, 0) << read.err;
    EXPECT_NE(read.out.find("\"devaddress\": 7,"), std::string::npos) << read.out;
    EXPECT_NE(read.out.find("\"moduleType\": 102,"), std::string::npos);
    EXPECT_NE(read.out.find("\"groups\": [16, 40, 34, 38, 41, 48, 1]"), std::string::npos);
    EXPECT_NE(read.out.find("\"channelCount\": 100}"), std::string::npos);
}

TEST_F(Cli, WithoutYesOrATerminalAQuestionIsNo)
{
    const RunResult r = Cmd({"save-config", "--set", "devaddress=9"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("WARRING !: Do you wish to save configuration to the module? [y/N] n"), std::string::npos)
        << r.err;
    EXPECT_EQ(module_->Memory().config[49], 1);
}

TEST_F(Cli, AnOutOfRangeValueIsRefused)
{
    const RunResult r = Cmd({"--yes", "save-config", "--set", "devaddress=0"});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("devaddress=0 is outside 1 to 247"), std::string::npos) << r.err;
    EXPECT_EQ(module_->Memory().config[49], 1);
}

TEST_F(Cli, CountersBusDiagnosticsAndAReset)
{
    RunResult r = Cmd({"counters"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("rs485FrameErrors = 3\n"), std::string::npos) << r.out;
    r = Cmd({"--yes", "counters", "--reset", "po"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(module_->Memory().counters[5], 0);
    r = Cmd({"bus-diag"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("[good] D1. Found DS sensors : 14.\n"), std::string::npos) << r.out;
}

TEST_F(Cli, ChannelsReadSwappedAndMeasured)
{
    const auto before = module_->Memory();
    RunResult r = Cmd({"--yes", "swap", "1", "2", "--save"});
    ASSERT_EQ(r.status, 0) << r.err;
    const auto after = module_->Memory();
    EXPECT_TRUE(std::equal(after.Channel(1).begin(), after.Channel(1).end(), before.Channel(2).begin()));
    EXPECT_TRUE(std::equal(after.Channel(2).begin(), after.Channel(2).end(), before.Channel(1).begin()));

    r = Cmd({"--json", "read-channels", "--from", "1", "--to", "1"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("[{\"index\": 1, \"sensorsn\": \"223C7E230B0000F3\", \"place\": \"Boiler\""), std::string::npos)
        << r.out;

    r = Cmd({"--json", "monitor", "--cycles", "1"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("\"statusLetters\": \"NFEHTS_C\""), std::string::npos) << r.out;  // the boiler, above Hi
    EXPECT_NE(r.out.find("\"valueText\": \"21."), std::string::npos) << r.out;           // the hall, near 21.50

    r = Cmd({"move", "1", "1"});
    EXPECT_EQ(r.status, 1);  // nothing to move
    r = Cmd({"reset-bus"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(module_->Memory().busStatus[1], 0x20);
}

TEST_F(Cli, ModbusPollShowsRowsDiagnosticsAndWritesTheLog)
{
    const std::string logPath = folder_.File("modbus.log");
    const RunResult r = Cmd({"--json", "modbus-poll", "--cycles", "1", "--log", logPath});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("\"sensorsn\": \"283C7E010B00000F\""), std::string::npos) << r.out.substr(0, 400);
    EXPECT_NE(r.out.find("\"unit\": \"hPa\""), std::string::npos);
    EXPECT_NE(r.out.find("\"enabled\": true"), std::string::npos);
    EXPECT_NE(r.out.find("{\"text\": \"D1. Found DS sensors.\", \"state\": \"good\"}"), std::string::npos);
    std::ifstream log(logPath, std::ios::binary);
    std::string first;
    std::getline(log, first);
    EXPECT_EQ(first.rfind("Rx : 01 03 ", 0), 0u) << first;  // newest first
    EXPECT_EQ(first.back(), '\r');
}

// Failed requests are no longer hidden behind the last good rows: a summary, the results in the
// JSON, and exit 1.
TEST_F(Cli, ModbusPollReportsFailedRequests)
{
    module_->SetFault(sim::RequestKind::Modbus, {sim::FaultType::BadCrc, 0, 1.0});
    const RunResult r = Cmd({"--json", "modbus-poll", "--cycles", "1", "--channels", "64"});
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find("modbus-poll: 10 requests failed in 1 cycles, 10 of 10 in the last"), std::string::npos)
        << r.err;
    EXPECT_NE(r.out.find("\"result\": \"reply-crc-error\""), std::string::npos) << r.out.substr(r.out.size() - 400);
}

TEST(CliModbus, PollsALibmodbusServer)
{
    test::NullModem modem;
    test::LibmodbusServer server(modem.PathB());
    const RunResult r = RunProgram(QTMUTIL_CLI_BINARY, {"--port", modem.PathA(), "--timeout", "300", "--pre-read-wait",
                                                        "0", "--json", "modbus-poll", "--cycles", "1",
                                                        "--channels", "64", "--address", "1"});
    ASSERT_EQ(r.status, 0) << r.err;
    // Channel 0's raw value is register 0 as libmodbus served it.
    EXPECT_NE(r.out.find("\"raw\": {\"value\": " + std::to_string(test::LibmodbusServer::Served(0))),
              std::string::npos)
        << r.out.substr(0, 600);
}

// A recording's rows below its headings, by cycle (the rows of one cycle share their time); the
// file must read as strict RFC 4180, and the times must rise from cycle to cycle.
std::vector<test::CsvRows> RecordedCycles(const std::string& path)
{
    const auto rows = test::ParseCsv(test::ReadWholeFile(path));
    EXPECT_TRUE(rows) << test::ReadWholeFile(path);
    std::vector<test::CsvRows> cycles;
    if (!rows || rows->empty())
        return cycles;
    EXPECT_EQ(rows->front().size(), 14u);
    EXPECT_EQ(rows->front()[0], "Time");
    EXPECT_EQ(rows->front().back(), "Read");
    for (std::size_t i = 1; i < rows->size(); ++i) {
        const auto& row = (*rows)[i];
        EXPECT_EQ(row.size(), 14u) << i;
        if (cycles.empty() || cycles.back().front()[0] != row[0]) {
            if (!cycles.empty()) {
                EXPECT_LT(cycles.back().front()[0], row[0]) << i;  // ISO 8601 sorts as it runs
            }
            cycles.emplace_back();
        }
        cycles.back().push_back(row);
    }
    return cycles;
}

// The value of `member` in the channel object that starts with `key`: a text without its quotes,
// or a number, true, false or null as it stands.
std::string Shown(const std::string& json, const std::string& key, const std::string& member)
{
    const std::size_t object = json.find(key);
    const std::size_t at = json.find("\"" + member + "\": ", object);
    if (object == std::string::npos || at == std::string::npos)
        return "<none>";
    const std::size_t begin = at + member.size() + 4;
    if (json[begin] == '"')
        return json.substr(begin + 1, json.find('"', begin + 1) - begin - 1);
    return json.substr(begin, json.find_first_of(",}", begin) - begin);
}

TEST_F(Cli, ModbusPollRecordsEveryCycleAsTheGridShowsIt)
{
    const std::string path = folder_.File("modbus-poll.csv");
    const RunResult r = Cmd({"--json", "modbus-poll", "--cycles", "2", "--csv", path});
    ASSERT_EQ(r.status, 0) << r.err;
    const auto cycles = RecordedCycles(path);
    ASSERT_EQ(cycles.size(), 2u);
    EXPECT_NE(r.err.find(path + ": " + std::to_string(2 * cycles[0].size()) + " rows"), std::string::npos) << r.err;
    // The virtual module's values stand still under Modbus: both cycles show the last grid's
    // values. Serial numbers and locations come a slice a cycle: the last cycle has the grid's.
    std::set<std::string> recorded;
    for (const auto& cycle : cycles) {
        ASSERT_EQ(cycle.size(), cycles[0].size());
        for (const auto& row : cycle) {
            const std::string key = "{\"channel\": " + row[1] + ",";
            if (&cycle == &cycles.back()) {
                EXPECT_EQ(row[2], Shown(r.out, key, "sensorsn")) << row[1];
                EXPECT_EQ(row[3], Shown(r.out, key, "place")) << row[1];
            }
            EXPECT_EQ(row[4], Shown(r.out, key, "valueText")) << row[1];
            EXPECT_EQ(row[5], Shown(r.out, key, "unit")) << row[1];
            EXPECT_EQ(row[6] == "AL!", Shown(r.out, key, "belowLo") == "true") << row[1];
            EXPECT_EQ(row[12] == "OK", Shown(r.out, key, "crcError") == "false") << row[1];
            recorded.insert(row[1]);
        }
    }
    // Every channel the grid shows a value for, and only those.
    for (int k = 0; k < 100; ++k)
        EXPECT_EQ(recorded.count(std::to_string(k)) == 1,
                  !Shown(r.out, "{\"channel\": " + std::to_string(k) + ",", "valueText").empty())
            << k;
    EXPECT_EQ(cycles[0][0][3], "Hall A");
}

TEST_F(Cli, MonitorRecordsEveryCycleAsTheGridShowsIt)
{
    const std::string path = folder_.File("monitor.csv");
    const RunResult r = Cmd({"--json", "monitor", "--csv", path, "--cycles", "2"});
    ASSERT_EQ(r.status, 0) << r.err;
    const auto cycles = RecordedCycles(path);
    ASSERT_EQ(cycles.size(), 2u);
    ASSERT_EQ(cycles[1].size(), cycles[0].size());
    for (const auto& row : cycles[1]) {
        const std::string key = "{\"index\": " + row[1] + ",";
        EXPECT_EQ(row[2], Shown(r.out, key, "sensorsn")) << row[1];
        EXPECT_EQ(row[3], Shown(r.out, key, "place")) << row[1];
    }
    // The sensors that do not drift read the same after the run as in its last cycle.
    std::map<std::string, std::string> values;
    for (const auto& row : cycles[1])
        values[row[1]] = row[4];
    for (const char* channel : {"9", "10"})
        EXPECT_EQ(values[channel], Shown(r.out, std::string("{\"index\": ") + channel + ",", "valueText")) << channel;
    EXPECT_EQ(values["0"].substr(0, 3), "21.") << values["0"];
}

// A recording cut short by SIGKILL: every row written so far is whole.
TEST_F(Cli, ARecordingKilledMidRunKeepsWholeRows)
{
    const std::string path = folder_.File("killed.csv");
    test::ChildProcess poll(QTMUTIL_CLI_BINARY, {"--port", module_->DevicePath(), "--pre-read-wait", "0", "--timeout",
                                                 "1000", "--lang", "en", "modbus-poll", "--cycles", "100000",
                                                 "--channels", "64", "--csv", path});
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (RecordedCycles(path).size() < 3 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(poll.Finish(SIGKILL), -1);
    const auto cycles = RecordedCycles(path);
    ASSERT_GE(cycles.size(), 3u);
    for (const auto& cycle : cycles)
        EXPECT_EQ(cycle.size(), cycles[0].size());
}

namespace {

struct UnplugCase {
    const char* name;
    const char* command;
    const char* said;     // on standard error
    const char* notSaid;  // nor this; nullptr: no such text
};

std::ostream& operator<<(std::ostream& os, const UnplugCase& c)
{
    return os << c.name;
}

class CliUnplug : public Cli, public ::testing::WithParamInterface<UnplugCase> {};

}  // namespace

// The adapter unplugged while a command watches the module: the command ends, says why, and does
// not call the ended run correct.

TEST_P(CliUnplug, EndsTheCommandAndNamesTheCause)
{
    const std::string path = folder_.File("unplug.csv");
    test::ChildProcess run(QTMUTIL_CLI_BINARY, {"--port", module_->DevicePath(), "--pre-read-wait", "0", "--timeout",
                                                "1000", "--lang", "en", GetParam().command, "--cycles", "100000",
                                                "--csv", path});
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (RecordedCycles(path).empty() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_FALSE(RecordedCycles(path).empty());
    module_->Stop();
    EXPECT_EQ(run.Finish(), 1) << run.Err();
    EXPECT_NE(run.Err().find(GetParam().said), std::string::npos) << run.Err();
    if (GetParam().notSaid != nullptr) {
        EXPECT_EQ(run.Err().find(GetParam().notSaid), std::string::npos) << run.Err();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Commands, CliUnplug,
    ::testing::Values(UnplugCase{"modbus_poll", "modbus-poll",
                                 "stopped before the cycles asked for: Program QtmUtil - The serial device has gone "
                                 "(unplugged?).\nPlug it in again and choose the port once more.\n",
                                 nullptr},
                      UnplugCase{"monitor", "monitor",
                                 "... Closing Temperature Monitoring and sensors condition - ABORTED\n",
                                 "condition - CORRECT"}),
    [](const auto& info) { return std::string(info.param.name); });

namespace {

// A request as the virtual module logs it when it arrives.
std::string Arrival(std::span<const std::uint8_t> frame)
{
    return FormatFrameLog(frame.data(), frame.size(), FrameLogMode::Hex, "Rx : ");
}

std::string StatusReadArrival(int channel)
{
    std::uint8_t frame[kRequestBufferSize];
    return Arrival({frame, BuildServiceRequest(ChannelStatusRead(channel), frame)});
}

// The first request of a Modbus cycle of 64 channels: the values.
std::string ValuesReadArrival()
{
    const PollRequest values = PollCycle(64, 0).front();
    return Arrival(BuildModbusRequest({1, 3, values.start, values.count}));
}

// One read of a run fails: the reply to one request that arrives as `arrival` has a bad CRC,
// every other reply is good.
struct OneFailedRead {
    const char* name;
    std::vector<std::string> command;
    sim::RequestKind kind;
    std::string arrival;
};

std::ostream& operator<<(std::ostream& os, const OneFailedRead& c)
{
    return os << c.name;
}

class CliOneFailedRead : public Cli, public ::testing::WithParamInterface<OneFailedRead> {
protected:
    // Runs the command for `cycles` cycles, with `more` arguments, against a module that spoils
    // the reply to the read of cycle `failing` (from 1).
    RunResult Run(int cycles, int failing, std::vector<std::string> more = {})
    {
        struct Spoiler {
            sim::VirtualModule* module = nullptr;
            int seen = 0;
            bool spoiling = false;
        };
        auto spoiler = std::make_shared<Spoiler>();
        sim::VirtualModuleOptions options;
        // Told on the module's thread as each request arrives, before its reply is made.
        options.log = [spoiler, failing, c = GetParam()](const std::string& line) {
            if (line.rfind("Rx : ", 0) != 0)
                return;
            if (spoiler->spoiling)
                spoiler->module->SetFault(c.kind, {});
            spoiler->spoiling = line == c.arrival && ++spoiler->seen == failing;
            if (spoiler->spoiling)
                spoiler->module->SetFault(c.kind, {sim::FaultType::BadCrc, 0, 1.0});
        };
        module_ = std::make_unique<sim::VirtualModule>(options);
        spoiler->module = module_.get();
        std::string error;
        EXPECT_TRUE(module_->Start(&error)) << error;
        std::vector<std::string> args = GetParam().command;
        args.insert(args.end(), {"--cycles", std::to_string(cycles)});
        args.insert(args.end(), more.begin(), more.end());
        return Cmd(args);
    }
};

std::vector<OneFailedRead> OneFailedReads()
{
    return {
        // A status read of channel 5.
        {"monitor", {"--fast", "monitor"}, sim::RequestKind::ChannelStatus, StatusReadArrival(5)},
        // The values: none of the cycle's channels is read.
        {"modbus_poll", {"modbus-poll", "--channels", "64"}, sim::RequestKind::Modbus, ValuesReadArrival()},
    };
}

}  // namespace

// A row is a reading taken in its cycle, or says that the channel's read failed: a failed read
// does not repeat the last value as a fresh one.
TEST_P(CliOneFailedRead, RecordsTheFailureNotTheLastValue)
{
    const std::string path = folder_.File("one-failed-read.csv");
    Run(3, 2, {"--csv", path});
    const auto cycles = RecordedCycles(path);
    ASSERT_EQ(cycles.size(), 3u);
    std::map<std::string, std::string> locations;
    for (const auto& row : cycles[2])
        locations[row[1]] = row[3];
    const bool oneChannel = GetParam().kind == sim::RequestKind::ChannelStatus;
    int failed = 0;
    for (std::size_t c = 0; c < cycles.size(); ++c) {
        ASSERT_EQ(cycles[c].size(), cycles[0].size()) << c;
        for (const auto& row : cycles[c]) {
            ASSERT_EQ(row.size(), 14u);
            const bool read = c != 1 || (oneChannel && row[1] != "5");
            EXPECT_EQ(row[13], read ? "OK" : "Reply CRC error") << c << " " << row[1];
            if (read) {
                EXPECT_NE(row[12], "") << c << " " << row[1];  // its status, whether or not a sensor gives a value
            } else {
                ++failed;
                // The channel and its sensor are named; nothing of a reading is.
                EXPECT_EQ(std::vector<std::string>(row.begin() + 4, row.end() - 1), std::vector<std::string>(9))
                    << row[1];
            }
            if (!row[3].empty()) {
                EXPECT_EQ(row[3], locations[row[1]]) << c << " " << row[1];
            }
        }
    }
    EXPECT_EQ(failed, oneChannel ? 1 : static_cast<int>(cycles[1].size()));
}

// A run in which a read failed fails, also when its last cycle went well: one rule for both.
TEST_P(CliOneFailedRead, FailsTheRunWhenAnEarlierCycleFailed)
{
    const RunResult r = Run(2, 1);
    EXPECT_EQ(r.status, 1) << r.err;
}

INSTANTIATE_TEST_SUITE_P(Commands, CliOneFailedRead, ::testing::ValuesIn(OneFailedReads()),
                         [](const auto& info) { return std::string(info.param.name); });

namespace {

class CliFullDisk : public Cli, public ::testing::WithParamInterface<const char*> {};

}  // namespace

// A recording that cannot be written (a full disk, here a file-size limit of 512 bytes) is told at
// once and ends the run, a file error: the cycles asked for would go unrecorded.
TEST_P(CliFullDisk, StopsTheRunAtOnce)
{
    const std::string path = folder_.File("full-disk.csv");
    test::ChildProcess run("/bin/sh", {"-c", "trap '' XFSZ; ulimit -f 1; exec \"$@\"", "sh", QTMUTIL_CLI_BINARY,
                                       "--port", module_->DevicePath(), "--pre-read-wait", "0", "--timeout", "1000",
                                       "--lang", "en", GetParam(), "--cycles", "100000", "--csv", path});
    EXPECT_EQ(run.Finish(), 2) << run.Err();
    EXPECT_NE(run.Err().find("The recording stopped: " + path + ": File too large\n"), std::string::npos) << run.Err();
    // What was written stays whole: the heading, and no row of the cycle that did not fit.
    const auto rows = test::ParseCsv(test::ReadWholeFile(path));
    ASSERT_TRUE(rows);
    EXPECT_EQ(rows->size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Commands, CliFullDisk, ::testing::Values("monitor", "modbus-poll"),
                         [](const auto& info) {
                             std::string name = info.param;
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

TEST_F(Cli, ASilentModuleFails)
{
    module_->SetMode(sim::Sw1Mode::Modbus);
    const RunResult r = Cmd({"read-config"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("WARRING !: QtmUtil Software - None module connection."), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("Configuration of module have NOT been read out."), std::string::npos);
}

// The virtual module's line hands nothing back: only an echo that must come fails it.
TEST_F(Cli, TheEchoModeReachesTheLink)
{
    const struct {
        const char* mode;
        int status;
    } cases[] = {{"auto", 0}, {"off", 0}, {"on", 1}};
    for (const auto& c : cases) {
        const RunResult r = Cmd({"--echo", c.mode, "read-config"});
        EXPECT_EQ(r.status, c.status) << c.mode << ": " << r.err;
    }
}

// The virtual module's pseudo-terminal has no RS-485 mode and no RTS line: the mode that needs one
// is refused once on standard error, and the command is done all the same.
TEST_F(Cli, TheRs485ModeReachesThePort)
{
    const struct {
        const char* mode;
        const char* says;  // empty: nothing
    } cases[] = {{"auto", ""},
                 {"off", ""},
                 {"kernel", "does not support RS485 direction control by its driver (kernel RS485)."},
                 {"rts", "has no RTS line the program can switch."}};
    for (const auto& c : cases) {
        const RunResult r = Cmd({"--rs485", c.mode, "read-config"});
        EXPECT_EQ(r.status, 0) << c.mode << ": " << r.err;
        const std::string warning = "WARRING !: " + module_->DevicePath() + " ";
        const std::size_t at = r.err.find(warning);
        if (c.says[0] == '\0') {
            EXPECT_EQ(at, std::string::npos) << c.mode << ": " << r.err;
            continue;
        }
        EXPECT_EQ(r.err.find(warning + c.says), at) << c.mode << ": " << r.err;
        EXPECT_NE(at, std::string::npos) << c.mode << ": " << r.err;
        EXPECT_EQ(r.err.find(warning, at + 1), std::string::npos) << c.mode << " said twice: " << r.err;
    }
}

// The installation check names what qtm-sim --fault broke, as data and in the exit status.
TEST_F(Cli, DoctorNamesTheFaultsOfTheVirtualModule)
{
    const std::vector<std::string_view> simArgs = {"--channels", "64", "--fault", "sensor:3=bad-crc", "--fault",
                                                   "sensor:5=no-reply", "--fault", "modbus=no-reply"};
    sim::SimCommandLine simLine;
    std::string error;
    ASSERT_TRUE(sim::ParseSimCommandLine(simArgs, simLine, &error)) << error;
    module_ = std::make_unique<sim::VirtualModule>(simLine.options);
    ASSERT_TRUE(module_->Start(&error)) << error;

    const RunResult r = Cmd({"--json", "doctor", "--interval", "0.1"});
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_EQ(r.out.rfind("{\"version\": ", 0), 0u) << r.out.substr(0, 100);
    EXPECT_NE(r.out.find("\"verdict\": \"fault\", \"summary\": "), std::string::npos) << r.out.substr(0, 200);
    for (const char* item : {"{\"item\": \"channel\", \"channel\": 3, \"verdict\": \"fault\"",
                             "{\"item\": \"channel\", \"channel\": 5, \"verdict\": \"fault\"",
                             "{\"item\": \"modbus\", \"verdict\": \"warning\"",
                             "\"CRC errors in the sensor's readings\"", "does not answer\""})
        EXPECT_NE(r.out.find(item), std::string::npos) << item << "\n" << r.out;

    // The same check as text, without the Modbus side.
    const RunResult text = Cmd({"doctor", "--interval", "0", "--no-modbus"});
    EXPECT_EQ(text.status, 1) << text.err;
    EXPECT_NE(text.out.find("[fault] Channel 3\n    CRC errors in the sensor's readings"), std::string::npos) << text.out;
    EXPECT_EQ(text.out.find("Modbus"), std::string::npos);
}

// What the check could not read is unknown, in the text and in the data, and the summary counts it.
TEST_F(Cli, DoctorCallsUnknownWhatItCouldNotRead)
{
    module_->SetFault(sim::RequestKind::ChannelRead, {sim::FaultType::BadCrc, 0, 1.0});
    const RunResult text = Cmd({"doctor", "--interval", "0", "--no-modbus"});
    EXPECT_EQ(text.status, 1) << text.err;
    EXPECT_NE(text.out.find("[unknown] Channels\n    The configuration of the channels could not be read.\n"),
              std::string::npos)
        << text.out;
    EXPECT_NE(text.out.find("[unknown] Sensors\n"), std::string::npos) << text.out;
    EXPECT_NE(text.out.find("; 2 items could not be checked.\n"), std::string::npos) << text.out;

    const RunResult json = Cmd({"--json", "doctor", "--interval", "0", "--no-modbus"});
    EXPECT_EQ(json.status, 1) << json.err;
    EXPECT_NE(json.out.find("{\"item\": \"channels\", \"verdict\": \"unknown\""), std::string::npos) << json.out;
}

// The adapter unplugged during the check: one cause, said once, and the check ends there.
TEST_F(Cli, DoctorEndsAtAnUnplugAndSaysSo)
{
    std::atomic<int> received = 0;
    sim::VirtualModuleOptions options;
    options.log = [&received](const std::string& line) {
        if (line.rfind("Rx : ", 0) == 0)
            ++received;
    };
    module_ = std::make_unique<sim::VirtualModule>(options);
    std::string error;
    ASSERT_TRUE(module_->Start(&error)) << error;
    test::ChildProcess run(QTMUTIL_CLI_BINARY, {"--port", module_->DevicePath(), "--pre-read-wait", "0", "--timeout",
                                                "1000", "--lang", "en", "doctor", "--interval", "4"});
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (received == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_GT(received, 0);
    module_->Stop();
    EXPECT_EQ(run.Finish(), 1) << run.Err();
    EXPECT_NE(run.Out().find("[fault] Service link\n    The serial device has gone (unplugged?); the check ended "
                             "there.\n"),
              std::string::npos)
        << run.Out();
    EXPECT_NE(run.Out().find("The check found 0 warnings and 1 faults.\n"), std::string::npos) << run.Out();
}

// The trace's lines: the time in seconds, and what happened then. A trace written whole ends with
// its "End" line, which is not among them.
std::vector<std::pair<double, std::string>> TraceLines(const std::string& path)
{
    std::vector<std::pair<double, std::string>> lines;
    std::ifstream file(path);
    for (std::string line; std::getline(file, line);) {
        std::istringstream in(line);
        double seconds = -1;
        std::string unit, rest;
        in >> seconds >> unit;
        std::getline(in >> std::ws, rest);
        EXPECT_EQ(line[0], '+') << line;
        EXPECT_EQ(unit, "s") << line;
        lines.emplace_back(seconds, rest);
    }
    EXPECT_TRUE(!lines.empty() && lines.back().second == "End") << path << " has no closing line";
    if (!lines.empty() && lines.back().second == "End")
        lines.pop_back();
    return lines;
}

TEST_F(Cli, TraceShowsTheRequestTheReplyAndTheResultInTimeOrder)
{
    const std::string path = folder_.File("read-config.trace");
    const RunResult r = Cmd({"--trace", path, "read-config"});
    ASSERT_EQ(r.status, 0) << r.err;
    const auto lines = TraceLines(path);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].second, "Tx 16 03 00 40 00 80 FB 82");
    EXPECT_EQ(lines[1].second.substr(0, 21), "Rx 16 03 00 40 00 80 ") << lines[1].second;
    EXPECT_EQ(lines[1].second.size(), 3 + (6 + 128 + 2) * 3 - 1);
    EXPECT_EQ(lines[2].second, "Result 0 success");
    for (std::size_t i = 1; i < lines.size(); ++i)
        EXPECT_LE(lines[i - 1].first, lines[i].first) << i;
    EXPECT_GE(lines[0].first, 0.0);
}

// --fast: each reply is read as it arrives, whatever the pre-read pause, and the poll's cycles
// follow each other at once.
TEST_F(Cli, FastTransfersReadRepliesAsTheyArrive)
{
    const std::string path = folder_.File("fast.trace");
    const RunResult r = Cmd({"--pre-read-wait", "3000", "--fast", "--trace", path, "modbus-poll", "--cycles", "2",
                             "--channels", "64", "--scan-interval", "0"});
    ASSERT_EQ(r.status, 0) << r.err;
    const auto lines = TraceLines(path);
    ASSERT_GE(lines.size(), 60u);
    EXPECT_LT(lines.back().first - lines.front().first, 3.0);
}

TEST_F(Cli, TraceShowsAFailedExchangesResult)
{
    module_->SetFault(sim::RequestKind::ConfigRead, {sim::FaultType::BadCrc});
    const std::string path = folder_.File("bad-crc.trace");
    const RunResult r = Cmd({"--trace", path, "read-config"});
    EXPECT_EQ(r.status, 1);
    const auto lines = TraceLines(path);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].second.substr(0, 3), "Tx ");
    EXPECT_EQ(lines[1].second.substr(0, 3), "Rx ");
    EXPECT_EQ(lines[2].second, "Result 132 reply-crc-error");
}

// A trace the disk cannot hold (here: the file size limit of one 512-byte block) is told once,
// makes a command that did its work a file error, and has no closing line.
TEST_F(Cli, ATraceThatCannotBeWrittenWholeIsToldOnceAndIsAFileError)
{
    const std::string path = folder_.File("cut.trace");
    const RunResult r = RunProgram("/bin/sh", {"-c", "trap '' XFSZ; ulimit -f 1; exec \"$0\" \"$@\"", QTMUTIL_CLI_BINARY,
                                               "--port", module_->DevicePath(), "--pre-read-wait", "0", "--timeout",
                                               "1000", "--lang", "en", "--trace", path, "read-channels", "--from",
                                               "1", "--to", "4"});
    EXPECT_EQ(r.status, 2) << r.err;
    EXPECT_NE(r.out.find("Boiler"), std::string::npos) << r.out;
    const std::string told = "qtmutil-cli: The link trace " + path + " is incomplete: File too large\n";
    const std::size_t at = r.err.find(told);
    EXPECT_NE(at, std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("is incomplete", at + told.size()), std::string::npos) << r.err;
    const std::string trace = test::ReadWholeFile(path);
    EXPECT_EQ(trace.size(), 512u);
    EXPECT_EQ(trace.find(" s End\n"), std::string::npos) << trace;
}

TEST_F(Cli, ATraceFileThatCannotBeOpenedIsAFileError)
{
    const RunResult r = Cmd({"--trace", "/no/such/folder/x.trace", "read-config"});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "qtmutil-cli: cannot open /no/such/folder/x.trace for the link trace\n"
                     "/no/such/folder/x.trace: No such file or directory\n");
}

namespace {

// A command line with "FIFO" where the FIFO's path goes.
struct FifoCase {
    const char* name;
    std::vector<std::string> args;
};

std::ostream& operator<<(std::ostream& os, const FifoCase& c)
{
    return os << c.name;
}

class CliFifo : public Cli, public ::testing::WithParamInterface<FifoCase> {};

}  // namespace

// An output that is a FIFO (no reader) is refused at once; before, the open waited for a reader
// for ever. RunProgram ends a child that has not exited after ten seconds.
TEST_P(CliFifo, IsRefusedAtOnce)
{
    const std::string fifo = folder_.File("output.fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::vector<std::string> args = GetParam().args;
    std::replace(args.begin(), args.end(), std::string("FIFO"), fifo);
    const RunResult r = Cmd(args);
    EXPECT_EQ(r.status, 2) << r.err;
    EXPECT_NE(r.err.find(fifo + ": not a regular file or a terminal\n"), std::string::npos) << r.err;
}

INSTANTIATE_TEST_SUITE_P(
    Outputs, CliFifo,
    ::testing::Values(FifoCase{"monitor_csv", {"monitor", "--csv", "FIFO"}},
                      FifoCase{"modbus_poll_csv", {"modbus-poll", "--cycles", "1", "--channels", "64", "--csv", "FIFO"}},
                      FifoCase{"trace", {"--trace", "FIFO", "read-config"}}),
    [](const auto& info) { return std::string(info.param.name); });

namespace {

struct KeptRecordingCase {
    const char* name;
    std::vector<std::string> args;
};

std::ostream& operator<<(std::ostream& os, const KeptRecordingCase& c)
{
    return os << c.name;
}

class CliKeptRecording : public ::testing::TestWithParam<KeptRecordingCase> {};

}  // namespace

// A port that cannot be opened (a typo) leaves an earlier recording as it was: the file is made
// only once the module answers.
TEST_P(CliKeptRecording, WhenThePortCannotBeOpened)
{
    const std::string yesterday = "Time,Channel\r\n2026-01-01T10:00:00.000,1\r\n";
    const test::TempFolder folder("qtm-cli");
    const std::string path = folder.Write("yesterday.csv", yesterday);
    std::vector<std::string> args = {"--port", "/dev/no-such-adapter", "--lang", "en"};
    args.insert(args.end(), GetParam().args.begin(), GetParam().args.end());
    args.push_back(path);
    const RunResult r = RunProgram(QTMUTIL_CLI_BINARY, args);
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find("unable to open COM port"), std::string::npos) << r.err;
    EXPECT_EQ(test::ReadWholeFile(path), yesterday);
}

INSTANTIATE_TEST_SUITE_P(Commands, CliKeptRecording,
                         ::testing::Values(KeptRecordingCase{"monitor", {"monitor", "--csv"}},
                                           KeptRecordingCase{"modbus_poll", {"modbus-poll", "--cycles", "1", "--csv"}}),
                         [](const auto& info) { return std::string(info.param.name); });

// --csv-append goes on after the rows a file holds, its heading once; --csv starts a new file.
TEST_F(Cli, CsvAppendAddsToARecordingAndCsvReplacesIt)
{
    const std::string path = folder_.File("appended.csv");
    for (int run = 0; run < 2; ++run) {
        const RunResult r = Cmd({"monitor", "--cycles", "1", "--csv-append", path});
        ASSERT_EQ(r.status, 0) << r.err;
    }
    const auto headings = [&] {
        const auto rows = test::ParseCsv(test::ReadWholeFile(path));
        return rows ? std::count_if(rows->begin(), rows->end(), [](const auto& row) { return row[0] == "Time"; }) : -1;
    };
    EXPECT_EQ(RecordedCycles(path).size(), 2u);
    EXPECT_EQ(headings(), 1);

    const RunResult r = Cmd({"monitor", "--cycles", "1", "--csv", path});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(RecordedCycles(path).size(), 1u);
    EXPECT_EQ(headings(), 1);
}

// --csv-format excel-pl: a file a spreadsheet set up for Polish opens as it is. --csv-append goes on
// in it without a second byte order mark; rows in another format are refused, the file kept.
TEST_F(Cli, AnExcelPlRecordingHasSemicolonsDecimalCommasAndOneMark)
{
    const std::string bom = "\xEF\xBB\xBF";
    const std::string path = folder_.File("excel-pl.csv");
    const RunResult first = Cmd({"--json", "monitor", "--csv", path, "--csv-format", "excel-pl"});
    ASSERT_EQ(first.status, 0) << first.err;
    const RunResult second = Cmd({"monitor", "--csv-format", "excel-pl", "--csv-append", path});
    ASSERT_EQ(second.status, 0) << second.err;

    const std::string text = test::ReadWholeFile(path);
    ASSERT_EQ(text.rfind(bom + "Time;Channel;Sensor SN;Location;Value;U.m.;V<VL;V>VH;Enable;Assigned;Busy;Detected;"
                               "CRC;Read\r\n",
                         0),
              0u)
        << text.substr(0, 200);
    EXPECT_EQ(text.find(bom, 1), std::string::npos);
    const auto rows = test::ParseCsv(std::string_view(text).substr(bom.size()), ';');
    ASSERT_TRUE(rows) << text;
    std::set<std::string> times;
    for (std::size_t i = 1; i < rows->size(); ++i) {
        const auto& row = (*rows)[i];
        ASSERT_EQ(row.size(), 14u) << i;
        EXPECT_EQ(row[0].find(','), std::string::npos) << row[0];  // a time, not a number
        times.insert(row[0]);
        // The bit patterns (which do not drift) are no numbers: as the first run's grid showed them.
        if (times.size() == 1 && (row[1] == "9" || row[1] == "10")) {
            EXPECT_EQ(row[4], Shown(first.out, "{\"index\": " + row[1] + ",", "valueText")) << row[1];
        }
    }
    EXPECT_EQ(times.size(), 2u);
    // Numbers with a decimal comma: the hall near 21.50, the barometer near 1013.30.
    EXPECT_EQ((*rows)[1][3], "Hall A");
    EXPECT_EQ((*rows)[1][4].substr(0, 3), "21,") << (*rows)[1][4];
    EXPECT_EQ((*rows)[6][4].substr(0, 5), "1013,") << (*rows)[6][4];

    // modbus-poll, in the default format, leaves the file as it is.
    const RunResult refused = Cmd({"modbus-poll", "--cycles", "1", "--channels", "64", "--csv-append", path});
    EXPECT_EQ(refused.status, 2);
    EXPECT_NE(refused.err.find("The recording could not be started.\n" + path +
                               ": the file holds no recording in the RFC 4180 (comma, decimal point) format; rows are "
                               "added to a file only in its own format"),
              std::string::npos)
        << refused.err;
    EXPECT_EQ(test::ReadWholeFile(path), text);
}

// The recording's file is made once the module answers; one that cannot be made is a file error.
TEST_F(Cli, ARecordingThatCannotBeStartedIsAFileError)
{
    const RunResult r = Cmd({"modbus-poll", "--cycles", "1", "--channels", "64", "--csv", "/no/such/folder/r.csv"});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("The recording could not be started.\n/no/such/folder/r.csv: No such file"), std::string::npos)
        << r.err;
}

TEST_F(Cli, AFirmwareFileThatIsNotOneIsAFileError)
{
    const RunResult r = Cmd({"firmware", folder_.Write("not-firmware.bin", std::string(2000, 'x'))});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("ERROR !: Firmware file error :"), std::string::npos) << r.err;
}

TEST(CliFiles, OpenShowsTheFilesMessagesAndReportPrintsIt)
{
    const test::TempFolder folder("qtm-cli");
    const std::string path = folder.Write("plant.utl", "[general]\ndevaddress=4\n[channels]\nsensorsn02=28ff4c60911604b4\n"
                                                      "place02=Hall A\nenable02=1\nset03=2\n");
    RunResult r = RunProgram(QTMUTIL_CLI_BINARY, {"--lang", "en", "open", path});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("Uwaga !: Błąd danych kanału 3 : 0 != Kanał przypisany != 1."), std::string::npos) << r.err;
    EXPECT_NE(r.out.find("devaddress = 4\n"), std::string::npos);
    EXPECT_NE(r.out.find("2: 28FF4C60911604B4  \"Hall A\""), std::string::npos) << r.out;

    r = RunProgram(QTMUTIL_CLI_BINARY, {"--lang", "pl", "report", path});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("SPECYFIKACJA MODUŁU\n"), std::string::npos);
    EXPECT_NE(r.out.find("\f\nKONFIGURACJA PARAMETRÓW KANAŁÓW\n2. Nr ser. czujnika : 28FF4C60911604B4"), std::string::npos)
        << r.out;
}

namespace {

// Whether the text is UTF-8 as glibc's iconv reads it, a judge independent of the program's own.
bool IsUtf8(const std::string& text)
{
    const iconv_t cd = iconv_open("UTF-32", "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1))
        return false;
    std::string in = text;
    std::string out(4 * text.size() + 8, '\0');
    char* inp = in.data();
    char* outp = out.data();
    std::size_t inLeft = in.size(), outLeft = out.size();
    const std::size_t done = iconv(cd, &inp, &inLeft, &outp, &outLeft);
    iconv_close(cd);
    return done != static_cast<std::size_t>(-1) && inLeft == 0;
}

// A file the original program wrote on Polish Windows: its texts in Windows-1250.
std::string PolishFile(const test::TempFolder& folder)
{
    return folder.Write("polish.utl", "[general]\ndevaddress=1\n[channels]\nsensorsn03=26FF4C60911604CB\n"
                                     "sensorfamily03=38\nsensortype03=8\nplace03=Kot\xB3ownia\ntemphi03=600\n"
                                     "templo03=-155\nenable03=1\nset03=1\n");
}

}  // namespace

TEST(CliFiles, APolishFileOpensAsUtf8Json)
{
    const test::TempFolder folder("qtm-cli");
    const RunResult r = RunProgram(QTMUTIL_CLI_BINARY, {"--json", "open", PolishFile(folder)});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(IsUtf8(r.out)) << r.out;
    EXPECT_NE(r.out.find("\"place\": \"Kot\xC5\x82ownia\""), std::string::npos) << r.out;
    // The same bytes as Windows-1252 are other letters, still valid UTF-8.
    const RunResult western = RunProgram(QTMUTIL_CLI_BINARY, {"--json", "--codepage", "1252", "open", PolishFile(folder)});
    ASSERT_EQ(western.status, 0) << western.err;
    EXPECT_NE(western.out.find("\"place\": \"Kot\xC2\xB3ownia\""), std::string::npos) << western.out;
}

TEST_F(Cli, APolishFileReachesTheModuleInItsCodePageAndReadsBack)
{
    RunResult r = Cmd({"--yes", "save-channels", PolishFile(folder_)});
    ASSERT_EQ(r.status, 0) << r.err;
    const auto memory = module_->Memory();
    const auto channel = memory.Channel(3);
    EXPECT_EQ(std::string(channel.begin() + 15, channel.begin() + 24), "Kot\xB3ownia");
    EXPECT_EQ(channel[9], 60);    // 600 in tens
    EXPECT_EQ(channel[10], 0xF1);  // -150 in tens: the module keeps tens of degrees

    r = Cmd({"--json", "read-channels", "--from", "3", "--to", "3"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(IsUtf8(r.out)) << r.out;
    EXPECT_NE(r.out.find("\"place\": \"Kot\xC5\x82ownia\""), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\"temphi\": 600, \"templo\": -150"), std::string::npos) << r.out;
}

struct UsageCase {
    std::vector<std::string> args;
    const char* says;
};

class CliUsage : public ::testing::TestWithParam<UsageCase> {};

TEST_P(CliUsage, IsAUsageError)
{
    const RunResult r = RunProgram(QTMUTIL_CLI_BINARY, GetParam().args);
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find(GetParam().says), std::string::npos) << r.err;
}

INSTANTIATE_TEST_SUITE_P(
    Lines, CliUsage,
    ::testing::Values(UsageCase{{}, "no command given"}, UsageCase{{"frobnicate"}, "no such command"},
                      UsageCase{{"read-config"}, "needs --port DEVICE"},
                      UsageCase{{"--port", "/dev/null", "save-config", "--set", "moduleType=5"}, "no field"},
                      UsageCase{{"--port", "/dev/null", "save-config", "--set", "devaddress=x"}, "not a whole number"},
                      UsageCase{{"--port", "/dev/null", "counters", "--reset", "all"}, "--reset takes"},
                      UsageCase{{"open", "/no/such/file.utl"}, "cannot open /no/such/file.utl"},
                      UsageCase{{"open", "/dev/zero"}, "/dev/zero is not a regular file"},
                      UsageCase{{"report", "/dev/zero"}, "/dev/zero is not a regular file"},
                      UsageCase{{"--lang", "de", "open", "x"}, "open: --lang takes en or pl (\"de\": no such name)"},
                      UsageCase{{"--echo", "sometimes", "open", "x"}, "--echo takes auto, on or off"},
                      UsageCase{{"--rs485", "rs232", "open", "x"}, "--rs485 takes auto, kernel, rts or off (\"rs232\""},
                      UsageCase{{"--rs485"}, "qtmutil-cli: --rs485 takes auto, kernel, rts or off (a value is missing)"},
                      UsageCase{{"--timeout", "-1", "open", "x"}, "--timeout takes 1 to 999999 ms (\"-1\": no sign is allowed)"},
                      UsageCase{{"--port", "/dev/null", "read-channels", "--from", "1x", "--to", "2"},
                                "--from takes a channel, 0 to 99 (\"1x\": something follows the number)"},
                      UsageCase{{"--port", "/dev/null", "modbus-poll", "--cycles", "99999999999"},
                                "--cycles takes a number from 1 (\"99999999999\": too large)"},
                      UsageCase{{"--port", "/dev/null", "save-config", "--set", "devaddress=+7"},
                                "not a whole number: devaddress=+7 (\"+7\": no sign is allowed)"},
                      UsageCase{{"--port", "/dev/null", "swap", "1", ""}, "takes FROM TO [--save] (a number is missing)"},
                      // Values outside their lists are refused before the port is opened.
                      UsageCase{{"--port", "/dev/null", "save-config", "--set", "baudrate1=99"},
                                "baudrate1=99 is outside 0 to 17"},
                      UsageCase{{"--port", "/dev/null", "save-config", "--set", "apcmode=2"}, "apcmode=2 is outside 0 to 1"},
                      UsageCase{{"--port", "/dev/null", "modbus-poll", "--cycles", "1", "--baud-index", "99"},
                                "--baud-index takes 0 to 17 (\"99\": out of range)"},
                      UsageCase{{"--port", "/dev/null", "modbus-poll", "--cycles", "1", "--parity-index", "999999"},
                                "--parity-index takes 0 to 2"},
                      UsageCase{{"--port", "/dev/null", "modbus-poll", "--cycles", "1", "--stop-index", "2"},
                                "--stop-index takes 0 or 1"},
                      UsageCase{{"--timeout", "0", "open", "x"}, "--timeout takes 1 to 999999 ms (\"0\": out of range)"},
                      UsageCase{{"--port", "/dev/null", "read-channels", "--from", "0", "--to", "200"},
                                "--to takes a channel, 0 to 99 (\"200\": out of range)"},
                      UsageCase{{"--port", "/dev/null", "swap", "0", "100"}, "channels are numbered 0 to 99"},
                      UsageCase{{"--port", "/dev/null", "monitor", "--csv"}, "--csv takes FILE (a value is missing)"},
                      UsageCase{{"--port", "/dev/null", "monitor", "--csv", "r.csv", "--csv-format", "excel"},
                                "--csv-format takes rfc4180 or excel-pl (\"excel\": no such name)"},
                      UsageCase{{"--port", "/dev/null", "modbus-poll", "--cycles", "1", "--csv-format", "RFC4180"},
                                "--csv-format takes rfc4180 or excel-pl (\"RFC4180\": no such name)"},
                      UsageCase{{"--port", "/dev/null", "doctor", "--interval", "-1"},
                                "--interval takes 0 to 3600 seconds (\"-1\": no sign is allowed)"},
                      UsageCase{{"--port", "/dev/null", "doctor", "--interval"}, "--interval takes 0 to 3600 seconds (a value is missing)"},
                      UsageCase{{"--port", "/dev/null", "diagnose-port", "--address", "248"},
                                "--address takes 1 to 247 (\"248\": out of range)"},
                      UsageCase{{"--port", "/dev/null", "scan-bus", "--addresses", "9-3"}, "--addresses takes A-B"},
                      UsageCase{{"--port", "/dev/null", "scan-bus", "--bauds", "9600,1234"}, "--bauds takes a list"},
                      UsageCase{{"--port", "/dev/null", "scan-bus", "--parities", "n,x"}, "--parities takes a list"}));

// Three modules of qtm-sim's bus, each at its own address and speed, and nothing else: the scan
// names exactly those, each at its own line.
TEST(CliScan, FindsEveryModuleOfABusAtItsAddressAndSpeed)
{
    test::ChildProcess bus(QTM_SIM_BINARY, {"--bus", "3:9600,7:19200,11:38400", "--channels", "64"});
    const std::string device = bus.FirstLine();
    ASSERT_FALSE(device.empty());
    const RunResult r = RunProgram(QTMUTIL_CLI_BINARY, {"--port", device, "--lang", "en", "scan-bus", "--addresses",
                                                        "1-12", "--bauds", "9600,19200,38400", "--parities", "n",
                                                        "--latency", "100", "--json"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("12 addresses at 3 line settings: about"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("Scan finished: 3 found."), std::string::npos) << r.err;
    const std::regex entry("\\{\"address\": (\\d+), \"line\": \\{\"baud\": (\\d+), \"dataBits\": 8, \"parity\": \"n\", "
                           "\"stopBits\": 1\\}, \"device\": \"qtm502k\", \"deviceText\": \"QTM-502K\", \"channels\": 64, "
                           "\"reply\": \"\"\\}");
    std::set<std::pair<int, int>> found;
    for (auto it = std::sregex_iterator(r.out.begin(), r.out.end(), entry); it != std::sregex_iterator(); ++it)
        found.emplace(std::stoi((*it)[1]), std::stoi((*it)[2]));
    EXPECT_EQ(found, (std::set<std::pair<int, int>>{{3, 9600}, {7, 19200}, {11, 38400}})) << r.out;
    EXPECT_NE(r.out.find("\"found\": [{"), std::string::npos);
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '{'), 7) << r.out;
    EXPECT_EQ(bus.Finish(SIGTERM), 0);
}

TEST_F(Cli, ScanTableLinesUpItsColumnsInPolishToo)
{
    const RunResult r = Cmd({"--lang", "pl", "scan-bus", "--addresses", "1-1", "--bauds", "9600", "--parities", "n"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "Adres  Ustawienia linii  Moduł     Kanały\n"
                     "1      9600 8N1          QTM-502K  100\n");
}

TEST_F(Cli, ScanOfASilentRangeFindsNothingAndFails)
{
    const RunResult r = Cmd({"scan-bus", "--addresses", "2-4", "--bauds", "9600", "--parities", "n,e"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("Scan finished: 0 found."), std::string::npos) << r.err;
    // A pseudo-terminal takes no parity.
    EXPECT_NE(r.err.find("The port does not take 9600 8E1: that line setting was skipped."), std::string::npos)
        << r.err;
    EXPECT_EQ(r.out, "Address  Line settings  Module  Channels\n");
}

TEST(CliHelp, NamesEveryCommand)
{
    const RunResult r = RunProgram(QTMUTIL_CLI_BINARY, {"--help"});
    EXPECT_EQ(r.status, 0);
    for (const char* command : {"read-config", "save-config", "counters", "bus-diag", "firmware", "read-channels",
                                "save-channels", "measure", "monitor", "swap", "move", "reset-bus", "modbus-poll",
                                "open", "report", "simulate", "doctor", "diagnose-port", "scan-bus"})
        EXPECT_NE(r.out.find(std::string("  ") + command + " "), std::string::npos) << command;
}

TEST(CliPort, AMissingAdapterIsReported)
{
    const RunResult r = RunProgram(QTMUTIL_CLI_BINARY, {"--port", "/dev/no-such-adapter", "--lang", "en", "read-config"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("ERROR !: Error = 2 : unable to open COM port."), std::string::npos) << r.err;
}

// One version, from the project, in every program; QTMUtil answers without a display.
TEST(Versions, EveryProgramShowsTheProjectsVersion)
{
    for (const char* variable : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        unsetenv(variable);
    const std::pair<const char*, std::string> programs[] = {
        {QTMUTIL_CLI_BINARY, "qtmutil-cli "}, {QTM_SIM_BINARY, "qtm-sim "}, {QTMUTIL_BINARY, "QTMUtil "}};
    for (const auto& [program, name] : programs) {
        const RunResult r = RunProgram(program, {"--version"});
        EXPECT_EQ(r.status, 0) << program << r.err;
        EXPECT_EQ(r.out, name + QTM_PROJECT_VERSION + "\n");
    }
    const RunResult help = RunProgram(QTMUTIL_BINARY, {"--help"});
    EXPECT_EQ(help.status, 0) << help.err;
    EXPECT_NE(help.out.find("--simulator"), std::string::npos) << help.out;

    const RunResult json = RunProgram(QTMUTIL_CLI_BINARY, {"--json", "open", QTM_EXAMPLE_UTL});
    ASSERT_EQ(json.status, 0) << json.err;
    EXPECT_EQ(json.out.rfind(std::string("{\"version\": \"") + QTM_PROJECT_VERSION + "\"", 0), 0u) << json.out.substr(0, 80);
}

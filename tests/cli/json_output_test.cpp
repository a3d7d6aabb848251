// What qtmutil-cli --json prints, as a script relies on it: every command's real output against
// the virtual module validates against its schema in docs/json under both languages, with the
// same member names in both (checked by check_json_output.py with python3-jsonschema); and the
// lines of --json-lines come as the cycles complete.
#include "child_process.h"
#include "module_test.h"
#include "sim/module_memory.h"
#include "sim/virtual_module.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <optional>
#include <regex>
#include <sstream>

using namespace qtm;
using test::RunProgram;
using test::RunResult;

namespace {

// How long the checker may take: two runs of the command and the validation.
constexpr std::chrono::seconds kCheckWait{60};

struct JsonCase {
    std::string schema;               // docs/json/<schema>.schema.json
    std::vector<std::string> args;    // after the port options
    bool needsModule = true;
    std::string statuses = "0";       // the exit statuses the run may end with
    std::optional<int> lines = std::nullopt;  // --json-lines: how many
    std::optional<sim::RequestKind> failing = std::nullopt;  // requests of this kind go unanswered
};

std::ostream& operator<<(std::ostream& out, const JsonCase& c)
{
    out << c.schema << ":";
    for (const std::string& a : c.args)
        out << ' ' << a;
    return out;
}

class JsonOutput : public test::VirtualModuleTest, public ::testing::WithParamInterface<JsonCase> {};

TEST_P(JsonOutput, ValidatesAgainstItsSchemaWithTheSameNamesInBothLanguages)
{
    const JsonCase& c = GetParam();
    if (c.failing)
        module_->SetFault(*c.failing, {sim::FaultType::NoReply, 0, 1.0});
    std::vector<std::string> args = {CHECK_JSON_OUTPUT, JSON_SCHEMA_DIR, c.schema, "--status", c.statuses};
    if (c.lines)
        args.insert(args.end(), {"--lines", std::to_string(*c.lines)});
    args.insert(args.end(), {"--", QTMUTIL_CLI_BINARY});
    if (c.needsModule)
        args.insert(args.end(), {"--port", module_->DevicePath(), "--pre-read-wait", "0", "--timeout", "300"});
    args.insert(args.end(), c.args.begin(), c.args.end());
    const RunResult r = RunProgram(PYTHON3_BINARY, args, kCheckWait);
    EXPECT_EQ(r.status, 0) << r.out << r.err;
}

INSTANTIATE_TEST_SUITE_P(
    Commands, JsonOutput,
    ::testing::Values(
        JsonCase{.schema = "read-config", .args = {"--json", "read-config"}},
        JsonCase{.schema = "read-channels", .args = {"--json", "read-channels", "--from", "0", "--to", "19"}},
        JsonCase{.schema = "swap", .args = {"--json", "swap", "1", "2"}},
        JsonCase{.schema = "move", .args = {"--json", "move", "1", "3"}},
        JsonCase{.schema = "measure", .args = {"--json", "measure"}},
        JsonCase{.schema = "monitor", .args = {"--json", "monitor", "--cycles", "1"}},
        JsonCase{.schema = "monitor-line", .args = {"monitor", "--json-lines", "--cycles", "2"}, .lines = 2},
        JsonCase{.schema = "modbus-poll", .args = {"--json", "modbus-poll", "--cycles", "1"}},
        JsonCase{.schema = "modbus-poll-line", .args = {"modbus-poll", "--json-lines", "--cycles", "2"}, .lines = 2},
        JsonCase{.schema = "counters", .args = {"--json", "counters"}},
        JsonCase{.schema = "bus-diag", .args = {"--json", "bus-diag"}},
        JsonCase{.schema = "doctor", .args = {"--json", "doctor", "--interval", "0"}, .statuses = "0,1"},
        JsonCase{.schema = "diagnose-port", .args = {"--json", "diagnose-port"}},
        JsonCase{.schema = "scan-bus",
                 .args = {"--json", "scan-bus", "--addresses", "1-2", "--bauds", "9600", "--parities", "n"}},
        JsonCase{.schema = "open", .args = {"--json", "open", QTM_EXAMPLE_UTL}, .needsModule = false},
        JsonCase{.schema = "report", .args = {"--json", "report", QTM_EXAMPLE_UTL}, .needsModule = false},
        // What could not be read is null with its reason, in the same shape.
        JsonCase{.schema = "counters", .args = {"--json", "counters"}, .statuses = "1",
                 .failing = sim::RequestKind::Counters},
        JsonCase{.schema = "measure", .args = {"--json", "measure"}, .statuses = "1",
                 .failing = sim::RequestKind::ChannelStatus},
        JsonCase{.schema = "modbus-poll", .args = {"--json", "modbus-poll", "--cycles", "1", "--channels", "64"},
                 .statuses = "1", .failing = sim::RequestKind::Modbus},
        JsonCase{.schema = "diagnose-port", .args = {"--json", "diagnose-port"}, .statuses = "1",
                 .failing = sim::RequestKind::Counters},
        JsonCase{.schema = "doctor", .args = {"--json", "doctor", "--interval", "0", "--no-modbus"}, .statuses = "1",
                 .failing = sim::RequestKind::BusStatus}),
    [](const ::testing::TestParamInfo<JsonCase>& info) {
        std::string name = info.param.schema + (info.param.failing ? "_failing" : "");
        std::replace(name.begin(), name.end(), '-', '_');
        return name;
    });

// The member `name` of the channel object that starts at `channel` in a line.
std::string Member(const std::string& line, const std::string& channel, const std::string& name)
{
    const std::size_t at = line.find(channel);
    if (at == std::string::npos)
        return {};
    const std::regex member("\"" + name + "\": (\"[^\"]*\"|[^,}]*)");
    std::smatch m;
    const std::string rest = line.substr(at);
    return std::regex_search(rest, m, member) ? m[1].str() : std::string{};
}

// The first line of --json-lines: cycle 1, stamped in UTC, whole and alone, with nothing of the
// next after it: each line is written out as its cycle completes, not when the output's buffer
// fills (were it held back, the first line's end would come with the start of the next).
std::string FirstCycle(test::ChildProcess& child)
{
    const std::string first = child.FirstLine();
    EXPECT_FALSE(first.empty()) << "no line within the wait";
    EXPECT_TRUE(child.Out().empty()) << child.Out().substr(0, 200);
    EXPECT_EQ(Member(first, "", "cycle"), "1") << first.substr(0, 200);
    const std::regex utc("\"time\": \"20\\d\\d-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3}Z\"");
    EXPECT_TRUE(std::regex_search(first, utc)) << first.substr(0, 200);
    EXPECT_TRUE(first.ends_with("}")) << first.substr(first.size() - std::min<std::size_t>(first.size(), 80));
    return first;
}

// qtmutil-cli on the virtual module, its lines read as they come.
std::unique_ptr<test::ChildProcess> Start(const sim::VirtualModule& module, std::vector<std::string> args)
{
    args.insert(args.begin(), {"--port", module.DevicePath(), "--pre-read-wait", "0", "--timeout", "1000"});
    return std::make_unique<test::ChildProcess>(QTMUTIL_CLI_BINARY, std::move(args));
}

// The first line is read while the poll goes on: a limit changed in the module after it has
// come shows in the next line.
TEST_F(JsonOutput, PollLinesComeAsEachCycleCompletes)
{
    const auto poll =
        Start(*module_, {"--fast", "modbus-poll", "--json-lines", "--cycles", "2", "--scan-interval", "2000"});
    const std::string first = FirstCycle(*poll);
    const std::string channel0 = "{\"channel\": 0, ";
    EXPECT_EQ(Member(first, channel0, "templo"), "10") << first.substr(0, 300);

    module_->Change([](sim::ModuleState& state) { state.memory.Channel(0)[sim::ch::kLo] = 5; });
    EXPECT_EQ(poll->Finish(), 0) << poll->Err();
    const std::string second = poll->Out();
    ASSERT_EQ(std::count(second.begin(), second.end(), '\n'), 1) << second.substr(0, 400);
    EXPECT_EQ(Member(second, "", "cycle"), "2");
    EXPECT_EQ(Member(second, channel0, "templo"), "5");
    // The end goes beside the lines, not among them.
    EXPECT_NE(poll->Err().find("modbus-poll: 0 requests failed in 2 cycles"), std::string::npos) << poll->Err();
}

// The same for the sensor monitor: a sensor's value changed after the first line shows later.
TEST_F(JsonOutput, MonitorLinesComeAsEachCycleCompletes)
{
    const auto monitor = Start(*module_, {"monitor", "--json-lines", "--cycles", "3"});
    const std::string first = FirstCycle(*monitor);
    const std::string channel0 = "{\"index\": 0, ";
    EXPECT_NE(Member(first, channel0, "value"), "85") << first.substr(0, 400);

    module_->Change([](sim::ModuleState& state) {
        const auto rom = state.memory.ChannelRom(0);
        for (sim::BusSensor& sensor : state.sensors) {
            if (sensor.rom != rom)
                continue;
            sensor.nominal = sensor.value = 8500;
            sensor.step = 0;
        }
    });
    EXPECT_EQ(monitor->Finish(0, kCheckWait), 0) << monitor->Err();
    const std::string out = monitor->Out();
    const std::string last = out.substr(out.rfind('\n', out.size() - 2) + 1);
    EXPECT_EQ(Member(last, "", "cycle"), "3") << last.substr(0, 200);
    EXPECT_EQ(Member(last, channel0, "value"), "85") << last.substr(0, 400);
    EXPECT_NE(monitor->Err().find("monitor: 3 cycles"), std::string::npos) << monitor->Err();
}

}  // namespace

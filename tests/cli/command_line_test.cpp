// The command lines of qtmutil-cli and qtm-sim as a user types them: options in any place their
// command takes them, a missing value refused as a bad one is, and the help of each command.
#include "child_process.h"
#include "module_test.h"
#include "sim/virtual_module.h"

#include <gtest/gtest.h>

#include <regex>

using namespace qtm;
using test::RunProgram;
using test::RunResult;

namespace {

// "PROGRAM[ COMMAND]: OPTION takes WHAT (WHY)" and the hint: the one shape of a refused value.
const std::regex kRefusal("^(qtmutil-cli(?: [a-z-]+)?|qtm-sim): (--[a-z-]+) takes (.+) \\((.+)\\)\n"
                          "Try '(qtmutil-cli|qtm-sim) --help'\\.\n$");

struct ValueCase {
    const char* program;
    std::vector<std::string> line;  // up to the option
    std::string option;
    std::string bad;  // a value the option refuses
};

class AValueMissingOrBad : public ::testing::TestWithParam<ValueCase> {};

TEST_P(AValueMissingOrBad, IsRefusedInOneShape)
{
    const ValueCase& c = GetParam();
    std::vector<std::string> line = c.line;
    line.push_back(c.option);
    const RunResult missing = RunProgram(c.program, line);
    line.push_back(c.bad);
    const RunResult bad = RunProgram(c.program, line);
    EXPECT_EQ(missing.status, 2);
    EXPECT_EQ(bad.status, 2);
    std::smatch m, b;
    ASSERT_TRUE(std::regex_match(missing.err, m, kRefusal)) << missing.err;
    ASSERT_TRUE(std::regex_match(bad.err, b, kRefusal)) << bad.err;
    EXPECT_EQ(m[2], c.option);
    EXPECT_EQ(m[1], b[1]);  // the same program and command
    EXPECT_EQ(m[2], b[2]);
    EXPECT_EQ(m[3], b[3]);  // what the option takes
    EXPECT_EQ(m[4], "a value is missing");
    EXPECT_NE(b[4].str().find("\"" + c.bad + "\""), std::string::npos) << b[4];
    EXPECT_TRUE(missing.out.empty() && bad.out.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Options, AValueMissingOrBad,
    ::testing::Values(ValueCase{QTMUTIL_CLI_BINARY, {"--port", "/dev/null", "monitor"}, "--cycles", "0"},
                      // The program's options after the command, as before it.
                      ValueCase{QTMUTIL_CLI_BINARY, {"open", "x.utl"}, "--timeout", "1000000"},
                      ValueCase{QTMUTIL_CLI_BINARY, {"--port", "/dev/null", "read-config"}, "--lang", "fr"},
                      ValueCase{QTMUTIL_CLI_BINARY, {}, "--codepage", "437"},
                      ValueCase{QTMUTIL_CLI_BINARY, {"--port", "/dev/null", "diagnose-port"}, "--address", "x"},
                      ValueCase{QTMUTIL_CLI_BINARY, {"--port", "/dev/null", "modbus-poll"}, "--function", "5"},
                      ValueCase{QTMUTIL_CLI_BINARY, {"--port", "/dev/null", "scan-bus"}, "--latency", "99999"},
                      ValueCase{QTMUTIL_CLI_BINARY, {"--port", "/dev/null", "modbus-poll"}, "--csv-format", "tsv"},
                      ValueCase{QTMUTIL_CLI_BINARY, {"simulate"}, "--channels", "50"},
                      ValueCase{QTM_SIM_BINARY, {}, "--address", "0"},
                      ValueCase{QTM_SIM_BINARY, {"--steady"}, "--modbus-tcp", "65536"}));

using CliOrder = test::VirtualModuleTest;

// The same request written in two orders: the program's options before the command and the
// command's before its operands, or each after; and NAME=VALUE for NAME VALUE.
TEST_F(CliOrder, OptionsAfterTheCommandDoWhatTheyDoBeforeIt)
{
    const std::string device = module_->DevicePath();
    const std::vector<std::string> fast = {"--pre-read-wait", "0", "--timeout", "1000"};
    const std::pair<std::vector<std::string>, std::vector<std::string>> lines[] = {
        {{"--json", "read-config"}, {"read-config", "--json"}},
        {{"--json", "--lang", "pl", "counters"}, {"counters", "--lang", "pl", "--json"}},
        {{"--json", "read-channels", "--from", "1", "--to", "2"}, {"read-channels", "--to=2", "--json", "--from=1"}},
    };
    for (const auto& [before, after] : lines) {
        std::vector<std::string> first = {"--port", device};
        first.insert(first.end(), fast.begin(), fast.end());
        first.insert(first.end(), before.begin(), before.end());
        std::vector<std::string> second = after;
        second.insert(second.end(), fast.begin(), fast.end());
        second.insert(second.end(), {"--port", device});
        const RunResult a = RunProgram(QTMUTIL_CLI_BINARY, first);
        const RunResult b = RunProgram(QTMUTIL_CLI_BINARY, second);
        ASSERT_EQ(a.status, 0) << before.front() << a.err;
        ASSERT_EQ(b.status, 0) << after.front() << b.err;
        EXPECT_TRUE(a.out.starts_with("{") || a.out.starts_with("[")) << a.out.substr(0, 80);  // --json took
        EXPECT_EQ(a.out, b.out) << after.front();
    }
}

TEST(CliCommandHelp, TellsWhatEachOptionOfTheCommandDoes)
{
    for (const char* command : {"monitor", "modbus-poll"}) {
        const RunResult r = RunProgram(QTMUTIL_CLI_BINARY, {command, "--help"});
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out.rfind(std::string("Usage: qtmutil-cli [OPTION]... ") + command, 0), 0u) << r.out;
        EXPECT_NE(r.out.find("  --json-lines         print one JSON object per completed cycle (time, cycle, every "
                             "channel);\n"
                             "                       the summary goes to standard error\n"),
                  std::string::npos)
            << r.out;
        EXPECT_NE(r.out.find("  --csv-format rfc4180|excel-pl\n"), std::string::npos) << r.out;
        EXPECT_EQ(r.out.find("--port DEVICE"), std::string::npos) << "the program's options are in --help";
    }
    const RunResult sim = RunProgram(QTMUTIL_CLI_BINARY, {"simulate", "--help"});
    EXPECT_EQ(sim.status, 0);
    EXPECT_EQ(sim.out.rfind("Usage: qtm-sim [OPTION]...\n", 0), 0u) << sim.out.substr(0, 80);
}

}  // namespace

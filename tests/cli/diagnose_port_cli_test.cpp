// qtmutil-cli diagnose-port names why there is no connection, against scripted peers and the
// virtual module on pseudo-terminals, and a failed read points to it.
#include "child_process.h"
#include "echoing_line.h"
#include "scripted_peer.h"
#include "sim/virtual_module.h"

#include <gtest/gtest.h>

#include <memory>

using namespace qtm;
using namespace qtm::test;

namespace {

// Silence at every setting of the module's list takes its whole plan, which it states; the run
// is given that and more.
constexpr std::chrono::seconds kWholePlan{60};

// The bytes the noise peer answers every request with; the WrongLine case expects to see them in
// hex in the sentence.
const Bytes kNoise = {0xF0, 0x0F, 0x55, 0xAA, 0x13};

// The kinds of far end a diagnosis can meet, each built by FarEnd.
enum class Line { NoDevice, Silent, Echo, Noise, ModbusModule };

// One far end, the JSON cause key diagnose-port must report for it, and a piece of the sentence it
// must print.
struct DiagnoseCase {
    const char* name;
    Line line;
    const char* cause;  // the JSON's key
    const char* says;   // in the sentence
};

// The far end of the line each case needs, alive for the run.
struct FarEnd {
    // Builds only the far end the case needs and sets device to the path the command opens.
    // NoDevice points at a path with nothing behind it, so no peer is built.
    explicit FarEnd(Line line)
    {
        // Only the noise line answers; silent and echoing peers get an answer of no bytes.
        const auto answer = [line](const Bytes&) { return line == Line::Noise ? kNoise : Bytes{}; };
        switch (line) {
        case Line::NoDevice:
            device = "/dev/qtm-no-such-adapter";
            break;
        case Line::Silent:
        case Line::Noise:
            peer = std::make_unique<ScriptedPeer>(pty, answer);
            device = pty.SlavePath();
            break;
        case Line::Echo:
            echoing = std::make_unique<EchoingLine>(true, answer);
            device = echoing->DevicePath();
            break;
        case Line::ModbusModule: {
            // On a bus at 19200 baud: silent at the service line's 9600, and found at its own.
            sim::VirtualModuleOptions options;
            options.mode = sim::Sw1Mode::Modbus;
            options.bus = {sim::BusMember{7, 19200, Parity::None}};
            module = std::make_unique<sim::VirtualModule>(options);
            std::string error;
            // EXPECT rather than ASSERT, since a constructor cannot return from the test; device
            // is still set, and the run then fails on its checks.
            EXPECT_TRUE(module->Start(&error)) << error;
            device = module->DevicePath();
            break;
        }
        }
    }

    // Declared before peer, so the pseudo-terminal outlives the peer that uses it when the members
    // are destroyed in reverse order.
    PtyPair pty;
    std::unique_ptr<ScriptedPeer> peer;
    std::unique_ptr<EchoingLine> echoing;
    std::unique_ptr<sim::VirtualModule> module;
    std::string device;
};

class DiagnosePort : public ::testing::TestWithParam<DiagnoseCase> {};

}  // namespace

// Every case must end with status 1 and state on standard error that the diagnosis only reads. The
// cause key and sentence must appear in the JSON on standard output.
TEST_P(DiagnosePort, NamesTheCause)
{
    const DiagnoseCase& c = GetParam();
    FarEnd end(c.line);
    std::vector<std::string> args = {"--port", end.device, "--lang", "en", "--json", "diagnose-port"};
    // The Modbus module sits at address 7 on its bus, so the diagnosis is pointed at that address.
    if (c.line == Line::ModbusModule)
        args.insert(args.end(), {"--address", "7"});
    // Silence at every setting can take the whole plan, so the run is given kWholePlan.
    const RunResult r = RunProgram(QTMUTIL_CLI_BINARY, args, kWholePlan);
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find("The diagnosis sends only reads"), std::string::npos) << r.err;
    EXPECT_NE(r.out.find(std::string("\"cause\": \"") + c.cause + "\""), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(c.says), std::string::npos) << r.out;
}

INSTANTIATE_TEST_SUITE_P(
    Lines, DiagnosePort,
    ::testing::Values(DiagnoseCase{"NoDevice", Line::NoDevice, "cannot-open", "cannot be opened (error 2)"},
                      DiagnoseCase{"Silence", Line::Silent, "silent", "nothing came back"},
                      DiagnoseCase{"Echo", Line::Echo, "echo", "only the bytes sent came back"},
                      DiagnoseCase{"WrongLine", Line::Noise, "wrong-line", "bytes came back (F0 0F 55 AA 13)"},
                      DiagnoseCase{"ModbusMode", Line::ModbusModule, "modbus-mode",
                                   "\"modbus\": {\"address\": 7, \"line\": {\"baud\": 19200, \"dataBits\": 8, \"parity\": \"n\", "
                                   "\"stopBits\": 1}, \"lineText\": \"19200 8N1\", \"channels\": 100}"}),
    [](const ::testing::TestParamInfo<DiagnoseCase>& info) { return std::string(info.param.name); });

// A virtual module in the default mode answers, so the diagnosis exits 0. A read with a timeout of
// 200 against a silent peer fails with status 1, and its error names diagnose-port on the same
// port.
TEST(DiagnosePortCli, AModuleThatAnswersExitsZeroAndAFailedReadPointsToTheDiagnosis)
{
    sim::VirtualModule module({});
    std::string error;
    ASSERT_TRUE(module.Start(&error)) << error;
    RunResult r = RunProgram(QTMUTIL_CLI_BINARY, {"--port", module.DevicePath(), "--lang", "en", "diagnose-port"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("the module answers the service protocol; the connection works."), std::string::npos) << r.out;

    PtyPair pty;
    ScriptedPeer silent(pty, [](const Bytes&) { return Bytes{}; });
    r = RunProgram(QTMUTIL_CLI_BINARY, {"--port", pty.SlavePath(), "--lang", "en", "--timeout", "200", "read-config"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("To find out why: qtmutil-cli --port " + pty.SlavePath() + " diagnose-port"), std::string::npos)
        << r.err;
}

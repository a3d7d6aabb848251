// The diagnosis of a port names why the module does not answer, against the virtual module and
// scripted peers on pseudo-terminals; it sends nothing but reads and leaves the port as it was.
#include "health/port_diagnosis.h"

#include "base/string_ids.h"
#include "echoing_line.h"
#include "link/service_frame.h"
#include "link/service_link.h"
#include "recording_prompts.h"
#include "scripted_peer.h"
#include "silent_peer.h"
#include "sim/virtual_module.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <future>

using namespace qtm;
using namespace qtm::test;
using namespace std::chrono_literals;

namespace {

// The second address tried by the short plan, and the address the Modbus-mode module answers at.
constexpr std::uint8_t kOtherAddress = 7;
// Bytes a peer sends back in place of a reply; the test expects them reported unchanged and
// printed in hex.
const Bytes kNoise = {0xF0, 0x0F, 0x55, 0xAA, 0x13};

// All other fields of the line settings keep their defaults.
LineSettings Line(std::uint32_t baud, Parity parity = Parity::None)
{
    LineSettings line;
    line.baudRate = baud;
    line.parity = parity;
    return line;
}

// A short plan: the default one takes its time at every baud rate of the module's list.
DiagnosisPlan ShortPlan()
{
    // Address 1 and one other address; 9600 and 19200 with no parity, and 19200 with even parity.
    DiagnosisPlan plan;
    plan.addresses = {1, kOtherAddress};
    plan.lines = {Line(9600), Line(19200), Line(19200, Parity::Even)};
    plan.serviceWait = 300ms;
    return plan;
}

// Every frame the peer saw is a read: a service read (function 3) or a Modbus read (3 or 4).
void ExpectOnlyReads(const std::vector<Bytes>& requests)
{
    // A failed ASSERT here returns only from this helper; the calling test keeps running, but it
    // is marked failed.
    ASSERT_FALSE(requests.empty());
    for (const Bytes& r : requests) {
        ASSERT_GE(r.size(), 2u);
        // A service read starts with the service start byte; any other frame is taken as Modbus,
        // with the address at byte 0 and the function at byte 1.
        if (r[0] == kServiceStartByte && r[1] == fn::kRead)
            continue;
        EXPECT_TRUE(r[1] == 3 || r[1] == 4) << "function " << int(r[1]) << " sent to address " << int(r[0]);
    }
}

// The diagnosis of `device` through a link of its own, as the command line runs it.
PortDiagnosis DiagnosePort(const std::string& device, const DiagnosisPlan& plan, std::stop_token stop = {},
                           const DiagnosisProgress& progress = {})
{
    // The prompts object records messages and never shows them, so a diagnosis that tries to pop
    // something up cannot block the test.
    RecordingPrompts prompts;
    CServiceLink link(prompts, StringTable::BuiltIn(Language::English));
    link.SetPort(1, device);
    const std::optional<PortDiagnosis> d = DiagnoseLinkPort(link, plan, stop, progress);
    EXPECT_TRUE(d.has_value());
    // When no diagnosis is returned, the failed expectation is recorded and a default diagnosis
    // lets the caller's checks go on.
    return d.value_or(PortDiagnosis{});
}

// Builds the module without starting it; each caller calls Start and checks the error text.
sim::VirtualModule StartModule(sim::Sw1Mode mode, std::uint8_t address)
{
    sim::VirtualModuleOptions options;
    options.mode = mode;
    options.module.slaveAddress = address;
    return sim::VirtualModule(options);
}

}  // namespace

TEST(PortDiagnosis, APortThatWillNotOpenIsNamedWithTheSystemsReason)
{
    const PortDiagnosis d = DiagnosePort("/dev/qtm-no-such-adapter", ShortPlan());
    EXPECT_EQ(d.cause, PortCause::CannotOpen);
    // The system error is kept as a number; ENOENT is what a path that does not exist gives, and
    // the text shows it as "error 2".
    EXPECT_EQ(d.openError, static_cast<std::uint32_t>(ENOENT));
    const std::string text = DiagnosisText(d, StringTable::BuiltIn(Language::English));
    EXPECT_NE(text.find("/dev/qtm-no-such-adapter cannot be opened (error 2)"), std::string::npos) << text;
}

TEST(PortDiagnosis, SilenceEchoAndNoiseAreToldApartAndOnlyReadsAreSent)
{
    struct Case {
        const char* name;
        bool echoes;
        Bytes reply;
        PortCause cause;
    };
    const Case cases[] = {
        {"silent line", false, {}, PortCause::Silent},
        {"adapter that hears itself", true, {}, PortCause::Echo},
        {"wrong baud rate", false, kNoise, PortCause::WrongLine},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The peer answers every frame alike; behind an echoing adapter it sees them through it.
        const auto responder = [reply = c.reply](const Bytes&) { return reply; };
        // Each case gets a fresh pseudo-terminal and peer, so replies and requests from one case
        // never reach the next.
        PtyPair pty;
        std::unique_ptr<ScriptedPeer> peer;
        std::unique_ptr<EchoingLine> echoing;
        std::string device = pty.SlavePath();
        // In the echoing case the diagnosis uses the echoing line's own device, and the pty pair
        // goes unused.
        if (c.echoes) {
            echoing = std::make_unique<EchoingLine>(true, responder);
            device = echoing->DevicePath();
        } else {
            peer = std::make_unique<ScriptedPeer>(pty, responder);
        }
        const PortDiagnosis d = DiagnosePort(device, ShortPlan());
        EXPECT_EQ(d.cause, c.cause) << PortCauseKey(d.cause);
        // Echoes are counted in every case, and are nonzero only behind the echoing adapter.
        EXPECT_EQ(d.echoes > 0, c.echoes);
        if (c.cause == PortCause::WrongLine) {
            EXPECT_EQ(d.bytesSeen, kNoise);
            const std::string text = DiagnosisText(d, StringTable::BuiltIn(Language::English));
            // Uppercase hex bytes separated by single spaces, in the order they arrived.
            EXPECT_NE(text.find("F0 0F 55 AA 13"), std::string::npos) << text;
        }
        // The echoing line keeps no record of requests here, so only the scripted peer's requests
        // are checked.
        if (peer)
            ExpectOnlyReads(peer->Requests());
    }
}

TEST(PortDiagnosis, AModuleInModbusModeIsFoundWithItsAddressAndLineAndTheTextSaysHowToSetSw1)
{
    // A module on a bus at 19200 baud: nothing answers the service line's 9600.
    sim::VirtualModuleOptions options;
    options.mode = sim::Sw1Mode::Modbus;
    // The only answer is at the plan's second address and its 19200 8N1 line, so the diagnosis has
    // to reach that probe to find the module.
    options.bus = {sim::BusMember{kOtherAddress, 19200, Parity::None}};
    sim::VirtualModule module(options);
    std::string error;
    ASSERT_TRUE(module.Start(&error)) << error;
    const PortDiagnosis d = DiagnosePort(module.DevicePath(), ShortPlan());
    ASSERT_EQ(d.cause, PortCause::ModbusMode);
    ASSERT_TRUE(d.modbus);
    EXPECT_EQ(d.modbus->address, kOtherAddress);
    EXPECT_EQ(d.modbus->channels, 100);
    const std::string text = DiagnosisText(d, StringTable::BuiltIn(Language::English));
    EXPECT_EQ(d.modbus->line.baudRate, 19200u);
    // The text names the address and the line in the form "19200 8N1".
    EXPECT_NE(text.find("address 7, 19200 8N1"), std::string::npos) << text;
    EXPECT_NE(text.find("SW1-1 to ON and SW1-2 to OFF"), std::string::npos) << text;
}

TEST(PortDiagnosis, AModuleThatAnswersIsToldSoAndTheOpenPortIsLeftAsItWas)
{
    sim::VirtualModule module = StartModule(sim::Sw1Mode::Service, 1);
    std::string error;
    ASSERT_TRUE(module.Start(&error)) << error;
    CCSerial port;
    // The port is already open with the service settings and its timeouts are recorded, so the
    // test can check afterwards that the diagnosis put both back.
    ASSERT_EQ(port.Open(module.DevicePath(), ServiceLineSettings(), ServiceTimeouts(1000), kServiceQueueSize), 1);
    SerialTimeouts before;
    port.GetTimeouts(before);
    // DiagnoseOpenPort works on the caller's open port, not on a link.
    const PortDiagnosis d = DiagnoseOpenPort(port, ShortPlan());
    EXPECT_EQ(d.cause, PortCause::Answers);
    EXPECT_EQ(d.echoes, 0);
    EXPECT_EQ(port.AppliedLine().baudRate, ServiceLineSettings().baudRate);
    SerialTimeouts after;
    port.GetTimeouts(after);
    EXPECT_EQ(after, before);
}

TEST(PortDiagnosis, AnEchoInFrontOfAGoodReplyStillAnswersAndIsCounted)
{
    sim::VirtualModule module = StartModule(sim::Sw1Mode::Service, 1);
    std::string error;
    ASSERT_TRUE(module.Start(&error)) << error;
    // The module answers only through the echoing line, so each request comes back as an echo
    // before the reply.
    EchoingLine line(true, ModuleAt(module.DevicePath()));
    const PortDiagnosis d = DiagnosePort(line.DevicePath(), ShortPlan());
    EXPECT_EQ(d.cause, PortCause::Answers);
    // Exactly one echo: the first exchange was answered, so no further probe was sent.
    EXPECT_EQ(d.echoes, 1);
}

TEST(PortDiagnosis, ProbesStopAtAStopRequest)
{
    PtyPair pty;
    ScriptedPeer peer(pty, [](const Bytes&) { return Bytes{}; });
    std::stop_source stop;
    int probes = 0;
    // The progress callback receives the number of probes done; it asks for the stop after the
    // second probe.
    const PortDiagnosis d = DiagnosePort(pty.SlavePath(), ShortPlan(), stop.get_token(),
                                         [&](int done, int, const LineSettings&) {
                                             probes = done;
                                             if (done == 2)
                                                 stop.request_stop();
                                         });
    EXPECT_EQ(d.cause, PortCause::Cancelled);
    // The count stays at 2, so no third probe was reported after the stop.
    EXPECT_EQ(probes, 2);
}

TEST(PortDiagnosis, AStopEndsTheWaitForASilentModuleAtOnce)
{
    PtyPair pty;
    SilentPeer peer(pty);
    DiagnosisPlan plan = ShortPlan();
    // Both waits are unwaitable, so only the stop can end the wait for a reply.
    plan.serviceWait = kUnwaitableTimeout;
    plan.moduleLatency = kUnwaitableTimeout;
    std::stop_source stop;
    // The diagnosis runs on its own thread so that this thread can request the stop while it
    // waits.
    auto diagnosis = std::async(std::launch::async, [&] { return DiagnosePort(pty.SlavePath(), plan, stop.get_token()); });
    // The stop is requested only once the first request has reached the peer, so it arrives during
    // the wait for a reply.
    ASSERT_TRUE(peer.WaitForRequests(1));
    stop.request_stop();
    // kStopBound bounds how long the stop may take.
    ASSERT_EQ(diagnosis.wait_for(kStopBound), std::future_status::ready) << "the stop waited for the reply";
    EXPECT_EQ(diagnosis.get().cause, PortCause::Cancelled);
    // The stop came before any second request was sent.
    EXPECT_EQ(peer.Requests(), 1u);
}

TEST(PortDiagnosis, TheLinkLendsItsPortOnlyWhenNoExchangeHoldsIt)
{
    sim::VirtualModule module = StartModule(sim::Sw1Mode::Service, 1);
    std::string error;
    ASSERT_TRUE(module.Start(&error)) << error;
    RecordingPrompts prompts;
    CServiceLink link(prompts, StringTable::BuiltIn(Language::English));
    link.SetPort(1, module.DevicePath());
    {
        // While an exchange holds the port, the link refuses to lend it and the diagnosis returns
        // nothing.
        auto exchange = link.BeginExchange(ReplyKind::Service);
        EXPECT_FALSE(DiagnoseLinkPort(link, ShortPlan()));
    }
    // The closed port is opened for the diagnosis, without a message, and stays open for the link.
    const std::optional<PortDiagnosis> d = DiagnoseLinkPort(link, ShortPlan());
    ASSERT_TRUE(d);
    EXPECT_EQ(d->cause, PortCause::Answers);
    EXPECT_EQ(d->device, module.DevicePath());
    EXPECT_TRUE(link.IsPortOpen());
    EXPECT_TRUE(prompts.Messages().empty());
}

constexpr const char* kSerialDevice = "/dev/ttyUSB0";

TEST(PortDiagnosis, ThePlanTriesEveryBaudRateAtEachParityWithTheCommonRatesFirst)
{
    // Address 1 is always tried; a second address is added only when the module's own address
    // differs from 1.
    const DiagnosisPlan plan = DefaultDiagnosisPlan(1, kSerialDevice);
    EXPECT_EQ(plan.addresses, (std::vector<std::uint8_t>{1}));
    EXPECT_EQ(DefaultDiagnosisPlan(kOtherAddress, kSerialDevice).addresses, (std::vector<std::uint8_t>{1, kOtherAddress}));
    // Three line settings for each baud rate in the module's list.
    ASSERT_EQ(plan.lines.size(), BaudRateList().size() * 3);
    EXPECT_EQ(plan.lines.front().baudRate, 9600u);
    EXPECT_EQ(plan.lines[1].baudRate, 19200u);
    // The second block of baud rates starts at this index and uses even parity.
    EXPECT_EQ(plan.lines[BaudRateList().size()].parity, Parity::Even);
    // The stated time bounds every probe's budget, and grows with each address tried.
    EXPECT_GT(DefaultDiagnosisPlan(kOtherAddress, kSerialDevice).Duration(), plan.Duration());
    // Duration() is compared as milliseconds, so the seconds stated for the plan never fall short
    // of the real bound.
    EXPECT_GE(plan.DurationSeconds() * 1000, plan.Duration().count());
}

// Only a port that sets its far end's line is worth probing at every line setting; a gateway
// carries no service request, and the plan says so.
TEST(PortDiagnosis, ThePlanFollowsWhatTheKindOfPortCanDo)
{
    const StringTable& strings = StringTable::BuiltIn(Language::English);
    // Network devices given as URLs: a plain TCP port cannot set the far end's line, RFC 2217 can,
    // and a Modbus TCP gateway carries no service request.
    const struct {
        const char* device;
        bool serviceRequest;
        std::size_t lines;
    } cases[] = {
        {"tcp://127.0.0.1:4001", true, 1},
        {"rfc2217://127.0.0.1:2217", true, BaudRateList().size() * 3},
        {"modbus-tcp://127.0.0.1:502", false, 1},
    };
    for (const auto& c : cases) {
        const DiagnosisPlan plan = DefaultDiagnosisPlan(kOtherAddress, c.device);
        EXPECT_EQ(plan.serviceRequest, c.serviceRequest) << c.device;
        EXPECT_EQ(plan.lines.size(), c.lines) << c.device;
        EXPECT_EQ(plan.addresses, (std::vector<std::uint8_t>{1, kOtherAddress})) << c.device;
        const std::string text = DiagnosisPlanText(plan, strings);
        // The plan's text mentions a service request only when the plan sends one.
        EXPECT_EQ(text.find("service request") == std::string::npos, !c.serviceRequest) << text;
    }
}

// The time of one request through each kind of port the program opens, on loopback: the virtual
// module's pseudo-terminal itself, ser2net in front of it in raw and in RFC 2217 mode, and the
// module's own Modbus TCP side as a gateway. Fast transfers, no pre-read pause: what remains is
// the frame gap the link keeps before each request (4 ms at 9600 baud), the link's own work, the
// peers' turn-around and, through the network, the connection and the device server's hop. The
// round trip (send to last byte, from the link's statistics) leaves the frame gap out.
//
// ser2net keeps its defaults, as a device server in the field is usually left: it gathers the
// line's bytes until a few character times of quiet before it sends them, and that wait shows in
// its rows.
#include "link/block_addresses.h"
#include "link/modbus_frame.h"
#include "link/service_link.h"
#include "model/qtm_util_doc.h"
#include "model/register_blocks.h"
#include "sim/virtual_module.h"

#include "device_server.h"
#include "recording_prompts.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>

using namespace qtm;

namespace {

enum class PortKind { Pty, Tcp, Rfc2217, ModbusTcp };

struct PortCase {
    PortKind kind;
    const char* label;
};

constexpr PortCase kPortCases[] = {
    {PortKind::Pty, "pty"},
    {PortKind::Tcp, "tcp"},
    {PortKind::Rfc2217, "rfc2217"},
    {PortKind::ModbusTcp, "modbus-tcp"},
};

// The virtual module, a device server in front of it where the kind wants one, and the link open
// on the port of that kind.
class PortUnderTest {
public:
    explicit PortUnderTest(PortKind kind) : module_(Options(kind))
    {
        if (!module_.Start(&error_))
            return;
        std::string name = module_.DevicePath();
        if (kind == PortKind::Tcp || kind == PortKind::Rfc2217) {
            server_ = std::make_unique<test::DeviceServer>(
                SER2NET_BINARY, module_.DevicePath(), kind == PortKind::Tcp ? test::kRawServer : test::kRfc2217Server);
            name = server_->Name();
            if (!server_->Listens()) {
                error_ = "ser2net does not listen on " + name;
                return;
            }
        } else if (kind == PortKind::ModbusTcp) {
            name = "modbus-tcp://127.0.0.1:" + std::to_string(module_.ModbusTcpPort());
        }
        link_.SetPort(1, name);
        link_.SetReplyTimeout(2000);
        link_.SetPreReadPause(std::chrono::milliseconds(0));
        link_.SetFastTransfers(true);
        // A failure goes to StatusText, for the benchmark's error.
        link_.SetMessageBoxSwitch(true);
        if (link_.OpenPort() != 1)
            error_ = "cannot open " + name;
    }

    // Empty once the link is open.
    const std::string& Error() const { return error_; }
    CServiceLink& Link() { return link_; }

private:
    static sim::VirtualModuleOptions Options(PortKind kind)
    {
        sim::VirtualModuleOptions options;
        if (kind == PortKind::ModbusTcp)
            options.modbusTcpPort = 0;  // a free port the system picks
        return options;
    }

    sim::VirtualModule module_;
    std::unique_ptr<test::DeviceServer> server_;
    test::RecordingPrompts prompts_;
    CServiceLink link_{prompts_, StringTable::BuiltIn(Language::English)};
    std::string error_;
};

using Request = TransactionResult (*)(CServiceLink&, CQtmUtilDoc&);

// Runs `request` once an iteration through a port of `kind`; the mean round trip as a counter.
void MeasureRequests(benchmark::State& state, PortKind kind, Request request)
{
    PortUnderTest port(kind);
    if (!port.Error().empty()) {
        state.SkipWithError(port.Error().c_str());
        return;
    }
    CQtmUtilDoc doc;
    // The first request after the open pays for the connection's set-up; it is not counted.
    if (request(port.Link(), doc) != result::kSuccess) {
        state.SkipWithError(("the first request failed: " + port.Link().StatusText()).c_str());
        return;
    }
    port.Link().ResetStatistics();
    for (auto _ : state) {
        if (request(port.Link(), doc) != result::kSuccess) {
            state.SkipWithError(("a request failed: " + port.Link().StatusText()).c_str());
            return;
        }
    }
    const ExchangeStatistics statistics = port.Link().Statistics();
    state.counters["round_trip_us"] =
        static_cast<double>(statistics.totalRoundTrip.count()) / std::max(1, statistics.Answered());
}

// Ten holding registers of the measured values at the module's address.
TransactionResult ReadMeasuredValues(CServiceLink& link, CQtmUtilDoc& doc)
{
    const ModbusReadRequest request{1, 3, 0, 10};
    const auto frame = BuildModbusRequest(request);
    auto exchange = link.BeginExchange(ReplyKind::Modbus);
    exchange.SendFrame(frame.data(), frame.size());
    return exchange.ReceiveModbusReply(doc, ModbusReplyLength(request));
}

// The configuration block, the first read of the configuration page.
TransactionResult ReadConfiguration(CServiceLink& link, CQtmUtilDoc& doc)
{
    return link.Transact(doc, {fn::kRead, kBlockAddresses.configRead, static_cast<std::uint16_t>(kConfigReadLength), {}});
}

void Register(const char* name, Request request, const PortCase& port)
{
    benchmark::RegisterBenchmark((std::string(name) + "/" + port.label).c_str(), MeasureRequests, port.kind, request)
        ->UseRealTime()
        ->Unit(benchmark::kMicrosecond);
}

}  // namespace

int main(int argc, char** argv)
{
    for (const PortCase& port : kPortCases)
        Register("BM_ModbusRequest", ReadMeasuredValues, port);
    // A Modbus TCP gateway refuses the service protocol by design: no case for it.
    for (const PortCase& port : kPortCases) {
        if (port.kind != PortKind::ModbusTcp)
            Register("BM_ServiceRequest", ReadConfiguration, port);
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

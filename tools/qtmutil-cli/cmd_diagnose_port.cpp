// diagnose-port: why the module does not answer on --port. Only reads are sent; the plan's
// longest time is told before it starts. Exit 0 only when the module answers the service protocol.
#include "cli.h"
#include "interrupt_stop.h"
#include "output.h"

#include "base/string_ids.h"
#include "base/text_format.h"
#include "health/port_diagnosis.h"
#include "link/frame_log.h"

#include <iostream>

namespace qtm::cli {

namespace {

// Writes one JSON object: the device, the cause's key, the finished sentence and the echo count,
// then a "modbus" object only when the diagnosis holds a Modbus answer, the bytes seen as an array
// of numbers, and "linesTried" as a count only, not the lines themselves.
void PrintJson(const PortDiagnosis& d, const std::string& sentence)
{
    JsonWriter json(std::cout);
    json.BeginObject();
    WriteVersion(json);
    json.Key("device").String(d.device).Key("cause").String(PortCauseKey(d.cause));
    json.Key("text").String(TerminalText(sentence)).Key("echoes").Number(d.echoes);
    if (d.modbus) {
        // The std::uint8_t address is widened to int before it is written.
        json.Key("modbus").BeginObject().Key("address").Number(static_cast<int>(d.modbus->address));
        json.Key("line");
        WriteLineSettings(json, d.modbus->line);
        json.Key("lineText").String(LineSettingsText(d.modbus->line)).Key("channels").Number(d.modbus->channels);
        json.EndObject();
    }
    json.Key("bytes").BeginArray();
    for (const std::uint8_t b : d.bytesSeen)
        json.Number(b);
    json.EndArray().Key("linesTried").Number(d.linesTried.size());
    json.EndObject();
    std::cout << '\n';
}

struct DiagnoseOptions {
    std::uint8_t address = 1;
};

// One option, --address, stored straight into the options and bounded by cmdline::Number to 1
// through 247.
std::vector<cmdline::Option> DiagnoseTable(DiagnoseOptions& o)
{
    return {{"--address", "A", "1 to 247", "the Modbus address to try besides 1",
             cmdline::Number<std::uint8_t>(o.address, 1, 247)}};
}

// The plan is built and printed to stderr before the link opens, so stdout carries only the
// result. The link is this command's own, set to --port and the RS-485 mode, with no module
// session around it.
int DiagnosePort(Cli& cli, const DiagnoseOptions& o, Operands)
{
    const std::uint8_t address = o.address;
    const DiagnosisPlan plan = DefaultDiagnosisPlan(static_cast<std::uint8_t>(address), cli.options.port);
    std::cerr << DiagnosisPlanText(plan, cli.strings) << '\n';
    CServiceLink link(cli.prompts, cli.strings);
    link.SetPort(1, cli.options.port);
    link.SetRs485Mode(cli.options.rs485Mode);
    // Nothing else uses this link: it is never busy. Ctrl-C ends it as the dialog's Cancel does.
    std::stop_source stop;
    // Default-constructed here so it outlives the block that scopes the interrupt handler.
    PortDiagnosis d;
    {
        // The handler lives only for this block: Ctrl-C requests the stop while the diagnosis
        // runs, and the handler is gone once the result is in hand.
        const InterruptStop interrupt([&stop] { stop.request_stop(); });
        d = *DiagnoseLinkPort(link, plan, stop.get_token());
    }
    // Built once and used by both outputs, so JSON "text" and the terminal line say the same
    // thing.
    const std::string sentence = DiagnosisText(d, cli.strings);
    if (cli.options.json)
        PrintJson(d, sentence);
    else
        std::cout << TerminalText(sentence) << '\n';
    // Every cause other than Answers exits kFailed, including a module found answering Modbus
    // instead.
    return d.cause == PortCause::Answers ? kOk : kFailed;
}

}  // namespace

std::unique_ptr<Command> DiagnosePortCommand()
{
    return MakeCommand({"diagnose-port", "",
                        "find out why the module does not answer on --port: the port will not open,\n"
                        "silence, the adapter's echo, the module answering Modbus (SW1 set for\n"
                        "monitoring; at address 1 or A, any baud rate and parity), or bytes that make\n"
                        "no frame; sends only reads; exit 0 only when the module answers",
                        true},
                       DiagnoseTable, DiagnosePort);
}

}  // namespace qtm::cli

// bus-diag: searches the 1-Wire bus, converts and shows the bus status lines.
#include "cli.h"
#include "module_session.h"
#include "output.h"

#include "config/bus_diagnostics.h"

#include <iostream>

namespace qtm::cli {

namespace {

int BusDiag(Cli& cli, Operands)
{
    ModuleSession session(cli);
    // If the port or session cannot be opened, nothing is printed on standard output.
    if (!session.Open())
        return kFailed;
    const BusDiagnosticsResult r = ReadBusDiagnostics(session.ctx);
    if (cli.options.json) {
        JsonWriter json(std::cout);
        json.BeginObject();
        WriteVersion(json);
        // The JSON object holds the version, then ok, then the lines array.
        json.Key("ok").Bool(r.ok).Key("lines");
        WriteDiagnosticLines(json, r.lines);
        json.EndObject();
        std::cout << '\n';
    } else {
        for (const DiagnosticLine& l : r.lines)
            std::cout << "[" << LineMark(l.colours) << "] " << TerminalText(l.text) << '\n';
    }
    // The exit status follows r.ok in both formats, even when every line was printed.
    return r.ok ? kOk : kFailed;
}

}  // namespace

std::unique_ptr<Command> BusDiagCommand()
{
    return MakeCommand({"bus-diag", "", "search the 1-Wire bus, convert, and show the bus status", true}, BusDiag);
}

}  // namespace qtm::cli

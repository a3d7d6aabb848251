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
    if (!session.Open())
        return kFailed;
    const BusDiagnosticsResult r = ReadBusDiagnostics(session.ctx);
    auto mark = [](LineColours c) { return c == LineColours::Good ? "good" : c == LineColours::Bad ? "bad" : "plain"; };
    if (cli.options.json) {
        JsonWriter json(std::cout);
        json.BeginArray();
        for (const DiagnosticLine& l : r.lines)
            json.BeginObject().Key("text").String(TerminalText(l.text)).Key("state").String(mark(l.colours)).EndObject();
        json.EndArray();
        std::cout << '\n';
    } else {
        for (const DiagnosticLine& l : r.lines)
            std::cout << "[" << mark(l.colours) << "] " << TerminalText(l.text) << '\n';
    }
    return r.ok ? kOk : kFailed;
}

}  // namespace

std::unique_ptr<Command> BusDiagCommand()
{
    return MakeCommand({"bus-diag", "", "search the 1-Wire bus, convert, and show the bus status", true}, BusDiag);
}

}  // namespace qtm::cli

// counters: reads the three groups of counters, or resets one.
#include "cli.h"
#include "module_session.h"
#include "output.h"

#include "config/counters.h"

#include <iostream>

namespace qtm::cli {

namespace {

struct ResetName {
    std::string_view name;
    CounterReset which;
};

// These are the words --reset accepts; they must stay in step with the option's help text.
constexpr ResetName kResets[] = {
    {"rs485", CounterReset::Rs485}, {"onewire", CounterReset::OneWire}, {"wd", CounterReset::Watchdog},
    {"po", CounterReset::PowerOn},  {"button", CounterReset::Button},   {"bo", CounterReset::BrownOut},
};

// Returns a pointer into kResets, which lives for the whole program, so the pointer stored by the
// option stays valid. An unknown name gives nullopt.
std::optional<const ResetName*> ResetNamed(std::string_view name)
{
    for (const ResetName& r : kResets)
        if (r.name == name)
            return &r;
    return std::nullopt;
}

struct CountersOptions {
    // A null pointer means --reset was not given, so the counters are read instead.
    const ResetName* reset = nullptr;
};

std::vector<cmdline::Option> CountersTable(CountersOptions& o)
{
    return {
        {"--reset", "rs485|onewire|wd|po|button|bo", "rs485, onewire, wd, po, button or bo",
         "reset a group (rs485, onewire) or one restart counter in place of reading them",
         cmdline::Named(o.reset, ResetNamed)},
    };
}

int Counters(Cli& cli, const CountersOptions& o, Operands)
{
    const ResetName* reset = o.reset;
    ModuleSession session(cli);
    if (!session.Open())
        return kFailed;
    // A reset replaces the read entirely, and nothing is printed.
    if (reset != nullptr)
        return ResetCounter(session.ctx, reset->which) ? kOk : kFailed;

    bool ok = true;
    for (CounterGroup g : {CounterGroup::Rs485, CounterGroup::Restarts, CounterGroup::OneWire})
        ok = ReadCounters(session.ctx, g).ok && ok;
    // The values come from the document the reads filled in; a counter whose group failed keeps
    // kNotRead.
    const ModuleDiagnostics& d = session.doc.Diagnostics();
    const std::pair<std::string_view, int> values[] = {
        {"rs485FrameErrors", d.rs485FrameErrors},     {"rs485ParityErrors", d.rs485ParityErrors},
        {"wdRestarts", d.wdRestarts},                 {"poRestarts", d.poRestarts},
        {"buttonRestarts", d.buttonRestarts},         {"boRestarts", d.boRestarts},
        {"oneWireSearchErrors", d.oneWireSearchErrors}, {"oneWireReadErrors", d.oneWireReadErrors},
    };
    if (cli.options.json) {
        JsonWriter json(std::cout);
        json.BeginObject();
        WriteVersion(json);
        for (const auto& [name, value] : values) {
            // A kNotRead value is written through WriteNumberOr with reason::kNotRead instead of a
            // number.
            const auto read = value == kNotRead ? std::nullopt : std::optional<double>(value);
            WriteNumberOr(json, name, read, reason::kNotRead);
        }
        json.EndObject();
        std::cout << '\n';
    } else {
        for (const auto& [name, value] : values)
            std::cout << name << " = " << CounterText(value) << '\n';
    }
    // The run fails if any group failed, even though the other counters were printed.
    return ok ? kOk : kFailed;
}

}  // namespace

std::unique_ptr<Command> CountersCommand()
{
    return MakeCommand({"counters", "", "read the diagnostic counters, or reset one group or counter", true},
                       CountersTable, Counters);
}

}  // namespace qtm::cli

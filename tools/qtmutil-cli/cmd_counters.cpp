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

constexpr ResetName kResets[] = {
    {"rs485", CounterReset::Rs485}, {"onewire", CounterReset::OneWire}, {"wd", CounterReset::Watchdog},
    {"po", CounterReset::PowerOn},  {"button", CounterReset::Button},   {"bo", CounterReset::BrownOut},
};

}  // namespace

int CountersCommand(Cli& cli, Arguments args)
{
    const ResetName* reset = nullptr;
    if (args.size() == 2 && args[0] == "--reset") {
        for (const ResetName& r : kResets)
            if (r.name == args[1])
                reset = &r;
        if (reset == nullptr)
            return UsageError("counters", "--reset takes rs485, onewire, wd, po, button or bo");
    } else if (!args.empty()) {
        return UsageError("counters", "takes only --reset WHICH");
    }

    ModuleSession session(cli);
    if (!session.Open())
        return kFailed;
    if (reset != nullptr)
        return ResetCounter(session.ctx, reset->which) ? kOk : kFailed;

    bool ok = true;
    for (CounterGroup g : {CounterGroup::Rs485, CounterGroup::Restarts, CounterGroup::OneWire})
        ok = ReadCounters(session.ctx, g).ok && ok;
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
            const auto read = value == kNotRead ? std::nullopt : std::optional<double>(value);
            WriteNumberOr(json, name, read, reason::kNotRead);
        }
        json.EndObject();
        std::cout << '\n';
    } else {
        for (const auto& [name, value] : values)
            std::cout << name << " = " << CounterText(value) << '\n';
    }
    return ok ? kOk : kFailed;
}

}  // namespace qtm::cli

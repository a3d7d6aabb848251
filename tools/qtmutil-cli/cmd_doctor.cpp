// doctor: the installation check. Reads the module twice an interval apart and judges the link,
// the counters, the 1-Wire bus, the assigned channels and the Modbus side; exit 0 only when
// everything is good.
#include "cli.h"
#include "module_session.h"
#include "output.h"

#include "base/number_text.h"
#include "health/installation_check.h"

#include <cmath>
#include <iostream>

namespace qtm::cli {

namespace {

// Longer than a technician would wait at a module is a typo.
constexpr double kLongestIntervalSeconds = 3600;

// Per item, "channel" appears only for a non-negative channel. Evidence lines go through
// TerminalText, and each figure becomes a member named after it, holding its number.
void PrintJson(const HealthReport& report, const StringTable& strings)
{
    JsonWriter json(std::cout);
    json.BeginObject();
    WriteVersion(json);
    json.Key("verdict").String(VerdictName(report.Overall()));
    json.Key("summary").String(report.Summary(strings));
    json.Key("items").BeginArray();
    for (const HealthItem& item : report.items) {
        json.BeginObject().Key("item").String(item.key);
        if (item.channel >= 0)
            json.Key("channel").Number(item.channel);
        json.Key("verdict").String(VerdictName(item.verdict)).Key("title").String(item.title);
        json.Key("evidence").BeginArray();
        for (const std::string& line : item.evidence)
            json.String(TerminalText(line));
        json.EndArray().Key("figures").BeginObject();
        for (const auto& [name, value] : item.figures)
            json.Key(name).Number(value);
        json.EndObject().EndObject();
    }
    json.EndArray().EndObject();
    std::cout << '\n';
}

// One "[verdict] title" line per item, its evidence indented four spaces beneath it, and the
// report's summary last.
void PrintLines(const HealthReport& report, const StringTable& strings)
{
    for (const HealthItem& item : report.items) {
        std::cout << "[" << VerdictText(item.verdict, strings) << "] " << item.title << '\n';
        for (const std::string& line : item.evidence)
            std::cout << "    " << TerminalText(line) << '\n';
    }
    std::cout << report.Summary(strings) << '\n';
}

// The default in --interval's help comes from a default-constructed InstallationCheckOptions,
// truncated to whole seconds by duration_cast.
std::vector<cmdline::Option> DoctorTable(InstallationCheckOptions& o)
{
    return {
        {"--interval", "SECONDS", "0 to " + std::to_string(static_cast<int>(kLongestIntervalSeconds)) + " seconds",
         "read the counters SECONDS apart (default " +
             std::to_string(std::chrono::duration_cast<std::chrono::seconds>(InstallationCheckOptions{}.interval).count()) +
             ")",
         [&o](std::string_view value, std::string& why) {
             double seconds = 0;
             if (!ParseNumber(value, seconds, &why))
                 return false;
             // Only the upper bound is checked here: 3600 is accepted and 3600.5 is refused with
             // the value quoted.
             if (seconds > kLongestIntervalSeconds) {
                 why = "\"" + std::string(value) + "\": out of range";
                 return false;
             }
             // Seconds become milliseconds rounded to the nearest: 2.5 gives 2500 ms and 0.0004
             // gives 0 ms.
             o.interval = std::chrono::milliseconds(std::lround(seconds * 1000));
             return true;
         }},
        {"--no-modbus", "", "", "no Modbus poll: SW1 is set for the service protocol only",
         [&o](std::string_view, std::string&) {
             // Takes no value; it only clears the Modbus poll from the check.
             o.modbus = false;
             return true;
         }},
    };
}

// A session that does not open fails before any check. Otherwise the whole report is printed
// whatever its verdict, and the exit is kOk only when the overall verdict is Good.
int Doctor(Cli& cli, const InstallationCheckOptions& options, Operands)
{
    ModuleSession session(cli);
    if (!session.Open())
        return kFailed;
    const HealthReport report = CheckInstallation(session.ctx, options);
    if (cli.options.json)
        PrintJson(report, cli.strings);
    else
        PrintLines(report, cli.strings);
    return report.Overall() == Verdict::Good ? kOk : kFailed;
}

}  // namespace

std::unique_ptr<Command> DoctorCommand()
{
    return MakeCommand({"doctor", "",
                        "check the installation: the counters twice, the 1-Wire bus, the assigned\n"
                        "channels, the link and a short Modbus poll; exit 0 only when everything is good",
                        true},
                       DoctorTable, Doctor);
}

}  // namespace qtm::cli

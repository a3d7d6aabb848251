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

void PrintLines(const HealthReport& report, const StringTable& strings)
{
    for (const HealthItem& item : report.items) {
        std::cout << "[" << VerdictText(item.verdict, strings) << "] " << item.title << '\n';
        for (const std::string& line : item.evidence)
            std::cout << "    " << TerminalText(line) << '\n';
    }
    std::cout << report.Summary(strings) << '\n';
}

}  // namespace

int DoctorCommand(Cli& cli, Arguments args)
{
    InstallationCheckOptions options;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--no-modbus") {
            options.modbus = false;
            continue;
        }
        double seconds = 0;
        std::string why;
        if (args[i] != "--interval" || i + 1 >= args.size() || !ParseNumber(args[i + 1], seconds, &why) ||
            seconds < 0 || seconds > kLongestIntervalSeconds)
            return UsageError("doctor", WithReason("takes --interval SECONDS (0 to 3600) and --no-modbus", why));
        options.interval = std::chrono::milliseconds(std::lround(seconds * 1000));
        ++i;
    }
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

}  // namespace qtm::cli

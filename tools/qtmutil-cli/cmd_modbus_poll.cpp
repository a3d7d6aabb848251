// modbus-poll: watches the module as a Modbus RTU master would for a number of cycles, then shows
// the monitoring rows, the 1-Wire diagnostics and (with --log) writes the communication log.
#include "cli.h"
#include "module_session.h"
#include "output.h"

#include "config/bus_diagnostics.h"
#include "config/module_configuration.h"
#include "modbus/modbus_poller.h"
#include "modbus/monitoring_cells.h"

#include <charconv>
#include <iostream>
#include <thread>

namespace qtm::cli {

namespace {

bool Number(std::string_view text, int& value)
{
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc{} && end == text.data() + text.size();
}

constexpr int kHeadings[kMonitoringColumns] = {32894, 32896, 32897, 32898, 32899, 32901, 32902, 32928, 32929,
                                               32930, 32931, 32932, 32933, 32934, 32935, 32936, 32937};

std::string CellText(const MonitoringCell& cell)
{
    return cell.check ? std::to_string(*cell.check) : cell.text;
}

}  // namespace

int ModbusPollCommand(Cli& cli, Arguments args)
{
    int cycles = 1;
    int channels = 0;  // 0: ask the module's configuration
    std::string logPath;
    MonitoringSettings settings;
    bool addressGiven = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view name = args[i];
        if (name == "--log" && i + 1 < args.size()) {
            logPath = args[++i];
            continue;
        }
        int* target = name == "--cycles"         ? &cycles
                      : name == "--channels"     ? &channels
                      : name == "--address"      ? &settings.slaveAddress
                      : name == "--baud-index"   ? &settings.baudIndex
                      : name == "--parity-index" ? &settings.parityIndex
                      : name == "--stop-index"   ? &settings.stopBitsIndex
                      : name == "--function"     ? &settings.function
                                                 : nullptr;
        if (target == nullptr || i + 1 >= args.size() || !Number(args[i + 1], *target))
            return UsageError("modbus-poll", "unknown or incomplete argument " + std::string(name));
        addressGiven = addressGiven || name == "--address";
        ++i;
    }
    if (cycles < 1 || settings.slaveAddress < 1 || settings.slaveAddress > 247 ||
        (settings.function != 3 && settings.function != 4) || (channels != 0 && channels != 64 && channels != 100))
        return UsageError("modbus-poll", "--cycles from 1, --address 1 to 247, --function 3 or 4, --channels 64 or 100");

    ModuleSession session(cli);
    if (!session.Open())
        return kFailed;
    // The module's own configuration gives the channel count and, unless given, its address.
    // With --channels nothing but Modbus goes on the line: a module whose switch is set for
    // Modbus, or another master's slave, never sees a service frame.
    if (channels != 0) {
        session.doc.channelCount = channels;
    } else if (ReadConfiguration(session.ctx)) {
        const MonitoringSettings module = MonitoringSettings::FromConfig(session.doc.Config());
        if (!addressGiven)
            settings.slaveAddress = module.slaveAddress;
    }
    session.link.SetMessageBoxSwitch(true);  // failures go into the log, as on the page
    CommunicationLog log;
    {
        ModbusPoller poller(session.link, session.doc, log);
        poller.Start(settings);
        while (poller.Running() && poller.CompletedCycles() < cycles)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        poller.Stop();
    }

    const ModbusImage image = session.doc.GetModbusImage();
    const auto lines = BusFlagLines(static_cast<std::uint16_t>(image.stateTemp[0]) >> 8, std::nullopt, cli.strings);
    if (cli.options.json) {
        std::cout << "{\"channels\": [";
        for (int k = 0; k < session.doc.channelCount; ++k) {
            std::cout << (k == 0 ? "" : ", ") << "{\"channel\": " << k;
            for (int c = 0; c < kMonitoringColumns; ++c)
                // Enable and Assigned head two columns each: the flags and the status bits.
                std::cout << ", " << JsonString(cli.strings.Text(kHeadings[c]) + (c == 12 || c == 13 ? " (status)" : ""))
                          << ": " << JsonString(CellText(ComputeMonitoringCell(image, k, c, cli.strings)));
            std::cout << ", \"raw\": {\"value\": " << image.temp[static_cast<std::size_t>(k)]
                      << ", \"status\": " << static_cast<std::uint16_t>(image.stateTemp[static_cast<std::size_t>(k)])
                      << ", \"type\": " << static_cast<std::uint16_t>(image.sensorType[static_cast<std::size_t>(k)])
                      << "}}";
        }
        std::cout << "], \"diagnostics\": [";
        for (std::size_t i = 0; i < lines.size(); ++i)
            std::cout << (i == 0 ? "" : ", ") << JsonString(lines[i].text);
        std::cout << "]}\n";
    } else {
        for (int k = 0; k < session.doc.channelCount; ++k) {
            if (!HasData(image, k))
                continue;
            std::cout << k << ":";
            for (int c : {0, 1, 8, 9, 10, 11, 12, 13, 14, 15, 16})
                std::cout << "  " << CellText(ComputeMonitoringCell(image, k, c, cli.strings));
            std::cout << '\n';
        }
        for (const DiagnosticLine& l : lines)
            std::cout << "[" << (l.colours == LineColours::Good ? "good" : "bad") << "] " << l.text << '\n';
    }
    if (!logPath.empty()) {
        const auto saved = log.Save(logPath);
        if (saved != CommunicationLog::SaveResult::Saved) {
            cli.prompts.ShowMessage({CommunicationLog::SaveMessage(saved), "QTMUtil", MessageIcon::Warning, false});
            return kUsage;
        }
    }
    return kOk;
}

}  // namespace qtm::cli

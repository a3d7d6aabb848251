// scan-bus: looks for modules on the RS485 bus at every address of a range and every chosen
// line setting, for a technician who has forgotten a module's address or speed.
#include "cli.h"
#include "interrupt_stop.h"
#include "module_session.h"
#include "output.h"

#include "base/number_text.h"
#include "base/string_ids.h"
#include "base/text_format.h"
#include "link/frame_log.h"
#include "modbus/bus_scan.h"
#include "modbus/scan_texts.h"

#include <algorithm>
#include <iostream>

namespace qtm::cli {

namespace {

// A progress line is printed at once when the scan moves to a new baud rate or parity, and
// otherwise at most once per this interval, as the check in the progress callback does.
constexpr auto kProgressEvery = std::chrono::seconds(5);

// "A-B" within 1 to 247.
bool ParseAddresses(std::string_view text, BusScanSettings& settings)
{
    // For "10-20", dash is 2, first becomes 10 and last 20. Text without a dash, a reversed range
    // such as "20-10", or a bound outside the slave addresses is refused.
    const std::size_t dash = text.find('-');
    unsigned first = 0, last = 0;
    if (dash == std::string_view::npos || !ParseNumber(text.substr(0, dash), first) ||
        !ParseNumber(text.substr(dash + 1), last) || first < kFirstSlaveAddress || last > kLastSlaveAddress ||
        first > last)
        return false;
    // The settings are written only after the whole text has passed every check, so a refused
    // value leaves the earlier range in place. The bounds checks keep both numbers within the
    // slave addresses before they are narrowed.
    settings.firstAddress = static_cast<std::uint8_t>(first);
    settings.lastAddress = static_cast<std::uint8_t>(last);
    return true;
}

// Comma-separated items, each parsed by `take`; false on an empty list or a bad item.
template <typename Take>
bool ParseList(std::string_view text, Take take)
{
    // An empty value is refused here, since the loop below would hand `take` one empty item.
    if (text.empty())
        return false;
    while (true) {
        // When there is no comma, substr(0, npos) is the whole rest. For "9600,19200", take first
        // gets "9600", then "19200", and the loop ends on the last item.
        const std::size_t comma = text.find(',');
        if (!take(text.substr(0, comma)))
            return false;
        if (comma == std::string_view::npos)
            return true;
        text = text.substr(comma + 1);
    }
}

std::vector<cmdline::Option> ScanTable(BusScanSettings& settings)
{
    // The rate list is captured by value, so the --bauds lambda keeps its own copy after this
    // function returns. `settings` is captured by reference and must outlive the parse.
    const auto bauds = BaudRateList();
    const std::string latencies = "0 to " + std::to_string(kLongestModuleLatency.count()) + " ms";
    return {
        {"--addresses", "A-B", "A-B, 1 <= A <= B <= 247", "the addresses to probe (default 1-247)",
         [&settings](std::string_view value, std::string&) { return ParseAddresses(value, settings); }},
        {"--bauds", "LIST", "a list of the module's rates, e.g. 9600,19200 (300 to 921600)",
         "the baud rates to probe at (default all the module's rates)",
         [&settings, bauds](std::string_view value, std::string&) {
             // A given list replaces the default rates rather than adding to them. A bad item
             // leaves the items before it pushed, but the option as a whole is then refused.
             settings.bauds.clear();
             return ParseList(value, [&](std::string_view item) {
                 std::uint32_t baud = 0;
                 // Only rates that appear in BaudRateList are accepted, so a well-formed number
                 // such as 1234 is still refused.
                 if (!ParseNumber(item, baud) || std::find(bauds.begin(), bauds.end(), baud) == bauds.end())
                     return false;
                 settings.bauds.push_back(baud);
                 return true;
             });
         }},
        {"--parities", "n,e,o", "a list of n, e and o", "the parities to probe with (default n,e,o)",
         [&settings](std::string_view value, std::string&) {
             settings.parities.clear();
             return ParseList(value, [&](std::string_view item) {
                 // Only a single letter is looked up, so "no" or "" gives no parity and the list
                 // is refused.
                 const auto parity = item.size() == 1 ? ParityOfLetter(item[0]) : std::nullopt;
                 if (parity)
                     settings.parities.push_back(*parity);
                 return parity.has_value();
             });
         }},
        {"--latency", "MS", latencies,
         "wait the line's frame times plus MS for an answer (default " +
             std::to_string(kDefaultModuleLatency.count()) + ")",
         [&settings](std::string_view value, std::string& why) {
             unsigned latency = 0;
             if (!ParseNumber(value, latency, &why))
                 return false;
             // ParseNumber has already reported text that is not a number. Only the upper bound
             // needs a check here, since the value is unsigned.
             if (latency > kLongestModuleLatency.count()) {
                 why = "\"" + std::string(value) + "\": out of range";
                 return false;
             }
             settings.moduleLatency = std::chrono::milliseconds(latency);
             return true;
         }},
    };
}

std::string BytesText(const std::vector<std::uint8_t>& bytes)
{
    // The frame log's hex mode with an empty prefix renders the bytes of a non-QTM device's reply,
    // which the JSON and table outputs show in place of a channel count.
    return FormatFrameLog(bytes.data(), bytes.size(), FrameLogMode::Hex, "");
}

void PrintJson(const ScanOutcome& outcome, const StringTable& strings)
{
    // The output is one object holding the version, the array of found devices, the garbled count
    // and the cancelled and portFailed flags.
    JsonWriter json(std::cout);
    json.BeginObject();
    WriteVersion(json);
    json.Key("found").BeginArray();
    for (const FoundDevice& d : outcome.found) {
        json.BeginObject().Key("address").Number(static_cast<int>(d.address)).Key("line");
        WriteLineSettings(json, d.line);
        json.Key("device").String(d.outcome == ProbeOutcome::Qtm502k ? "qtm502k" : "other");
        json.Key("deviceText").String(DeviceTypeText(d, strings));
        // Only a QTM-502K tells its channel count; another device's reply is shown instead.
        const bool qtm = d.outcome == ProbeOutcome::Qtm502k;
        // A QTM-502K gets its channel count. Any other device gets no number, and WriteNumberOr is
        // given reason::kOtherDevice instead. Its "reply" member is then the hex of its answer,
        // which is empty for a QTM-502K.
        WriteNumberOr(json, "channels", qtm ? std::optional<double>(d.channels) : std::nullopt, reason::kOtherDevice);
        json.Key("reply").String(qtm ? "" : BytesText(d.bytes));
        json.EndObject();
    }
    json.EndArray();
    json.Key("garbled").Number(outcome.garbled);
    json.Key("cancelled").Bool(outcome.cancelled).Key("portFailed").Bool(outcome.portFailed);
    json.EndObject();
    // JsonWriter writes no line end of its own, so the object is ended with a newline here.
    std::cout << '\n';
}

// Characters, not bytes: the Polish headings hold letters of two bytes.
std::size_t Characters(const std::string& text)
{
    // Only bytes of the form 10xxxxxx, the UTF-8 continuation bytes, are left out. "Moduł" is 6
    // bytes and counts 5.
    return static_cast<std::size_t>(
        std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// Columns two blanks apart, each as wide as its widest cell.
void PrintTable(const ScanOutcome& outcome, const StringTable& strings)
{
    // The heading row goes first, so the column widths take the headings into account.
    std::vector<std::vector<std::string>> rows = {{strings.Text(ids::kScanColumnAddress), strings.Text(ids::kScanColumnLine),
                                                   strings.Text(ids::kScanColumnModule),
                                                   strings.Text(ids::kScanColumnChannels)}};
    for (const FoundDevice& d : outcome.found)
        rows.push_back({std::to_string(d.address), LineSettingsText(d.line), DeviceTypeText(d, strings),
                        d.outcome == ProbeOutcome::Qtm502k ? std::to_string(d.channels)
                                                           : "- (" + BytesText(d.bytes) + ")"});
    // Every row has four cells, the same as the heading row, so widths has one entry per column.
    std::vector<std::size_t> widths(rows.front().size(), 0);
    for (const auto& row : rows)
        for (std::size_t c = 0; c < row.size(); ++c)
            widths[c] = std::max(widths[c], Characters(row[c]));
    for (const auto& row : rows) {
        // Every cell but the last is padded to its column width plus two blanks. With width 5, the
        // cell "12" gets 5 - 2 + 2 = 5 blanks. The last cell is not padded, so lines carry no
        // trailing blanks.
        for (std::size_t c = 0; c + 1 < row.size(); ++c)
            std::cout << row[c] << std::string(widths[c] - Characters(row[c]) + 2, ' ');
        std::cout << row.back() << '\n';
    }
}

int ScanBus(Cli& cli, const BusScanSettings& settings, Operands)
{
    // Nothing is printed or probed unless the module's port opens.
    ModuleSession session(cli);
    if (!session.Open())
        return kFailed;
    const StringTable& strings = cli.strings;
    // The estimate goes to standard error before the scan starts, so standard output holds only
    // the result.
    std::cerr << "qtmutil-cli scan-bus: " << ScanEstimateText(settings, strings) << std::endl;

    // The InterruptStop is declared after the stop source, so it is destroyed first. Its watcher,
    // which calls request_stop on `stop`, is therefore joined while `stop` still exists.
    std::stop_source stop;
    const InterruptStop interrupt([&stop] { stop.request_stop(); });
    // The last rate starts at 0, so the first progress report at any non-zero rate counts as a new
    // line setting and is printed at once.
    auto lastShown = std::chrono::steady_clock::now();
    std::uint32_t lastBaud = 0;
    Parity lastParity = Parity::None;
    const auto progress = [&](const ScanProgress& p) {
        const auto now = std::chrono::steady_clock::now();
        // When either the baud rate or the parity changes, the report is shown even if the
        // interval has not passed.
        const bool newLine = p.line.baudRate != lastBaud || p.line.parity != lastParity;
        if (!newLine && now - lastShown < kProgressEvery)
            return;
        lastShown = now;
        lastBaud = p.line.baudRate;
        lastParity = p.line.parity;
        std::cerr << "qtmutil-cli scan-bus: " << FormatText(strings.Text(ids::kScanProbing), {LineSettingsText(p.line)})
                  << " " << p.done << "/" << p.total << ", "
                  << FormatText(strings.Text(ids::kScanRemaining), {ScanTimeText(p.remaining, strings)}) << std::endl;
    };
    // The scan runs on this thread until it finishes, fails, or sees the stop token set by Ctrl-C.
    const ScanOutcome outcome = ScanLink(session.link, settings, progress, {}, stop.get_token());
    // The scan leaves the link at whichever setting it probed last. The line is set back to the
    // service settings however the scan ended.
    session.link.ReconfigureLine(ServiceLineSettings());

    if (cli.options.json)
        PrintJson(outcome, strings);
    else
        PrintTable(outcome, strings);
    const int found = static_cast<int>(outcome.found.size());
    // A port failure is reported before a cancellation, and "done" is reported only when neither
    // happened.
    const int summary = outcome.portFailed ? ids::kScanPortFailed
                        : outcome.cancelled ? ids::kScanCancelled
                                            : ids::kScanDone;
    std::cerr << "qtmutil-cli scan-bus: " << FormatText(strings.Text(summary), {found}) << '\n';
    for (const std::string& note : ScanNotes(outcome, strings))
        std::cerr << "qtmutil-cli scan-bus: " << note << '\n';
    // The exit status is kOk only for a scan that ran to its end and found at least one device.
    // This matches what the help text tells for scan-bus.
    return !outcome.cancelled && !outcome.portFailed && found > 0 ? kOk : kFailed;
}

}  // namespace

std::unique_ptr<Command> ScanBusCommand()
{
    // The final true in the info is the needsModule field, so Main refuses the command without
    // --port. ScanTable supplies the command's options and ScanBus runs it.
    return MakeCommand({"scan-bus", "",
                        "find modules on the RS485 bus: probe every address A-B at every baud rate of\n"
                        "LIST and parity, waiting the line's frame times plus MS for an answer;\n"
                        "prints the estimated time first; Ctrl-C stops it at once",
                        true},
                       ScanTable, ScanBus);
}

}  // namespace qtm::cli

/*
 * Turns the readings of an installation check into a report of items, each with a key, a title, a
 * verdict, lines of evidence and named figures. JudgeInstallation is the entry point. It judges
 * the link first and stops there when the device went away. Otherwise it adds the configuration
 * item and, only when the configuration was read, the counter, bus, sensor and channel items, then
 * a Modbus item when a probe ran. Verdicts rise through Worsen, which keeps the greater under
 * Verdict's ordering, except where a rule sets one outright. Evidence texts come from the string
 * table, filled in by FormatText.
 */
#include "health/health_verdicts.h"

#include "base/string_ids.h"
#include "base/text_format.h"
#include "channels/cell_rules.h"
#include "config/bus_diagnostics.h"
#include "link/network_port_name.h"
#include "model/sensor_catalogue.h"

#include <algorithm>
#include <cmath>

namespace qtm {

namespace {

// Of every hundred exchanges, more failures than this make the link a fault, not a warning.
constexpr int kFaultyPercent = 5;

namespace status {
// Bits of a channel's status word; they are tested by mask, so several may be set at once.
constexpr int kDetected = 0x02;
constexpr int kBelowLo = 0x08;
constexpr int kAboveHi = 0x10;
constexpr int kCrcError = 0x80;
}  // namespace status

namespace bus {
// Bits of the bus flags: a set short-circuit bit or a clear controller bit makes the bus a fault
// in JudgeBus.
constexpr int kShortCircuit = 0x01;
constexpr int kController = 0x20;
}  // namespace bus

// Starts an item with no evidence and no figures; JudgeChannels treats an item still at
// Verdict::Good as having nothing to report.
HealthItem Item(std::string key, std::string title)
{
    HealthItem item;
    item.key = std::move(key);
    item.title = std::move(title);
    return item;
}

// Never lowers the verdict, so a milder finding after a worse one leaves the worse one standing.
void Worsen(HealthItem& item, Verdict verdict)
{
    item.verdict = std::max(item.verdict, verdict);
}

// An item whose readings could not be had: unknown, saying which.
HealthItem Unread(HealthItem item, std::string why)
{
    // Replaces any verdict already set, even a worse one.
    item.verdict = Verdict::Unknown;
    item.evidence.push_back(std::move(why));
    return item;
}

double Milliseconds(std::chrono::microseconds duration)
{
    // Rounds to tenths of a millisecond: 12345 µs is 123.45 hundreds of µs, rounded to 123, giving
    // 12.3 ms.
    return std::round(static_cast<double>(duration.count()) / 100.0) / 10.0;
}

double AverageMilliseconds(const ExchangeStatistics& s)
{
    // The total round trip is divided by the answered exchanges, not by all of them; with none
    // answered the result is 0.0 instead of a division by zero.
    return s.Answered() > 0 ? Milliseconds(s.totalRoundTrip / s.Answered()) : 0.0;
}

// A counter label of the configuration page, without its trailing blank.
std::string Label(int id, const StringTable& strings)
{
    std::string text = strings.Text(id);
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    return text;
}

HealthItem JudgeLink(const ExchangeStatistics& s, const std::string& device, const StringTable& strings)
{
    HealthItem item = Item("link", strings.Text(ids::kHealthItemLink));
    item.evidence.push_back(device + ": " + PortKindText(device, strings));
    // Integer percent, cut down; with no exchanges it is 0.
    const int percent = s.exchanges > 0 ? s.Failures() * 100 / s.exchanges : 0;
    item.evidence.push_back(FormatText(strings.Text(ids::kHealthLinkEvidence),
                                       {s.exchanges, AverageMilliseconds(s), Milliseconds(s.longestRoundTrip),
                                        s.timeouts, s.crcFailures, s.otherFailures, percent}));
    item.figures = {{"exchanges", s.exchanges},
                    {"roundTripMs", AverageMilliseconds(s)},
                    {"longestRoundTripMs", Milliseconds(s.longestRoundTrip)},
                    {"timeouts", s.timeouts},
                    {"crcFailures", s.crcFailures},
                    {"otherFailures", s.otherFailures}};
    // Said only of an adapter that echoes: a clean line's item stays as it always was.
    if (s.echoesDropped > 0) {
        item.evidence.push_back(FormatText(strings.Text(ids::kHealthLinkEchoes), {s.echoesDropped}));
        item.figures.emplace_back("echoesDropped", s.echoesDropped);
    }
    // 2 failures in 40 give 5 percent and only a warning; 3 in 40 give 7 and a fault. No answer at
    // all is a fault even when nothing was sent.
    if (s.Answered() == 0 || percent > kFaultyPercent)
        item.verdict = Verdict::Fault;
    else if (s.Failures() > 0)
        item.verdict = Verdict::Warning;
    return item;
}

// Needs the configuration already read into doc; without it the item is Unknown with the failure
// as its only evidence.
HealthItem JudgeConfiguration(const HealthReadings& r, const CQtmUtilDoc& doc, const StringTable& strings)
{
    HealthItem item = Item("configuration", strings.Text(ids::kHealthItemConfiguration));
    if (!r.configRead)
        return Unread(std::move(item), strings.Text(ids::kHealthConfigurationFailed));
    const ModuleConfig& c = doc.Config();
    item.evidence.push_back(FormatText(strings.Text(ids::kHealthConfigurationEvidence),
                                       {c.moduleType, c.hwVersionText, c.fwVersionText, doc.channelCount}));
    item.figures = {{"moduleType", c.moduleType}, {"channels", doc.channelCount}};
    return item;
}

// A counter of the module: where it sits in the block, its label, and what its growth means.
struct CounterRule {
    // Position of the counter in both counter readings.
    int index;
    int labelId;
    // Given as soon as the counter grew at all during the check, whatever its rate.
    Verdict onGrowth;
    const char* figure;
};

// Compares each rule's counter between the two reads and reports its growth per minute. If either
// read is missing, the whole item is Unknown. The verdict is the worst onGrowth among the counters
// that grew.
HealthItem JudgeCounters(const HealthReadings& r, std::string key, int titleId, std::span<const CounterRule> rules,
                         const StringTable& strings)
{
    HealthItem item = Item(std::move(key), strings.Text(titleId));
    if (!r.firstCounters || !r.secondCounters)
        return Unread(std::move(item), strings.Text(ids::kHealthCountersFailed));
    // elapsed is in milliseconds; a zero span gives a rate of 0 below instead of a division by
    // zero.
    const double seconds = static_cast<double>(r.elapsed.count()) / 1000.0;
    for (const CounterRule& rule : rules) {
        const int before = (*r.firstCounters)[static_cast<std::size_t>(rule.index)];
        const int after = (*r.secondCounters)[static_cast<std::size_t>(rule.index)];
        // A counter that went down was reset meanwhile: what it counted since is its growth.
        const int growth = after >= before ? after - before : after;
        // 4 counts in 20 s give 12 per minute.
        const double perMinute = seconds > 0 ? growth * 60.0 / seconds : 0.0;
        item.evidence.push_back(FormatText(strings.Text(ids::kHealthCounterGrowth),
                                           {Label(rule.labelId, strings), before, after, seconds, perMinute}));
        item.figures.emplace_back(rule.figure, perMinute);
        if (growth > 0)
            Worsen(item, rule.onGrowth);
    }
    return item;
}

// Each bad line of the flags raises the item to at most a warning. The short-circuit and
// controller tests then set Fault outright, over whatever the lines gave.
HealthItem JudgeBus(const HealthReadings& r, const StringTable& strings)
{
    HealthItem item = Item("bus", strings.Text(ids::kHealthItemBus));
    if (!r.busFlags)
        return Unread(std::move(item), strings.Text(ids::kHealthBusFailed));
    const int flags = *r.busFlags;
    for (const DiagnosticLine& line : BusFlagLines(flags, r.foundSensors, strings)) {
        item.evidence.push_back(line.text);
        if (line.colours == LineColours::Bad)
            Worsen(item, Verdict::Warning);
    }
    if ((flags & bus::kShortCircuit) != 0 || (flags & bus::kController) == 0)
        item.verdict = Verdict::Fault;
    item.figures = {{"flags", flags}};
    return item;
}

HealthItem JudgeSensors(const HealthReadings& r, const StringTable& strings)
{
    HealthItem item = Item("sensors", strings.Text(ids::kHealthItemSensors));
    if (!r.channelsRead)
        return Unread(std::move(item), strings.Text(ids::kHealthChannelConfigFailed));
    const int assigned = static_cast<int>(r.assignedChannels.size());
    // Relies on at least one pass; ReadInstallation reads three passes after the channel
    // configurations it uses to set channelsRead.
    const auto& last = r.passes.back();
    // A status that was not read says nothing of its sensor.
    const int unread = static_cast<int>(
        std::count_if(last.begin(), last.end(), [](const ChannelSample& s) { return !s.status.has_value(); }));
    // One missing status makes the whole item Unknown, since the answering count would then be
    // short for no fault of a sensor.
    if (unread > 0)
        return Unread(std::move(item), FormatText(strings.Text(ids::kHealthStatusesFailed), {unread}));
    const int answering = static_cast<int>(std::count_if(last.begin(), last.end(), [](const ChannelSample& s) {
        return (*s.status & status::kDetected) != 0;
    }));
    item.evidence.push_back(
        FormatText(strings.Text(ids::kHealthSensorsEvidence), {r.foundSensors, assigned, answering}));
    item.figures = {{"found", r.foundSensors}, {"assigned", assigned}, {"answering", answering}};
    // More on the bus than assigned may be spares; an assigned one that is missing is a fault.
    if (answering < assigned || (r.busFlags && r.foundSensors < assigned))
        item.verdict = Verdict::Fault;
    return item;
}

// A measurement that may stay put for good: an identifier, or a switch state.
bool ValueMoves(const ChannelConfig& c)
{
    // False for a family read only serially or for a sensor whose format shows a hex value;
    // JudgeChannel then never calls an unchanged value stuck.
    return !FamilyOf(c.sensorfamily).serialOnly && SensorOf(c.sensorfamily, c.sensortype).format.hexValue == nullptr;
}

// Judges the channel at position `at` of assignedChannels, which is also its position in every
// pass. Each finding adds a line and worsens the verdict, so one channel can carry several
// findings.
HealthItem JudgeChannel(const HealthReadings& r, std::size_t at, const CQtmUtilDoc& doc, const StringTable& strings)
{
    const int channel = r.assignedChannels[at];
    HealthItem item = Item("channel", FormatText(strings.Text(ids::kHealthItemChannel), {channel}));
    item.channel = channel;
    const ChannelConfig& c = doc.Channel(channel);
    bool crc = false;
    bool allRead = true;
    for (const auto& pass : r.passes) {
        allRead = allRead && pass[at].status.has_value();
        // The CRC bit counts in any pass, not only the last; a missing status reads as 0 here and
        // is caught by allRead instead.
        crc = crc || (pass[at].status.value_or(0) & status::kCrcError) != 0;
    }
    // Any pass without a status leaves the channel Unknown with no other findings.
    if (!allRead)
        return Unread(std::move(item), FormatText(strings.Text(ids::kHealthChannelsFailed), {channel}));
    const ChannelSample& last = r.passes.back()[at];
    const int s = *last.status;
    std::string value = ScaledValueText(c.sensorfamily, c.sensortype, last.value);
    value.erase(0, value.find_first_not_of(' '));  // the grid's column width means nothing here
    auto add = [&](Verdict verdict, int textId, std::initializer_list<FormatArg> args) {
        Worsen(item, verdict);
        item.evidence.push_back(FormatText(strings.Text(textId), args));
    };
    if ((s & status::kDetected) == 0)
        add(Verdict::Fault, ids::kHealthChannelSilent, {c.sensorsn});
    if (crc)
        add(Verdict::Fault, ids::kHealthChannelCrc, {});
    if ((s & status::kBelowLo) != 0)
        add(Verdict::Warning, ids::kHealthChannelBelowLo, {value, c.templo});
    if ((s & status::kAboveHi) != 0)
        add(Verdict::Warning, ids::kHealthChannelAboveHi, {value, c.temphi});
    // A stuck warning needs more than one pass, the sensor detected in each, the same raw value in
    // each, and a value that can move. Over three passes, 215 three times warns; 215, 215, 216
    // does not.
    const bool detectedThroughout = std::all_of(r.passes.begin(), r.passes.end(), [&](const auto& pass) {
        return (*pass[at].status & status::kDetected) != 0;
    });
    const bool same = std::all_of(r.passes.begin(), r.passes.end(),
                                  [&](const auto& pass) { return pass[at].value == last.value; });
    if (r.passes.size() > 1 && detectedThroughout && same && ValueMoves(c))
        add(Verdict::Warning, ids::kHealthChannelStuck, {value});
    item.figures = {{"status", s}, {"value", last.value}};
    return item;
}

// The summary of the assigned channels, then each channel with a problem.
std::vector<HealthItem> JudgeChannels(const HealthReadings& r, const CQtmUtilDoc& doc, const StringTable& strings)
{
    HealthItem channels = Item("channels", strings.Text(ids::kHealthItemChannels));
    if (!r.channelsRead)
        return {Unread(std::move(channels), strings.Text(ids::kHealthChannelConfigFailed))};
    std::vector<HealthItem> judged;
    judged.push_back(std::move(channels));
    int troubled = 0;
    // Unknown channels count as troubled and worsen the summary even when they are not listed.
    for (std::size_t at = 0; at < r.assignedChannels.size(); ++at) {
        HealthItem item = JudgeChannel(r, at, doc, strings);
        if (item.verdict == Verdict::Good)
            continue;
        ++troubled;
        Worsen(judged.front(), item.verdict);
        // When the check stopped asking, one line says so instead of one for each channel.
        if (item.verdict != Verdict::Unknown || !r.statusesEnded)
            judged.push_back(std::move(item));
    }
    const int assigned = static_cast<int>(r.assignedChannels.size());
    HealthItem& summary = judged.front();
    summary.evidence.push_back(FormatText(strings.Text(ids::kHealthChannelsEvidence), {assigned, troubled}));
    // kFailuresThatEndAnItem is the streak length at which FailureStreak stopped the status reads.
    if (r.statusesEnded)
        summary.evidence.push_back(FormatText(strings.Text(ids::kHealthReadingEnded), {kFailuresThatEndAnItem}));
    summary.figures = {{"assigned", assigned}, {"withProblems", troubled}};
    return judged;
}

}  // namespace

// The link item always comes first; with the device gone it is the only item, made a fault with
// the cause as its first evidence line.
HealthReport JudgeInstallation(const HealthReadings& r, const CQtmUtilDoc& doc, const StringTable& strings)
{
    HealthReport report;
    auto& items = report.items;
    items.push_back(JudgeLink(r.service, r.device, strings));
    if (r.deviceGone) {
        // The one cause: whatever else was not read went unread for it.
        HealthItem& link = items.front();
        link.verdict = Verdict::Fault;
        link.evidence.insert(link.evidence.begin(), strings.Text(ids::kHealthDeviceGone));
        return report;
    }
    items.push_back(JudgeConfiguration(r, doc, strings));
    if (r.configRead) {
        using enum Verdict;
        static constexpr CounterRule kRs485[] = {{counter::kFrame, ids::kConfigFrameErrorsLabel, Warning, "frameErrorsPerMinute"},
                                                 {counter::kParity, ids::kConfigParityErrorsLabel, Warning, "parityErrorsPerMinute"}};
        static constexpr CounterRule kOneWire[] = {
            {counter::kSearch, ids::kConfigSearchErrorsLabel, Warning, "searchErrorsPerMinute"},
            {counter::kRead, ids::kConfigReadingErrorsLabel, Warning, "readErrorsPerMinute"}};
        // A watchdog or brown-out restart while the module is watched is a fault of its own
        // or of its supply; a power-on or button restart may be someone's hand.
        static constexpr CounterRule kRestarts[] = {
            {counter::kWatchdog, ids::kConfigWatchdogRestartsLabel, Fault, "watchdogRestartsPerMinute"},
            {counter::kPowerOn, ids::kConfigPowerOnRestartsLabel, Warning, "powerOnRestartsPerMinute"},
            {counter::kButton, ids::kConfigButtonRestartsLabel, Warning, "buttonRestartsPerMinute"},
            {counter::kBrownOut, ids::kConfigBrownOutRestartsLabel, Fault, "brownOutRestartsPerMinute"}};
        items.push_back(JudgeCounters(r, "rs485", ids::kHealthItemRs485, kRs485, strings));
        items.push_back(JudgeCounters(r, "onewire", ids::kHealthItemOneWire, kOneWire, strings));
        items.push_back(JudgeCounters(r, "restarts", ids::kHealthItemRestarts, kRestarts, strings));
        items.push_back(JudgeBus(r, strings));
        items.push_back(JudgeSensors(r, strings));

        for (HealthItem& item : JudgeChannels(r, doc, strings))
            items.push_back(std::move(item));
    }
    if (r.modbus) {
        const ModbusProbe& m = *r.modbus;
        const ExchangeStatistics& s = m.statistics;
        HealthItem item = Item("modbus", strings.Text(ids::kHealthItemModbus));
        // No answer at all is only a warning; once any request was answered, any failure makes the
        // item a fault.
        if (s.Answered() == 0) {
            item.verdict = Verdict::Warning;
            item.evidence.push_back(FormatText(strings.Text(ids::kHealthModbusSilent), {m.address}));
        } else {
            item.evidence.push_back(FormatText(strings.Text(ids::kHealthModbusEvidence),
                                               {m.address, s.Answered() - s.crcFailures - s.otherFailures, m.requests,
                                                AverageMilliseconds(s), s.timeouts, s.crcFailures, s.otherFailures}));
            if (s.Failures() > 0)
                item.verdict = Verdict::Fault;
        }
        item.figures = {{"address", m.address},     {"requests", m.requests},       {"timeouts", s.timeouts},
                        {"crcFailures", s.crcFailures}, {"otherFailures", s.otherFailures}, {"roundTripMs", AverageMilliseconds(s)}};
        items.push_back(std::move(item));
    }
    return report;
}

}  // namespace qtm

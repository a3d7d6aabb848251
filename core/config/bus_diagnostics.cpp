/*
 * Reads the module's 1-Wire bus diagnostics through three requests and turns the bus flag byte
 * into coloured text lines. ReadBusDiagnostics keeps a four-step progress dialog in step with the
 * requests and passes the list to the shown callback before the first request and again at each
 * end. After a successful status read it takes the flags and sensor count from the document's
 * diagnostics. BusFlagLines maps each bit field of the flag byte, through kFlagLines, to a text
 * and a good or bad colour.
 */
#include "config/bus_diagnostics.h"

#include "base/string_ids.h"
#include "base/text_format.h"
#include "link/block_addresses.h"
#include "model/register_blocks.h"

namespace qtm {

namespace {

constexpr int kSteps = 4;

struct FlagLine {
    int mask;       // the bits that decide the line
    int values[4];  // text id for each value of those bits (shifted down)
    bool good[4];
};

// Bits 2 and 3 together tell the bus type; the other lines each read one bit.
constexpr FlagLine kFlagLines[] = {
    {0x01, {ids::kBusNoShortCircuit, ids::kBusShortCircuit}, {true, false}},
    {0x02, {ids::kBusNoSensorsFound, ids::kBusSensorsFoundCount}, {false, true}},
    {0x0C,
     {ids::kBusTypeUnknown, ids::kBusThreeConductor, ids::kBusTwoConductor, ids::kBusTypeWrongInformation},
     {false, true, true, false}},
    {0x10, {ids::kBusCommunicationOk, ids::kBusCommunicationErrors}, {true, false}},
    {0x20, {ids::kBusControllerNotFound, ids::kBusControllerFound}, {false, true}},
};

// Returns the position of the lowest set bit: 0x0C gives 2. The mask must be non-zero or the loop
// never ends; each mask in kFlagLines is.
int LowestBit(int mask)
{
    int shift = 0;
    while (((mask >> shift) & 1) == 0)
        ++shift;
    return shift;
}

// Sets the progress to "step n" of the wait text.
void Step(OperationContext& ctx, int n)
{
    ctx.progress.SetMessage(ctx.Format(ids::kBusDiagnosticsReading, {n}));
    ctx.progress.SetPos(n);
}

}  // namespace

std::vector<DiagnosticLine> BusFlagLines(int flags, std::optional<int> foundSensors, const StringTable& strings)
{
    std::vector<DiagnosticLine> lines;
    for (const FlagLine& l : kFlagLines) {
        // For flags 0x0B and mask 0x0C: 0x08 shifted down by 2 gives 2, the two-conductor text,
        // marked good.
        const int value = (flags & l.mask) >> LowestBit(l.mask);
        int id = l.values[value];
        // Without a sensor count, the found line uses the plain text instead of the counting one.
        if (id == ids::kBusSensorsFoundCount && !foundSensors)
            id = ids::kBusSensorsFound;
        const std::string text =
            id == ids::kBusSensorsFoundCount ? FormatText(strings.Text(id), {*foundSensors}) : strings.Text(id);
        lines.push_back({id, text, l.good[value] ? LineColours::Good : LineColours::Bad});
    }
    return lines;
}

BusDiagnosticsResult ReadBusDiagnostics(OperationContext& ctx, const DiagnosticLinesShown& shown)
{
    struct Request {
        ServiceRequest request;
        int failure;  // progress text when the step fails
    };
    const Request steps[] = {
        {{fn::kCommand, command::kSearch, 1, {}}, ids::kBusDiagnosticsNotRead},
        {{fn::kCommand, command::kConversion, 1, {}}, ids::kBusDiagnosticsStopped},
        {{fn::kReadStatus, kBlockAddresses.busStatus, static_cast<std::uint16_t>(kBusStatusLength), {}},
         ids::kBusDiagnosticsStopped},
    };
    BusDiagnosticsResult out;
    const auto show = [&] {
        if (shown)
            shown(out.lines);
    };
    show();
    ctx.OpenProgress(ids::kBusDiagnosticsReading, kSteps, {1});
    for (int n = 1; n <= 3; ++n) {
        // Before each later request the progress passes through the previous step's text and
        // position, then the current one's.
        if (n > 1) {
            Step(ctx, n - 1);
            Step(ctx, n);
        }
        const Request& s = steps[n - 1];
        if (ctx.Request(s.request) != result::kSuccess) {
            // The progress closes at the failed step's number, with that step's own failure text.
            ctx.CloseProgressAt(s.failure, n, {n});
            // Once the commands went through, the list says where the reading stopped.
            if (n == 3) {
                out.lines.push_back({s.failure, ctx.Format(s.failure, {n}), LineColours::Plain});
                show();
            }
            ctx.ShowReadFailure(ids::kBusDiagnosticsNotReadCheck, {n});
            return out;
        }
    }
    Step(ctx, 3);
    const ModuleDiagnostics& d = ctx.doc.Diagnostics();
    // Unread flags leave the list empty, yet the result is still marked ok.
    if (d.busFlags != kNotRead)
        out.lines = BusFlagLines(d.busFlags, d.foundSensors, ctx.strings);
    show();
    // Closes at step 4, one past the three requests.
    ctx.CloseProgressAt(ids::kBusDiagnosticsRead, kSteps, {kSteps});
    out.ok = true;
    return out;
}

}  // namespace qtm

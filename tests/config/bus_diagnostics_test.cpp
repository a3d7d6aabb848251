/*
 * Tests the 1-WIRE bus diagnostics in two layers. The first is the mapping from a status flag word
 * and an optional sensor count to five coloured text lines. The second is the full read against
 * the simulated module supplied by OperationFixture, which sends the search, conversion and bus
 * status requests in turn and reports each step through the progress recorder. The tests compare
 * the recorded progress calls, the frames the module received, the message boxes said and the
 * returned lines. Faults injected on one request kind show where the read stops, which lines
 * remain and which failure box appears. The list-callback cases check that the list is emptied
 * before any reply and filled before the failure box.
 */
#include "config/bus_diagnostics.h"

#include "operation_fixture.h"

#include "base/string_ids.h"

using namespace qtm;
using namespace qtm::test;

namespace {

// Joins OperationFixture, whose ctx, module, progress, Said() and Received() the tests use, with a
// plain gtest base so TEST_F can run it.
class BusDiagnosticsOps : public OperationFixture, public ::testing::Test {};

// Short aliases keep the five-entry colour lists in the cases below readable.
constexpr LineColours G = LineColours::Good;
constexpr LineColours B = LineColours::Bad;

// One row of the flag table: a status word, the sensor count if the reply carried one (nullopt
// when it did not), and the text ids and colours expected in line order.
struct FlagCase {
    const char* name;
    int flags;
    std::optional<int> found;
    std::vector<int> ids;
    std::vector<LineColours> colours;
};

class FlagLines : public ::testing::TestWithParam<FlagCase> {};

}  // namespace

// Ids and colours are gathered into two vectors and compared whole, so a missing or extra line
// fails as a size mismatch and the full sequence is printed.
TEST_P(FlagLines, OneLinePerConditionWithItsColours)
{
    const auto lines = BusFlagLines(GetParam().flags, GetParam().found, StringTable::BuiltIn(Language::English));
    std::vector<int> ids;
    std::vector<LineColours> colours;
    for (const DiagnosticLine& l : lines) {
        ids.push_back(l.textId);
        colours.push_back(l.colours);
    }
    EXPECT_EQ(ids, GetParam().ids);
    EXPECT_EQ(colours, GetParam().colours);
}

// Every case yields five lines in the same order: short circuit, sensors, bus type, communication,
// controller. The count decides the sensor line: 12 gives the counted text, 0 gives no sensors,
// and nullopt with 0x3A gives the plain found line. The lambda names each instance after its case.
INSTANTIATE_TEST_SUITE_P(
    Flags, FlagLines,
    ::testing::Values(FlagCase{"Sensors12",
                               0x22,
                               12,
                               {ids::kBusNoShortCircuit, ids::kBusSensorsFoundCount, ids::kBusTypeUnknown,
                                ids::kBusCommunicationOk, ids::kBusControllerFound},
                               {G, G, B, G, G}},
                      FlagCase{"TwoConductor",
                               0x08,
                               0,
                               {ids::kBusNoShortCircuit, ids::kBusNoSensorsFound, ids::kBusTwoConductor,
                                ids::kBusCommunicationOk, ids::kBusControllerNotFound},
                               {G, B, G, G, B}},
                      FlagCase{"WrongBusType",
                               0x0C,
                               0,
                               {ids::kBusNoShortCircuit, ids::kBusNoSensorsFound, ids::kBusTypeWrongInformation,
                                ids::kBusCommunicationOk, ids::kBusControllerNotFound},
                               {G, B, B, G, B}},
                      FlagCase{"ShortCircuit",
                               0x31,
                               0,
                               {ids::kBusShortCircuit, ids::kBusNoSensorsFound, ids::kBusTypeUnknown,
                                ids::kBusCommunicationErrors, ids::kBusControllerFound},
                               {B, B, B, B, G}},
                      FlagCase{"ModbusPageWithoutCount",
                               0x3A,
                               std::nullopt,
                               {ids::kBusNoShortCircuit, ids::kBusSensorsFound, ids::kBusTwoConductor,
                                ids::kBusCommunicationErrors, ids::kBusControllerFound},
                               {G, G, G, B, G}}),
    [](const auto& info) { return std::string(info.param.name); });

// Index 1 is the sensor line, and the count 12 is formatted into its text, so the English built-in
// table fixes the expected string.
TEST(FlagLines, TheSensorCountStandsInTheText)
{
    const auto lines = BusFlagLines(0x22, 12, StringTable::BuiltIn(Language::English));
    EXPECT_EQ(lines[1].text, "D1. Found DS sensors : 12.");
}

TEST_F(BusDiagnosticsOps, SearchConvertReadAndShow)
{
    const BusDiagnosticsResult r = ReadBusDiagnostics(ctx);
    ASSERT_TRUE(r.ok);
    // Each middle step posts a message that carries its step number and then moves the bar to that
    // number.
    auto step = [&](int n) {
        return std::vector<std::string>{
            "Message:" + FormatText("\r\n\r\nPlease wait.Readout of diagnostic 1-WIRE network in progress (%d).", {n}),
            "Pos:" + std::to_string(n)};
    };
    // The bar opens with a range of 4 and step 1's text; steps 2 and 3 are each reported twice,
    // and both the closing text and the closing position are 4.
    EXPECT_EQ(
        progress.calls,
        Join({Opened("\r\n\r\nPlease wait.Readout of diagnostic 1-WIRE network in progress (1).", 4), step(1), step(2),
              step(2), step(3), step(3), ClosedAt("\r\n\r\nDiagnostics 1-WIRE network have been read out (4).", 4)}));
    // Five lines, as in the flag table; the simulated module reports 14 sensors.
    ASSERT_EQ(r.lines.size(), 5u);
    EXPECT_EQ(r.lines[1].text, "D1. Found DS sensors : 14.");
    EXPECT_EQ(r.lines[2].textId, ids::kBusThreeConductor);  // the virtual module's bus has three conductors
    // One frame for each request the read sends.
    const auto received = Received();
    ASSERT_EQ(received.size(), 3u);
    EXPECT_EQ(received[0], "Rx : 16 05 00 CA 00 01 4B 35 ");  // the search first; CRC by binascii.crc_hqx
}

TEST_F(BusDiagnosticsOps, AModuleThatStopsAnsweringAtTheConversion)
{
    // The conversion request gets no reply, so the read stops after the search has been answered.
    module.SetFault(sim::RequestKind::Conversion, {sim::FaultType::NoReply, 0, 1.0});
    const BusDiagnosticsResult r = ReadBusDiagnostics(ctx);
    EXPECT_FALSE(r.ok);
    // A failure before the status read leaves no lines at all, unlike the status failure below,
    // which keeps one.
    EXPECT_TRUE(r.lines.empty());
    auto step = [&](int n) {
        return std::vector<std::string>{
            "Message:" + FormatText("\r\n\r\nPlease wait.Readout of diagnostic 1-WIRE network in progress (%d).", {n}),
            "Pos:" + std::to_string(n)};
    };
    // The bar closes at 2, the step that failed, with the stopped-by-transmission-error text in
    // place of the success text.
    EXPECT_EQ(
        progress.calls,
        Join({Opened("\r\n\r\nPlease wait.Readout of diagnostic 1-WIRE network in progress (1).", 4), step(1), step(2),
              ClosedAt("\r\n\r\nReading of diagnostic 1-WIRE network was stopped, transmission error. (2).", 2)}));
    // The failure box quotes the same step number as the closing progress text.
    EXPECT_EQ(Said().back(), "Diagnostic 1-WIRE network has NOT been read out (2).\n"
                             "Check :\n"
                             "-setting of SW1 switch,\n"
                             "-setting of COM port,\n"
                             "-module connection to PC.");
    EXPECT_EQ(Received().size(), 2u);  // no bus status is read
}

TEST_F(BusDiagnosticsOps, AModuleThatDoesNotAnswerTheSearch)
{
    // When the search fails, progress goes straight from open to a close at 1, with no middle
    // steps.
    module.SetFault(sim::RequestKind::Search, {sim::FaultType::NoReply, 0, 1.0});
    const BusDiagnosticsResult r = ReadBusDiagnostics(ctx);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(progress.calls,
              Join({Opened("\r\n\r\nPlease wait.Readout of diagnostic 1-WIRE network in progress (1).", 4),
                    ClosedAt("\r\n\r\nDiagnostic 1-WIRE network has NOT been read out, transmission error (1).", 1)}));
    EXPECT_EQ(Said().back(), "Diagnostic 1-WIRE network has NOT been read out (1).\n"
                             "Check :\n"
                             "-setting of SW1 switch,\n"
                             "-setting of COM port,\n"
                             "-module connection to PC.");
}

TEST_F(BusDiagnosticsOps, AFailedStatusReadLeavesOneLine)
{
    // WrongAddress on the status request makes the link report a protocol error before the page's
    // own failure box; Said() shows both in that order.
    module.SetFault(sim::RequestKind::BusStatus, {sim::FaultType::WrongAddress, 0, 1.0});
    const BusDiagnosticsResult r = ReadBusDiagnostics(ctx);
    EXPECT_FALSE(r.ok);
    // The one remaining line is the stop message in Plain colours, not a diagnostic line.
    ASSERT_EQ(r.lines.size(), 1u);
    EXPECT_EQ(r.lines[0].text, "\r\n\r\nReading of diagnostic 1-WIRE network was stopped, transmission error. (3).");
    EXPECT_EQ(r.lines[0].colours, LineColours::Plain);
    const auto& calls = progress.calls;
    // Only the last six progress calls, the ones ClosedAt produces, are compared here; the middle
    // steps are covered by the tests above.
    EXPECT_EQ(std::vector<std::string>(calls.end() - 6, calls.end()),
              ClosedAt("\r\n\r\nReading of diagnostic 1-WIRE network was stopped, transmission error. (3).", 3));
    EXPECT_EQ(Said(), (std::vector<std::string>{"QtmUtil Software - Protocol error : Invalid data address.\n"
                                                "Send data again.\n"
                                                "Error code = 130",
                                                "Diagnostic 1-WIRE network has NOT been read out (3).\n"
                                                "Check :\n"
                                                "-setting of SW1 switch,\n"
                                                "-setting of COM port,\n"
                                                "-module connection to PC."}));
}

namespace {

// What the list showed each time it changed, and what had happened by then.
struct ListShown {
    std::size_t lines;
    std::size_t replies;      // frames the module had answered
    bool failureBoxSaid;      // the "has NOT been read out ... Check" box
};

struct ListCase {
    const char* name;
    // The request kind that gets a WrongAddress fault, or nullopt for a clean read.
    std::optional<sim::RequestKind> failing;
    std::vector<std::size_t> linesShown;  // the list's size at each change
};

class BusDiagnosticsList : public OperationFixture, public ::testing::TestWithParam<ListCase> {};

}  // namespace

// The list is emptied before the first request, and what it holds at the end is shown before the
// message box that explains a failure.
TEST_P(BusDiagnosticsList, EmptiedFirstAndFilledBeforeTheBox)
{
    const ListCase& c = GetParam();
    if (c.failing)
        module.SetFault(*c.failing, {sim::FaultType::WrongAddress, 0, 1.0});
    // Scans everything said so far, so each callback can tell whether the failure box was shown
    // before it.
    const auto failureBoxSaid = [&] {
        for (const std::string& text : Said())
            if (text.starts_with("Diagnostic 1-WIRE network has NOT been read out"))
                return true;
        return false;
    };
    std::vector<ListShown> shown;
    // Each time the list changes, the callback records its size, the replies received so far and
    // whether the box had been shown.
    const BusDiagnosticsResult r = ReadBusDiagnostics(ctx, [&](const std::vector<DiagnosticLine>& lines) {
        shown.push_back({lines.size(), Received().size(), failureBoxSaid()});
    });
    EXPECT_EQ(r.ok, !c.failing);
    ASSERT_EQ(shown.size(), c.linesShown.size());
    // The first change comes before the module has answered anything, which proves the list is
    // emptied before any request.
    EXPECT_EQ(shown.front().replies, 0u);
    for (std::size_t i = 0; i < shown.size(); ++i) {
        EXPECT_EQ(shown[i].lines, c.linesShown[i]) << i;
        EXPECT_FALSE(shown[i].failureBoxSaid) << i;
    }
    // The last size shown equals the result's, so the final lines reach the list before the
    // failure box.
    EXPECT_EQ(shown.back().lines, r.lines.size());
    EXPECT_EQ(failureBoxSaid(), c.failing.has_value());
}

// Search and conversion failures show only the emptied list, while a status failure also shows the
// single stop line that stays in r.lines.
INSTANTIATE_TEST_SUITE_P(Outcomes, BusDiagnosticsList,
                         ::testing::Values(ListCase{"Read", std::nullopt, {0, 5}},
                                           ListCase{"SearchFails", sim::RequestKind::Search, {0}},
                                           ListCase{"ConversionFails", sim::RequestKind::Conversion, {0}},
                                           ListCase{"StatusReadFails", sim::RequestKind::BusStatus, {0, 1}}),
                         [](const auto& info) { return std::string(info.param.name); });

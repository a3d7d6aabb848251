/*
 * Checks the helpers that build line settings, port names and the frame gap, each against literal
 * values. MonitoringLineSettings is checked on top of ServiceLineSettings, so the fields it leaves
 * alone must keep the service line's values.
 */
#include "link/line_settings.h"
#include "link/port_names.h"

#include <gtest/gtest.h>

using namespace qtm;

// The first four fields are the list indices passed in, and the last four are the expected
// results. In the cases below, baud index 0 gives 300, 7 gives 9600, 13 gives 76800 and 17 gives
// 921600, while data index 0 to 3 gives 5 to 8 bits.
struct MonitoringCase {
    int baud, data, parity, stop;
    std::uint32_t baudRate;
    std::uint8_t dataBits;
    Parity parityValue;
    StopBits stopBits;
};

class MonitoringLine : public ::testing::TestWithParam<MonitoringCase> {};

TEST_P(MonitoringLine, MapsTheFourLists)
{
    const MonitoringCase& c = GetParam();
    LineSettings base = ServiceLineSettings();
    const LineSettings s = MonitoringLineSettings(base, c.baud, c.data, c.parity, c.stop);
    EXPECT_EQ(s.baudRate, c.baudRate);
    EXPECT_EQ(s.dataBits, c.dataBits);
    EXPECT_EQ(s.parity, c.parityValue);
    EXPECT_EQ(s.stopBits, c.stopBits);
    // What the lists do not choose stays the service link's.
    EXPECT_TRUE(s.dtrOn);
    EXPECT_TRUE(s.rtsOn);
    // Parity checking stays off even in the case that picks Even parity.
    EXPECT_FALSE(s.parityCheck);
}

// The last two cases have indices past the lists' ends or negative. Both expect 9600, 8, None,
// One, the same values the ServiceLine test expects from ServiceLineSettings.
INSTANTIATE_TEST_SUITE_P(
    Lists, MonitoringLine,
    ::testing::Values(MonitoringCase{0, 0, 0, 0, 300, 5, Parity::None, StopBits::One},
                      MonitoringCase{17, 3, 1, 1, 921600, 8, Parity::Even, StopBits::Two},
                      MonitoringCase{7, 2, 2, 0, 9600, 7, Parity::Odd, StopBits::One},
                      MonitoringCase{13, 1, 0, 1, 76800, 6, Parity::None, StopBits::Two},
                      MonitoringCase{18, 4, 3, 0, 9600, 8, Parity::None, StopBits::One},  // out of range
                      MonitoringCase{-1, -1, -1, 0, 9600, 8, Parity::None, StopBits::One}));

TEST(ServiceLine, NineThousandSixHundredEightNoneOneWithTheReplyTimeout)
{
    const LineSettings s = ServiceLineSettings();
    EXPECT_EQ(s.baudRate, 9600u);
    EXPECT_EQ(s.dataBits, 8);
    EXPECT_EQ(s.parity, Parity::None);
    EXPECT_EQ(s.stopBits, StopBits::One);
    const SerialTimeouts t = ServiceTimeouts(10000);
    // Of the five timeout fields, only the third carries the reply timeout that was passed in; the
    // other four are zero.
    EXPECT_EQ(t, (SerialTimeouts{0, 0, 10000, 0, 0}));
}

TEST(PortNames, WindowsRuleAndDevicePath)
{
    EXPECT_EQ(WindowsPortName(1), "COM1");
    EXPECT_EQ(WindowsPortName(9), "COM9");
    EXPECT_EQ(WindowsPortName(10), "\\\\.\\COM10");
    EXPECT_EQ(WindowsPortName(12), "\\\\.\\COM12");
    EXPECT_EQ(PortDevicePath(1), "/dev/ttyS0");
    EXPECT_EQ(PortDevicePath(12), "/dev/ttyS11");
}

TEST(FrameGap, ThreeAndAHalfCharactersOfElevenBitsAndNeverBelowTwoMilliseconds)
{
    struct Case {
        std::uint32_t baud;
        long long microseconds;
    };
    // The gap is 38.5 bit times, rounded up: at 9600 baud that is 38.5 / 9600 s = 4010.4 µs,
    // giving 4011. At 38400 baud it would be 1002.6 µs, so the 2000 µs floor applies. Baud 0 also
    // expects the floor.
    for (const Case c : {Case{1200, 32084}, Case{9600, 4011}, Case{19200, 2006}, Case{38400, 2000},
                         Case{115200, 2000}, Case{0, 2000}}) {
        SCOPED_TRACE(c.baud);
        EXPECT_EQ(FrameGap(c.baud).count(), c.microseconds);
    }
}

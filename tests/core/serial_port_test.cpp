#include "link/serial_port.h"

#include "pty_pair.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

using namespace qtm;
using namespace std::chrono_literals;
using qtm::test::PtyPair;

namespace {

class SerialPortTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The test's own view of the tty, opened before the port so that it sees what the port
        // does to the device and what the port leaves behind.
        observer_ = open(pty_.SlavePath().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        ASSERT_GE(observer_, 0);
        port_.SetPreReadPause(0ms);
    }
    void TearDown() override { close(observer_); }

    int OpenService(std::uint32_t replyTimeoutMs = 200)
    {
        return port_.Open(pty_.SlavePath(), ServiceLineSettings(), ServiceTimeouts(replyTimeoutMs), kServiceQueueSize);
    }

    termios Tty() const
    {
        termios t{};
        EXPECT_EQ(tcgetattr(observer_, &t), 0);
        return t;
    }

    speed_t Speed() const
    {
        const termios t = Tty();
        return cfgetospeed(&t);
    }

    void SetTty(speed_t speed, bool canonical)
    {
        termios t = Tty();
        cfsetispeed(&t, speed);
        cfsetospeed(&t, speed);
        if (canonical)
            t.c_lflag |= ICANON | ECHO;
        ASSERT_EQ(tcsetattr(observer_, TCSANOW, &t), 0);
    }

    // Bytes from the master reach the slave's queue asynchronously; wait until they are there.
    bool InputArrived()
    {
        pollfd p{observer_, POLLIN, 0};
        return poll(&p, 1, 2000) == 1;
    }

    PtyPair pty_;
    CCSerial port_;
    int observer_ = -1;
};

const std::vector<std::uint8_t> kFrame = {0x16, 0x03, 0x00, 0x40, 0x00, 0x80, 0xFB, 0x82};

}  // namespace

TEST_F(SerialPortTest, WritesAndReadsExactly)
{
    ASSERT_EQ(OpenService(), 1);
    EXPECT_TRUE(port_.IsOpen());
    EXPECT_EQ(port_.Write(kFrame.data(), kFrame.size()), 0);
    EXPECT_EQ(pty_.Receive(kFrame.size(), 2s), kFrame);

    pty_.Send(kFrame);
    std::uint8_t buffer[8] = {};
    EXPECT_EQ(port_.Read(buffer, 8), 8);
    EXPECT_EQ(std::vector<std::uint8_t>(buffer, buffer + 8), kFrame);
}

TEST_F(SerialPortTest, BinaryBytesPassUntouched)
{
    // Bytes a cooked tty would translate or swallow: CR, LF, XON, XOFF, ^C, DEL.
    const std::vector<std::uint8_t> awkward = {0x0D, 0x0A, 0x11, 0x13, 0x03, 0x7F, 0x00, 0xFF};
    ASSERT_EQ(OpenService(), 1);
    pty_.Send(awkward);
    std::uint8_t buffer[8] = {};
    ASSERT_EQ(port_.Read(buffer, 8), 8);
    EXPECT_EQ(std::vector<std::uint8_t>(buffer, buffer + 8), awkward);
    port_.Write(awkward.data(), awkward.size());
    EXPECT_EQ(pty_.Receive(awkward.size(), 2s), awkward);
}

TEST_F(SerialPortTest, ShortReadReturnsZeroAfterTheTimeoutAndKeepsTheBytes)
{
    ASSERT_EQ(OpenService(100), 1);
    pty_.Send({kFrame.data(), 5});
    std::uint8_t buffer[8] = {};
    EXPECT_EQ(port_.Read(buffer, 8), 0);
    EXPECT_EQ(std::vector<std::uint8_t>(buffer, buffer + 5), std::vector<std::uint8_t>(kFrame.begin(), kFrame.begin() + 5));
}

TEST_F(SerialPortTest, WaitHookRunsThroughASilentWaitThatStillEndsAtItsTimeout)
{
    ASSERT_EQ(OpenService(300), 1);
    port_.SetPreReadPause(100ms);
    int calls = 0;
    port_.SetWaitHook([&] { ++calls; });
    const auto start = std::chrono::steady_clock::now();
    std::uint8_t buffer[8] = {};
    EXPECT_EQ(port_.Read(buffer, 8), 0);
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_GE(took, 390ms);  // poll() counts whole milliseconds
    // Slices of 20 ms over 400 ms: far more than a wait that shared nothing would give.
    EXPECT_GE(calls, 10);
}

TEST_F(SerialPortTest, ReplyArrivingWhileTheHookRunsIsRead)
{
    ASSERT_EQ(OpenService(2000), 1);
    int calls = 0;
    port_.SetWaitHook([&] {
        if (++calls == 3)
            pty_.Send(kFrame);
    });
    std::uint8_t buffer[8] = {};
    ASSERT_EQ(port_.Read(buffer, 8), 8);
    EXPECT_EQ(std::vector<std::uint8_t>(buffer, buffer + 8), kFrame);
    EXPECT_GE(calls, 3);
}

// Root passes over the exclusive mode of a tty; the lock keeps a second program off all the same.
TEST_F(SerialPortTest, ASecondOpenOfTheSameDeviceIsRefusedAsBusy)
{
    ASSERT_EQ(OpenService(), 1);
    CCSerial second;
    EXPECT_EQ(second.Open(pty_.SlavePath(), ServiceLineSettings(), ServiceTimeouts(100), kServiceQueueSize), 0);
    EXPECT_EQ(second.GetError(), static_cast<std::uint32_t>(EBUSY));
    EXPECT_FALSE(second.IsOpen());
    ASSERT_EQ(port_.Close(), 1);
    EXPECT_EQ(second.Open(pty_.SlavePath(), ServiceLineSettings(), ServiceTimeouts(100), kServiceQueueSize), 1);
}

TEST_F(SerialPortTest, ReadOfNothingReturnsZeroAndConsumesNothing)
{
    ASSERT_EQ(OpenService(), 1);
    pty_.Send({kFrame.data(), 1});
    ASSERT_TRUE(InputArrived());
    EXPECT_EQ(port_.Read(nullptr, 0), 0);
    std::uint8_t byte = 0;
    EXPECT_EQ(port_.Read(&byte, 1), 1);
    EXPECT_EQ(byte, 0x16);
}

TEST_F(SerialPortTest, PurgeRxDropsWaitingInput)
{
    ASSERT_EQ(OpenService(100), 1);
    pty_.Send(kFrame);
    ASSERT_TRUE(InputArrived());
    EXPECT_TRUE(port_.PurgeRx());
    EXPECT_TRUE(port_.PurgeTx());
    std::uint8_t buffer[8];
    EXPECT_EQ(port_.Read(buffer, 8), 0);
}

TEST_F(SerialPortTest, ClosedPortDoesNothingAndClosesTwice)
{
    std::uint8_t buffer[8];
    EXPECT_EQ(port_.Close(), 1);
    EXPECT_FALSE(port_.PurgeRx());
    EXPECT_FALSE(port_.PurgeTx());
    EXPECT_EQ(port_.Read(buffer, 8), 0);
    EXPECT_EQ(port_.Write(kFrame.data(), kFrame.size()), 0);

    ASSERT_EQ(OpenService(), 1);
    EXPECT_EQ(port_.Close(), 1);
    EXPECT_FALSE(port_.IsOpen());
    EXPECT_EQ(port_.Close(), 1);
    EXPECT_EQ(pty_.Receive(1, 50ms).size(), 0u);
}

// The module died after its last reply: no exchange saw the device go, only the close does. A
// device that is gone has nothing to restore, so that close is no failure.
TEST_F(SerialPortTest, CloseAfterAnUnseenHangUpSucceeds)
{
    ASSERT_EQ(OpenService(), 1);
    pty_.Send(kFrame);
    std::uint8_t buffer[8];
    ASSERT_EQ(port_.Read(buffer, 8), 8);
    pty_.HangUp();
    EXPECT_FALSE(port_.HungUp());
    EXPECT_EQ(port_.Close(), 1);
    EXPECT_TRUE(port_.HungUp());
    EXPECT_FALSE(port_.IsOpen());
}

TEST_F(SerialPortTest, OpenWhileOpenKeepsTheSettingsInForce)
{
    ASSERT_EQ(OpenService(), 1);
    LineSettings faster = ServiceLineSettings();
    faster.baudRate = 19200;
    EXPECT_EQ(port_.Open(pty_.SlavePath(), faster, ServiceTimeouts(1), kServiceQueueSize), 1);
    EXPECT_EQ(Speed(), B9600);
    SerialTimeouts t;
    ASSERT_EQ(port_.GetTimeouts(t), 1);
    EXPECT_EQ(t.readTotalConstant, 200u);
}

TEST_F(SerialPortTest, OpenSetsARawLineAndCloseRestoresTheDevice)
{
    SetTty(B19200, true);
    ASSERT_EQ(OpenService(), 1);
    termios open = Tty();
    EXPECT_EQ(cfgetospeed(&open), B9600);
    EXPECT_EQ(open.c_lflag & (ICANON | ECHO), 0u);
    EXPECT_EQ(open.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
    EXPECT_EQ(open.c_cflag & (PARENB | CSTOPB), 0u);

    ASSERT_EQ(port_.Close(), 1);
    termios closed = Tty();
    EXPECT_EQ(cfgetospeed(&closed), B19200);
    EXPECT_EQ(closed.c_lflag & (ICANON | ECHO), static_cast<tcflag_t>(ICANON | ECHO));
}

TEST_F(SerialPortTest, ReconfigureBecomesWhatCloseRestores)
{
    SetTty(B19200, false);
    ASSERT_EQ(OpenService(), 1);
    LineSettings faster = ServiceLineSettings();
    faster.baudRate = 38400;
    ASSERT_EQ(port_.Reconfigure(faster, ServiceTimeouts(300), kServiceQueueSize), 1);
    EXPECT_EQ(Speed(), B38400);
    ASSERT_EQ(port_.Close(), 1);
    // The block in force when Reconfigure ran, not the one found at open.
    EXPECT_EQ(Speed(), B9600);
}

TEST_F(SerialPortTest, MonitoringLineWithTwoStopBitsReachesTheTty)
{
    ASSERT_EQ(OpenService(), 1);
    const LineSettings monitoring = MonitoringLineSettings(ServiceLineSettings(), 9, 3, 1, 1);
    ASSERT_EQ(port_.Reconfigure(monitoring, ServiceTimeouts(200), kServiceQueueSize), 1);
    termios t = Tty();
    EXPECT_EQ(cfgetospeed(&t), B19200);
    EXPECT_NE(t.c_cflag & CSTOPB, 0u);
    // Parity and character size do not reach a pseudo-terminal: its driver forces 8N.

    ASSERT_EQ(port_.Reconfigure(ServiceLineSettings(), ServiceTimeouts(200), kServiceQueueSize), 1);
    EXPECT_EQ(Tty().c_cflag & CSTOPB, 0u);
}

TEST_F(SerialPortTest, RatesWithoutATermiosConstantAreAccepted)
{
    ASSERT_EQ(OpenService(), 1);
    for (int index : {6, 8, 10, 13}) {  // 7200, 14400, 28800, 76800
        const LineSettings s = MonitoringLineSettings(ServiceLineSettings(), index, 3, 0, 0);
        EXPECT_EQ(port_.Reconfigure(s, ServiceTimeouts(200), kServiceQueueSize), 1) << s.baudRate;
    }
    // The line still carries bytes afterwards.
    pty_.Send(kFrame);
    std::uint8_t buffer[8];
    EXPECT_EQ(port_.Read(buffer, 8), 8);
}

TEST_F(SerialPortTest, TimeoutsAreTheLastApplied)
{
    SerialTimeouts t;
    EXPECT_EQ(port_.GetTimeouts(t), 0);
    EXPECT_EQ(port_.SetTimeouts(ServiceTimeouts(5)), 0);
    EXPECT_EQ(port_.GetError(), static_cast<std::uint32_t>(EBADF));

    ASSERT_EQ(OpenService(200), 1);
    ASSERT_EQ(port_.GetTimeouts(t), 1);
    EXPECT_EQ(t, ServiceTimeouts(200));
    ASSERT_EQ(port_.SetTimeouts(ServiceTimeouts(50)), 1);
    ASSERT_EQ(port_.GetTimeouts(t), 1);
    EXPECT_EQ(t, ServiceTimeouts(50));
    // The new read total time-out is the one a read obeys.
    pty_.Send({kFrame.data(), 3});
    std::uint8_t buffer[8];
    EXPECT_EQ(port_.Read(buffer, 8), 0);
}

struct OpenFailure {
    const char* device;
    int error;
};

class SerialPortOpenFailure : public ::testing::TestWithParam<OpenFailure> {};

TEST_P(SerialPortOpenFailure, KeepsTheErrorAndStaysClosed)
{
    CCSerial port;
    EXPECT_EQ(port.Open(GetParam().device, ServiceLineSettings(), ServiceTimeouts(100), kServiceQueueSize), 0);
    EXPECT_EQ(port.GetError(), static_cast<std::uint32_t>(GetParam().error));
    EXPECT_FALSE(port.IsOpen());
    EXPECT_EQ(port.Close(), 1);
    // A later success does not clear the error of the failure.
    EXPECT_EQ(port.GetError(), static_cast<std::uint32_t>(GetParam().error));
}

INSTANTIATE_TEST_SUITE_P(Devices, SerialPortOpenFailure,
                         ::testing::Values(OpenFailure{"/dev/no-such-tty", ENOENT},  // unplugged adapter
                                           OpenFailure{"/dev/null", ENOTTY}));       // not a serial device

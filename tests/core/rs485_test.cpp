// Who switches an RS-485 driver: what the port asks of the driver and of the RTS line in each
// mode (through a recorder in place of the system's calls), and how a pseudo-terminal, which
// refuses both, still carries every exchange while the refusal is said once.
#include "link/serial_port.h"
#include "link/service_link.h"

#include "pty_pair.h"
#include "recording_store.h"
#include "virtual_module_link.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <termios.h>
#include <vector>

using namespace qtm;
using namespace qtm::test;
using namespace std::chrono_literals;

namespace {

const std::vector<std::uint8_t> kFrame = {0x16, 0x03, 0x00, 0x40, 0x00, 0x80, 0xFB, 0x82};
constexpr ModbusReadRequest kRegisters{1, 3, 0, 4};

std::string KernelText(const serial_rs485& c)
{
    if ((c.flags & SER_RS485_ENABLED) == 0)
        return "kernel off";
    return std::string("kernel on") + ((c.flags & SER_RS485_RTS_ON_SEND) != 0 ? ", rts on send" : "") +
           ((c.flags & SER_RS485_RTS_AFTER_SEND) != 0 ? ", rts after send" : "") + ", " +
           std::to_string(c.delay_rts_before_send) + "/" + std::to_string(c.delay_rts_after_send) + " ms";
}

// A UART with modem lines and an RS-485 mode, as far as the port can tell: it takes every call
// and notes each, with the bytes the far end of the line had received by then.
class RecordingLines : public IDirectionLines {
public:
    explicit RecordingLines(const PtyPair& line) : line_(line) {}

    // The driver's RS-485 mode as the system set it.
    void SetDriverRs485(bool on) { driver_.flags = on ? SER_RS485_ENABLED | SER_RS485_RTS_AFTER_SEND : 0; }

    bool GetKernelRs485(int, serial_rs485& config) override
    {
        config = driver_;
        return Note("get");
    }
    bool SetKernelRs485(int, const serial_rs485& config) override
    {
        driver_ = config;
        return Note("set " + KernelText(config));
    }
    bool SetRts(int, bool raised) override { return Note(raised ? "rts up" : "rts down"); }
    bool Drain(int fd) override
    {
        tcdrain(fd);
        return Note("drain");
    }

    std::vector<std::string> calls;

private:
    bool Note(const std::string& call)
    {
        // Whatever of the frame has been written is on its way: it arrives within the wait.
        const auto got = line_.Receive(kFrame.size() - received_, 200ms);
        received_ += got.size();
        calls.push_back(call + " @" + std::to_string(received_));
        return true;
    }

    const PtyPair& line_;
    std::size_t received_ = 0;
    serial_rs485 driver_{};
};

struct ModeCase {
    const char* name;
    Rs485Mode mode;
    bool driverOn;                    // the driver's RS-485 mode as the system left it
    std::vector<std::string> atOpen;  // the calls of the open
    Rs485Mode inForce;
    std::vector<std::string> atClose;  // the calls of the close
};

std::ostream& operator<<(std::ostream& os, const ModeCase& c)
{
    return os << c.name;
}

const ModeCase kModeCases[] = {
    {"AutoLeavesADriverWithoutRs485", Rs485Mode::Auto, false, {"get @0"}, Rs485Mode::Off, {}},
    {"AutoKeepsTheDriversRs485", Rs485Mode::Auto, true, {"get @0"}, Rs485Mode::Kernel, {}},
    {"KernelSwitchesTheDriverOnAndBack",
     Rs485Mode::Kernel,
     false,
     {"get @0", "set kernel on, rts on send, 1/0 ms @0"},
     Rs485Mode::Kernel,
     {"set kernel off @0"}},
    {"RtsRestsTheDriversRs485AndListens",
     Rs485Mode::Rts,
     true,
     {"get @0", "set kernel off @0", "rts down @0"},
     Rs485Mode::Rts,
     {"set kernel on, rts after send, 0/0 ms @0"}},
    {"RtsListensAtOpen", Rs485Mode::Rts, false, {"get @0", "rts down @0"}, Rs485Mode::Rts, {}},
    {"OffAsksNothing", Rs485Mode::Off, true, {}, Rs485Mode::Off, {}},
};

class Rs485PortModes : public ::testing::TestWithParam<ModeCase> {
protected:
    void SetUp() override { port_.SetDirectionLines(lines_); }

    int Open()
    {
        return port_.Open(line_.SlavePath(), ServiceLineSettings(), ServiceTimeouts(200), kServiceQueueSize);
    }

    // Opens the port in `mode`, with the driver's RS-485 mode on or off as the system left it.
    bool OpenWith(Rs485Mode mode, bool driverRs485On)
    {
        lines_.SetDriverRs485(driverRs485On);
        port_.SetRs485Mode(mode);
        return Open() == 1;
    }

    PtyPair line_;
    RecordingLines lines_{line_};  // outlives the port, which switches its driver through it
    CCSerial port_;
};

TEST_P(Rs485PortModes, SetUpAtOpenAndPutBackAtClose)
{
    const ModeCase& c = GetParam();
    ASSERT_TRUE(OpenWith(c.mode, c.driverOn));
    EXPECT_EQ(lines_.calls, c.atOpen);
    EXPECT_EQ(port_.Rs485InForce(), c.inForce);
    EXPECT_EQ(port_.TakeRs485Refusal(), 0);

    lines_.calls.clear();
    EXPECT_EQ(port_.Close(), 1);
    EXPECT_EQ(lines_.calls, c.atClose);
}

INSTANTIATE_TEST_SUITE_P(Modes, Rs485PortModes, ::testing::ValuesIn(kModeCases),
                         [](const auto& info) { return std::string(info.param.name); });

// RTS goes up before the first byte and down only once the last one has left the port.
TEST_F(Rs485PortModes, RtsFramesEachWrite)
{
    ASSERT_TRUE(OpenWith(Rs485Mode::Rts, false));
    lines_.calls.clear();

    port_.Write(kFrame.data(), kFrame.size());
    EXPECT_EQ(lines_.calls, (std::vector<std::string>{"rts up @0", "drain @8", "rts down @8"}));
}

// Without RTS switching a write leaves the modem lines alone.
TEST_F(Rs485PortModes, OtherModesWriteWithoutTouchingRts)
{
    for (const Rs485Mode mode : {Rs485Mode::Auto, Rs485Mode::Kernel, Rs485Mode::Off}) {
        ASSERT_TRUE(OpenWith(mode, true)) << Rs485ModeName(mode);
        lines_.calls.clear();
        port_.Write(kFrame.data(), kFrame.size());
        EXPECT_TRUE(lines_.calls.empty()) << Rs485ModeName(mode);
        EXPECT_EQ(line_.Receive(kFrame.size(), 2s), kFrame) << Rs485ModeName(mode);
        port_.Close();
    }
}

// A mode chosen while the port is open takes over from the one before, which is undone first.
TEST_F(Rs485PortModes, AModeChangedOnAnOpenPortTakesEffectAtOnce)
{
    ASSERT_TRUE(OpenWith(Rs485Mode::Kernel, false));
    lines_.calls.clear();

    port_.SetRs485Mode(Rs485Mode::Rts);
    EXPECT_EQ(lines_.calls, (std::vector<std::string>{"set kernel off @0", "get @0", "rts down @0"}));
    EXPECT_EQ(port_.Rs485InForce(), Rs485Mode::Rts);
}

struct RefusalCase {
    Rs485Mode mode;
    const char* says;  // the start of the message, after the device; empty for none
};

std::ostream& operator<<(std::ostream& os, const RefusalCase& c)
{
    return os << Rs485ModeName(c.mode);
}

const RefusalCase kRefusalCases[] = {
    {Rs485Mode::Kernel, " does not support RS485 direction control by its driver (kernel RS485).\n"},
    {Rs485Mode::Rts, " has no RTS line the program can switch.\n"},
    {Rs485Mode::Auto, ""},
    {Rs485Mode::Off, ""},
};

// A pseudo-terminal has neither an RS-485 mode nor modem lines.
class Rs485OnAPseudoTerminal : public ::testing::TestWithParam<RefusalCase> {
protected:
    // A service read and a Modbus read of the virtual module, both through.
    void ExchangesGoThrough()
    {
        EXPECT_EQ(v_.link.Transact(store_, {fn::kRead, 0x0040, 128, {}}), result::kSuccess);
        const auto request = BuildModbusRequest(kRegisters);
        auto exchange = v_.link.BeginExchange(ReplyKind::Modbus);
        exchange.SendFrame(request.data(), request.size());
        EXPECT_EQ(exchange.ReceiveModbusReply(store_, ModbusReplyLength(kRegisters)), result::kSuccess);
    }

    std::vector<std::string> Said() const
    {
        std::vector<std::string> texts;
        for (const Message& m : v_.prompts.Messages()) {
            EXPECT_EQ(m.caption, "WARRING !");
            EXPECT_EQ(m.icon, MessageIcon::Warning);
            texts.push_back(m.text);
        }
        return texts;
    }

    void ExpectSaidOnce(const std::vector<std::string>& said) const
    {
        const RefusalCase& c = GetParam();
        if (c.says[0] == '\0') {
            EXPECT_TRUE(said.empty());
            return;
        }
        ASSERT_EQ(said.size(), 1u);
        EXPECT_EQ(said[0].rfind(v_.module.DevicePath() + c.says, 0), 0u) << said[0];
    }

    VirtualModuleLink v_{64};
    RecordingStore store_;
};

TEST_P(Rs485OnAPseudoTerminal, TheRefusalIsSaidOnceAndEveryExchangeGoesThrough)
{
    v_.link.SetRs485Mode(GetParam().mode);  // on the open port
    for (int i = 0; i < 2; ++i)
        ExchangesGoThrough();
    ExpectSaidOnce(Said());
    EXPECT_EQ(v_.link.Rs485InForce(), Rs485Mode::Off);

    // Opened again, the port is set up again: once more, once.
    v_.prompts.Clear();
    ASSERT_EQ(v_.link.ClosePort(), 1);
    ASSERT_EQ(v_.link.OpenPort(), 1);
    ExchangesGoThrough();
    ExpectSaidOnce(Said());
}

// With message boxes of communication errors hidden, the refusal is a status text and a beep.
TEST_P(Rs485OnAPseudoTerminal, WithMessageBoxesHiddenTheRefusalIsTheStatusText)
{
    v_.link.SetMessageBoxSwitch(true);
    v_.link.SetRs485Mode(GetParam().mode);
    EXPECT_TRUE(v_.prompts.Messages().empty());
    ExpectSaidOnce(v_.link.StatusText().empty() ? std::vector<std::string>{}
                                                : std::vector<std::string>{v_.link.StatusText()});
    EXPECT_EQ(v_.prompts.Sounds().size(), GetParam().says[0] == '\0' ? 0u : 1u);
    ExchangesGoThrough();
}

INSTANTIATE_TEST_SUITE_P(Modes, Rs485OnAPseudoTerminal, ::testing::ValuesIn(kRefusalCases),
                         [](const auto& info) { return std::string(Rs485ModeName(info.param.mode)); });

TEST(Rs485Modes, ReadAndNamedForTheSettingsAndTheCommandLine)
{
    for (const Rs485Mode mode : {Rs485Mode::Auto, Rs485Mode::Kernel, Rs485Mode::Rts, Rs485Mode::Off})
        EXPECT_EQ(ParseRs485Mode(Rs485ModeName(mode)), mode);
    EXPECT_EQ(ParseRs485Mode("KERNEL"), Rs485Mode::Kernel);
    EXPECT_EQ(ParseRs485Mode("Rts"), Rs485Mode::Rts);
    EXPECT_EQ(ParseRs485Mode("on"), std::nullopt);
    EXPECT_EQ(ParseRs485Mode("rts "), std::nullopt);
    EXPECT_EQ(ParseRs485Mode(""), std::nullopt);
}

}  // namespace

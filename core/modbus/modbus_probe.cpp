#include "modbus/modbus_probe.h"

#include "link/byte_order.h"
#include "link/checksums.h"

#include <algorithm>

namespace qtm {

namespace {

using namespace std::chrono_literals;

constexpr std::uint8_t kReadFunction = 3;
// The enabled flags of the channels: channel 63 is the last of every module, channel 99 only
// of one with 100 channels.
constexpr std::uint16_t kEnabledFlags = 1600;
constexpr std::uint16_t kLastOf64 = kEnabledFlags + 63;
constexpr std::uint16_t kLastOf100 = kEnabledFlags + 99;
constexpr std::uint8_t kIllegalDataAddress = 2;
constexpr std::uint8_t kExceptionBit = 0x80;
constexpr std::size_t kExceptionLength = 5;  // slave, function | 0x80, code, CRC
constexpr std::size_t kRequestLength = kModbusRequestSize;

bool CrcHolds(std::span<const std::uint8_t> frame)
{
    CVCrc16 crc;
    return crc.Compute(frame.data(), static_cast<std::int32_t>(frame.size())) == 0;
}

// The flag a one-register reply carries, when it is one (0 or 1).
std::optional<std::uint16_t> Flag(std::span<const std::uint8_t> reply)
{
    const std::uint16_t value = ReadBe16(reply.data() + 3);
    if (value > 1)
        return std::nullopt;
    return value;
}

// The identity read came back as the module answers it: one register holding 0 or 1.
bool LooksLikeModule(std::uint8_t address, std::span<const std::uint8_t> identity)
{
    return ShapeOfReply(ProbeIdentityRead(address), identity) == ReplyShape::Registers && Flag(identity);
}

ProbeResult Result(ProbeOutcome outcome, std::span<const std::uint8_t> bytes, int channels = 0)
{
    return ProbeResult{outcome, channels, std::vector<std::uint8_t>(bytes.begin(), bytes.end())};
}

// Writes `request` and reads what comes back within `budget`: the whole reply, an exception
// frame, or what has arrived when the budget runs out. A copy of the request in front of the
// answer, which some adapters hand back, is dropped: no answer begins like the request.
std::vector<std::uint8_t> Exchange(CCSerial& port, const ModbusReadRequest& request, std::chrono::milliseconds budget)
{
    const auto frame = BuildModbusRequest(request);
    const auto deadline = std::chrono::steady_clock::now() + budget;
    port.Write(frame.data(), frame.size());
    std::vector<std::uint8_t> reply;
    const auto readUpTo = [&](std::size_t n) {
        const auto left =
            std::max(0ms, std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()));
        const std::size_t had = reply.size();
        reply.resize(n);
        reply.resize(had + port.ReadUntilQuiet(reply.data() + had, n - had, left, left));
        return reply.size() == n;
    };
    const auto echoSoFar = [&] { return std::equal(reply.begin(), reply.end(), frame.begin()); };
    if (readUpTo(kExceptionLength) && echoSoFar() && readUpTo(frame.size()) && echoSoFar()) {
        reply.clear();
        readUpTo(kExceptionLength);
    }
    // An exception frame is the shortest answer; only a longer one is read on.
    if (reply.size() == kExceptionLength && (reply[1] & kExceptionBit) == 0)
        readUpTo(ModbusReplyLength(request));
    return reply;
}

}  // namespace

ModbusReadRequest ProbeIdentityRead(std::uint8_t address)
{
    return ModbusReadRequest{address, kReadFunction, kLastOf64, 1};
}

ModbusReadRequest ProbeChannelCountRead(std::uint8_t address)
{
    return ModbusReadRequest{address, kReadFunction, kLastOf100, 1};
}

std::chrono::microseconds CharacterTime(const LineSettings& line)
{
    const std::uint64_t bits = 1u + line.dataBits + (line.parity == Parity::None ? 0u : 1u) +
                               (line.stopBits == StopBits::Two ? 2u : 1u);
    const std::uint64_t baud = std::max<std::uint32_t>(line.baudRate, 1);
    return std::chrono::microseconds((bits * 1000000u + baud - 1) / baud);
}

std::chrono::milliseconds ProbeBudget(const LineSettings& line, std::chrono::milliseconds moduleLatency)
{
    const auto character = CharacterTime(line);
    const auto request = character * static_cast<long>(kRequestLength);
    const auto reply = character * static_cast<long>(ModbusReplyLength(ProbeIdentityRead(1)));
    // The silence that ends the request, and the module's turn-around before it answers.
    const auto gaps = 2 * FrameGap(line.baudRate);
    return std::chrono::ceil<std::chrono::milliseconds>(request + reply + gaps) + moduleLatency;
}

ReplyShape ShapeOfReply(const ModbusReadRequest& request, std::span<const std::uint8_t> reply)
{
    if (reply.empty())
        return ReplyShape::Silent;
    if (reply.size() < kExceptionLength || !CrcHolds(reply))
        return ReplyShape::Garbled;
    // A whole frame from another slave does not answer this request: two talked at once, or
    // something on the line is not what it seems.
    if (reply[0] != request.slave)
        return ReplyShape::Garbled;
    if (reply[1] == (request.function | kExceptionBit) && reply.size() == kExceptionLength)
        return ReplyShape::Exception;
    if (reply[1] == request.function && reply[2] == 2 * request.count && reply.size() == ModbusReplyLength(request))
        return ReplyShape::Registers;
    return ReplyShape::OtherFrame;
}

ProbeResult ClassifyProbe(std::uint8_t address, std::span<const std::uint8_t> identity,
                          std::span<const std::uint8_t> channelCount)
{
    switch (ShapeOfReply(ProbeIdentityRead(address), identity)) {
    case ReplyShape::Silent:
        return {};
    case ReplyShape::Garbled:
        return Result(ProbeOutcome::Garbled, identity);
    case ReplyShape::Registers:
        if (LooksLikeModule(address, identity))
            break;
        return Result(ProbeOutcome::OtherDevice, identity);
    case ReplyShape::Exception:
    case ReplyShape::OtherFrame:
        return Result(ProbeOutcome::OtherDevice, identity);
    }
    // It looks like the module; its answer about channel 99 must look like it too.
    switch (ShapeOfReply(ProbeChannelCountRead(address), channelCount)) {
    case ReplyShape::Registers:
        if (Flag(channelCount))
            return Result(ProbeOutcome::Qtm502k, identity, 100);
        break;
    case ReplyShape::Exception:
        if (channelCount[2] == kIllegalDataAddress)
            return Result(ProbeOutcome::Qtm502k, identity, 64);
        break;
    case ReplyShape::Garbled:
        return Result(ProbeOutcome::Garbled, channelCount);
    case ReplyShape::Silent:
    case ReplyShape::OtherFrame:
        break;
    }
    return Result(ProbeOutcome::OtherDevice, channelCount.empty() ? identity : channelCount);
}

ProbeResult ProbeAddress(CCSerial& port, std::uint8_t address, const LineSettings& line,
                         std::chrono::milliseconds moduleLatency)
{
    const auto budget = ProbeBudget(line, moduleLatency);
    const auto gap = std::chrono::ceil<std::chrono::milliseconds>(FrameGap(line.baudRate));
    // A late reply to the previous probe must not pass for this one's answer.
    port.DrainUntilQuiet(gap, budget);
    const std::vector<std::uint8_t> identity = Exchange(port, ProbeIdentityRead(address), budget);
    if (!LooksLikeModule(address, identity))
        return ClassifyProbe(address, identity, {});
    port.DrainUntilQuiet(gap, budget);
    const std::vector<std::uint8_t> channelCount = Exchange(port, ProbeChannelCountRead(address), budget);
    return ClassifyProbe(address, identity, channelCount);
}

}  // namespace qtm

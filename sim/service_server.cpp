/*
 * Answers one service request frame from the module's memory. ServeService checks the frame's
 * length and CRC, then sends function 5 to Command (bus commands and firmware pages), functions 3
 * and 2 to reads and function 16 to writes. For reads and writes it builds a table of blocks over
 * the memory on each call, sized by the current channel count, and Find picks the block the
 * address and quantity name. Echo, ReadReply and Refuse build the reply, and each answer carries a
 * RequestKind that the caller uses to draw a fault.
 */
#include "service_server.h"

#include "frames.h"

#include "link/checksums.h"

#include <algorithm>

namespace qtm::sim {

namespace {

// Commands of function 5, by their address.
constexpr std::uint16_t kResetBus = 200;
constexpr std::uint16_t kConversion = 201;
constexpr std::uint16_t kSearch = 202;
constexpr std::uint16_t kBeginUpload = 253;
constexpr std::uint16_t kEndUpload = 254;
constexpr std::uint16_t kPageQuantity = 0x0100;

// A block of memory that a request names, or why it names none.
struct Target {
    RequestKind kind = RequestKind::Invalid;
    std::uint8_t* bytes = nullptr;
    std::uint8_t refusal = 0;  // error code when bytes is null
};

// `count` blocks of `length` bytes from `start` on (more than one for channels and statuses).
struct BlockEntry {
    std::uint16_t start;
    std::uint16_t length;
    int count;
    RequestKind kind;
    std::uint8_t* bytes;
};

// Finds the block that starts at `address` with exactly `quantity` bytes.
Target Find(std::span<const BlockEntry> blocks, std::uint16_t address, std::uint16_t quantity)
{
    for (const BlockEntry& b : blocks) {
        // The end is computed in 32 bits so that start plus count times length cannot wrap at 16
        // bits. The first block holding the address decides the result.
        const std::uint32_t end = b.start + static_cast<std::uint32_t>(b.count) * b.length;
        if (address < b.start || address >= end)
            continue;
        const std::uint32_t offset = address - b.start;
        // An address inside a block but not on a block boundary is refused as a wrong quantity,
        // not a wrong address. For example, with blocks of length L, address start+2L with
        // quantity L gives bytes+2L, while start+L+1 is refused.
        if (offset % b.length != 0 || quantity != b.length)
            return {RequestKind::Invalid, nullptr, error::kInvalidQuantity};
        return {b.kind, b.bytes + offset, 0};
    }
    return {RequestKind::Invalid, nullptr, error::kInvalidAddress};
}

Block Echo(std::span<const std::uint8_t> frame)
{
    // The reply is the request's six header bytes with a fresh CRC. ServeService has already made
    // sure the frame has at least 8 bytes.
    return WithServiceCrc(Block(frame.begin(), frame.begin() + 6));
}

Block ReadReply(std::span<const std::uint8_t> frame, const std::uint8_t* data, std::size_t length)
{
    Block reply(frame.begin(), frame.begin() + 6);
    reply.insert(reply.end(), data, data + length);
    return WithServiceCrc(std::move(reply));
}

ServiceAnswer Refuse(std::span<const std::uint8_t> frame, std::uint8_t code)
{
    return {ServiceErrorReply(frame, code), RequestKind::Invalid};
}

ServiceAnswer Command(ModuleState& module, std::span<const std::uint8_t> frame, std::uint16_t address,
                      std::uint16_t quantity)
{
    // A quantity of 0x0100 selects a firmware page. The frame must then be 8 + 256 = 264 bytes: 6
    // header bytes, 256 page bytes and 2 CRC bytes.
    if (quantity == kPageQuantity) {
        // A firmware page: the page number travels in the address field.
        if (frame.size() != 8 + kPageQuantity)
            return Refuse(frame, error::kInvalidQuantity);
        if (!module.StorePage(address, frame.data() + 6))
            return Refuse(frame, error::kPageVerify);
        return {Echo(frame), RequestKind::FirmwarePage};
    }
    // Every other command needs a quantity of 1. The quantity is checked before the address, so a
    // wrong quantity on an unknown command is reported as a quantity error.
    if (quantity != 1)
        return Refuse(frame, error::kInvalidQuantity);
    // Reset, begin and end of upload share the kind Command. Conversion and search have their own
    // kinds, so faults can be set for them apart.
    RequestKind kind = RequestKind::Command;
    switch (address) {
    case kResetBus: module.ResetBus(); break;
    case kConversion: module.Convert(); kind = RequestKind::Conversion; break;
    case kSearch: module.Search(); kind = RequestKind::Search; break;
    case kBeginUpload: module.BeginUpload(); break;
    case kEndUpload: module.EndUpload(); break;
    default: return Refuse(frame, error::kInvalidAddress);
    }
    return {Echo(frame), kind};
}

}  // namespace

ServiceAnswer ServeService(ModuleState& module, std::span<const std::uint8_t> frame)
{
    // A frame shorter than 8 bytes gets an empty reply and is not counted as a frame error.
    if (frame.size() < 8)
        return {{}, RequestKind::Invalid};
    // The CRC is computed over the whole frame, its CRC bytes included, and must come out 0.
    if (ServiceCrc16(frame.data(), static_cast<std::uint16_t>(frame.size())) != 0) {
        module.CountFrameError();
        return Refuse(frame, error::kCrc);
    }
    ModuleMemory& m = module.memory;
    const std::uint8_t function = frame[1];
    const std::uint16_t address = Be16(frame.data() + 2);
    const std::uint16_t quantity = Be16(frame.data() + 4);
    // The channel and status tables cover only this many blocks.
    const int channels = m.ChannelCount();

    if (function == 5)
        return Command(module, frame, address, quantity);

    if (function == 3 || function == 2) {
        // The counters are split 2, 2 and 4, so each counter has to be read on its own with its
        // exact length.
        const BlockEntry reads3[] = {
            {addr::kConfig, addr::kConfigLength, 1, RequestKind::ConfigRead, m.config.data()},
            {addr::kCounters, 2, 1, RequestKind::Counters, m.counters.data()},
            {addr::kCounters + 2, 2, 1, RequestKind::Counters, m.counters.data() + 2},
            {addr::kCounters + 4, 4, 1, RequestKind::Counters, m.counters.data() + 4},
            {addr::kChannels, addr::kChannelLength, channels, RequestKind::ChannelRead, m.channels.data()},
        };
        const BlockEntry reads2[] = {
            {addr::kBusStatus, addr::kBusStatusLength, 1, RequestKind::BusStatus, m.busStatus.data()},
            {addr::kStatus, addr::kStatusLength, channels, RequestKind::ChannelStatus, m.status.data()},
        };
        // Function 3 reads configuration, counters and channels. Function 2 reads bus status and
        // per-channel status.
        const Target t = function == 3 ? Find(reads3, address, quantity) : Find(reads2, address, quantity);
        if (t.bytes == nullptr)
            return Refuse(frame, t.refusal);
        // Find only succeeds when quantity equals the block length, so the copy stays inside the
        // block.
        return {ReadReply(frame, t.bytes, quantity), t.kind};
    }

    if (function == 16) {
        // A configuration write lands 16 bytes into the configuration. The last counter entry has
        // length 1 and count 4, so each of its four bytes is written alone with a quantity of 1.
        const BlockEntry writes[] = {
            {addr::kConfigWrite, addr::kConfigWriteLength, 1, RequestKind::ConfigWrite, m.config.data() + 16},
            {addr::kCounters, 2, 1, RequestKind::CounterReset, m.counters.data()},
            {addr::kCounters + 2, 2, 1, RequestKind::CounterReset, m.counters.data() + 2},
            {addr::kCounters + 4, 1, 4, RequestKind::CounterReset, m.counters.data() + 4},  // one restart counter
            {addr::kChannels, addr::kChannelLength, channels, RequestKind::ChannelWrite, m.channels.data()},
        };
        const Target t = Find(writes, address, quantity);
        if (t.bytes == nullptr)
            return Refuse(frame, t.refusal);
        // The length is checked after Find, so a wrong address or quantity is reported before a
        // wrong frame length.
        if (frame.size() != 8u + quantity)
            return Refuse(frame, error::kInvalidQuantity);
        std::copy_n(frame.begin() + 6, quantity, t.bytes);
        return {Echo(frame), t.kind};
    }

    // Every function other than 2, 3, 5 and 16 is refused here.
    return Refuse(frame, error::kInvalidFunction);
}

}  // namespace qtm::sim

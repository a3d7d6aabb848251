/*
 * Builds service-protocol request frames, predicts how long their replies are, validates a
 * received reply against the request bytes that were sent, and dispatches read data to a reply
 * store by function and start address. A caller builds a frame, sends it, and waits for
 * ServiceReplyLength bytes. It then calls CheckServiceReply and, only on kSuccess,
 * StoreServiceReply. These functions share no state.
 */
#include "link/service_frame.h"

#include "link/block_addresses.h"
#include "link/byte_order.h"
#include "link/checksums.h"

#include <algorithm>

namespace qtm {

std::size_t BuildServiceRequest(const ServiceRequest& request, std::span<std::uint8_t> out)
{
    // The frame is the 6-byte header, the data, and a 2-byte CRC. A 4-byte write gives 12 bytes,
    // and a read with no data gives 8.
    const std::size_t length = kServiceFrameOverhead + request.data.size();
    if (length > out.size())
        return 0;
    // A write whose data length differs from its quantity is refused, so a header never announces
    // a count it does not carry.
    if (request.function == fn::kWrite && request.data.size() != request.quantity)
        return 0;
    std::uint8_t* p = out.data();
    p[0] = kServiceStartByte;
    p[1] = request.function;
    WriteBe16(p + 2, request.address);
    WriteBe16(p + 4, request.quantity);
    std::copy(request.data.begin(), request.data.end(), p + kServiceHeaderSize);
    const std::size_t covered = kServiceHeaderSize + request.data.size();
    // The CRC covers the header and data (10 bytes for a 4-byte write) and is stored big-endian
    // right after them.
    WriteBe16(p + covered, ServiceCrc16(p, static_cast<std::uint16_t>(covered)));
    return length;
}

std::size_t ServiceReplyLength(const ServiceRequest& request)
{
    const bool read = request.function == fn::kRead || request.function == fn::kReadStatus;
    // A read of 32 bytes waits for 40 bytes. A command or write waits for its 8-byte echo.
    return kServiceFrameOverhead + (read ? request.quantity : 0);
}

TransactionResult CheckServiceReply(std::span<const std::uint8_t> request, std::span<const std::uint8_t> reply)
{
    const std::size_t n = reply.size();
    if (n == 0)
        return result::kNoConnection;
    if (reply[0] != kServiceStartByte)
        return result::kIncompleteFrame;
    // The CRC is taken over the whole reply, its own CRC included, and must come out 0. The length
    // limit keeps n within the CRC's 16-bit length argument.
    if (n > 0xFFFF || ServiceCrc16(reply.data(), static_cast<std::uint16_t>(n)) != 0)
        return result::kReplyCrcError;
    // Shorter than a header and its CRC: nothing more in it can be trusted or even read.
    if (n < kServiceFrameOverhead || request.size() < kServiceHeaderSize)
        return result::kReplyInvalidQuantity;

    const std::uint8_t function = reply[1];
    switch (function) {
    case fn::kErrorReply:
    case fn::kErrorReplyAlt:
        // The first byte after the header carries the module's error code. The n >= 8 check above
        // guarantees that byte exists.
        return ModuleResult(reply[6]);
    case fn::kReadStatus:
    case fn::kRead:
    case fn::kCommand:
    case fn::kWrite:
        break;
    default:
        return result::kReplyInvalidFunction;
    }

    // Verify the echo of the request's header.
    if (function != request[1])
        return result::kReplyInvalidFunction;
    // Address and quantity bytes are compared raw, byte by byte, against the request's header.
    if (reply[2] != request[2] || reply[3] != request[3])
        return result::kReplyInvalidAddress;
    if (reply[4] != request[4] || reply[5] != request[5])
        return result::kReplyInvalidQuantity;
    const std::uint16_t quantity = ReadBe16(reply.data() + 4);
    // A read's data must lie wholly inside the frame, in front of its CRC.
    if ((function == fn::kRead || function == fn::kReadStatus) && n < quantity + kServiceFrameOverhead)
        return result::kReplyInvalidQuantity;
    // The end-of-reload command gets its own success code. Every other command, write, or read
    // gives kSuccess.
    if (function == fn::kCommand && ReadBe16(reply.data() + 2) == command::kEndReload)
        return result::kReloadSuccessful;
    return result::kSuccess;
}

void StoreServiceReply(IReplyStore& store, std::span<const std::uint8_t> reply)
{
    if (reply.size() < kServiceFrameOverhead)
        return;
    const std::uint8_t function = reply[1];
    const std::uint16_t start = ReadBe16(reply.data() + 2);
    const std::uint16_t quantity = ReadBe16(reply.data() + 4);
    // Write and command echoes with a nonzero quantity are shorter than this and store nothing.
    if (reply.size() < quantity + kServiceFrameOverhead)
        return;
    const auto data = reply.subspan(kServiceHeaderSize, quantity);
    const BlockAddressTable& a = kBlockAddresses;

    if (function == fn::kRead) {
        // The fixed block addresses are tried first. Any other start at or above the channel base
        // goes to the channel store, together with its start address.
        if (start == a.configRead)
            store.StoreConfigBlock(data);
        else if (start == a.rs485Counters)
            store.StoreRs485Counters(data);
        else if (start == a.oneWireCounters)
            store.StoreOneWireCounters(data);
        else if (start == a.restartCounters)
            store.StoreRestartCounters(data);
        else if (start >= a.channelConfigBase)
            store.StoreChannelBlock(data, start);
    } else if (function == fn::kReadStatus) {
        if (start == a.busStatus)
            store.StoreBusStatus(data, start);
        else if (start >= a.channelStatusBase)
            store.StoreChannelStatus(data, start);
    }
}

}  // namespace qtm

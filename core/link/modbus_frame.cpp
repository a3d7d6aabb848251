/*
 * Builds the eight-byte Modbus RTU read request, predicts its reply's length, checks a reply
 * against the request bytes, and passes the register bytes of a good register read to an
 * IReplyStore. The request bytes are the shared reference: CheckModbusReply takes the function and
 * register count from them, and StoreModbusReply takes the first register. A caller checks first
 * and stores after.
 */
#include "link/modbus_frame.h"

#include "link/block_addresses.h"
#include "link/byte_order.h"
#include "link/checksums.h"

namespace qtm {

namespace {

constexpr std::size_t kReplyOverhead = 5;  // slave, function, byte count, CRC
constexpr std::uint16_t kEndOfMap = 1800;

}  // namespace

std::array<std::uint8_t, kModbusRequestSize> BuildModbusRequest(const ModbusReadRequest& request)
{
    std::array<std::uint8_t, kModbusRequestSize> frame{};
    frame[0] = request.slave;
    frame[1] = request.function;
    WriteBe16(frame.data() + 2, request.start);
    WriteBe16(frame.data() + 4, request.count);
    // The swapped CRC stored high byte first puts it on the wire low byte first.
    CVCrc16 crc;
    WriteBe16(frame.data() + 6, crc.Compute(frame.data(), 6));
    return frame;
}

std::size_t ModbusReplyLength(const ModbusReadRequest& request)
{
    // Ten registers give 2 * 10 + 5 = 25 bytes.
    return 2u * request.count + kReplyOverhead;
}

TransactionResult CheckModbusReply(std::span<const std::uint8_t> request, std::span<const std::uint8_t> reply)
{
    const std::size_t n = reply.size();
    if (n == 0)
        return result::kNoConnection;
    if (request.size() < kModbusRequestSize || reply[0] != request[0])
        return result::kIncompleteFrame;
    CVCrc16 crc;
    // The check runs over every byte, the CRC included, and accepts only 0. It comes before the
    // length checks, so a short reply with a bad CRC is reported as a CRC error.
    if (crc.Compute(reply.data(), static_cast<std::int32_t>(n)) != 0)
        return result::kReplyCrcError;
    if (n < kReplyOverhead)
        return result::kReplyInvalidQuantity;

    const std::uint8_t function = reply[1];
    switch (function) {
    // These two function codes carry their result in reply[6]; a reply too short to hold it counts
    // as a wrong quantity.
    case 0x80:
    case 0x81:
        return n > 6 ? ModuleResult(reply[6]) : result::kReplyInvalidQuantity;
    case 2:
    case 5:
    case 16:
        return function == request[1] ? result::kSuccess : result::kReplyInvalidFunction;
    case 3:
    case 4:
        break;
    default:
        return result::kReplyInvalidFunction;
    }

    if (function != request[1])
        return result::kReplyInvalidFunction;
    // The byte count must be twice the register count of the request: a request for 10 registers
    // wants 20, and at least 25 bytes in all.
    const std::size_t registerBytes = 2u * ReadBe16(request.data() + 4);
    if (reply[2] != registerBytes)
        return result::kReplyInvalidQuantity;
    // The registers must lie wholly inside the frame, in front of its CRC.
    if (n < registerBytes + kReplyOverhead)
        return result::kReplyInvalidQuantity;
    return result::kSuccess;
}

std::optional<ModbusBlock> ModbusBlockOf(std::uint16_t firstRegister)
{
    if (firstRegister >= kEndOfMap)
        return std::nullopt;
    const auto& starts = kBlockAddresses.modbusBlocks;
    std::size_t block = 0;
    // Picks the last block whose start is not above the register, and a register below the second
    // start lands in block 0. The cast takes the index as the enum, so the starts must be in the
    // enum's order.
    while (block + 1 < starts.size() && firstRegister >= starts[block + 1])
        ++block;
    return static_cast<ModbusBlock>(block);
}

void StoreModbusReply(IReplyStore& store, std::span<const std::uint8_t> request, std::span<const std::uint8_t> reply)
{
    if (request.size() < kModbusRequestSize || reply.size() < kReplyOverhead)
        return;
    // Only a register read carries registers; the other accepted replies store nothing.
    if (reply[1] != 3 && reply[1] != 4)
        return;
    const std::size_t byteCount = reply[2];
    if (reply.size() < byteCount + kReplyOverhead)
        return;
    const std::uint16_t start = ReadBe16(request.data() + 2);
    if (const auto block = ModbusBlockOf(start))
        store.StoreModbusRegisters(*block, reply.subspan(3, byteCount), start);
}

}  // namespace qtm

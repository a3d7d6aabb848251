// Modbus RTU read requests (functions 3 and 4) and the checks of their replies, as values.
//
//   request: slave, function, first register (hi, lo), count (hi, lo), CRC (lo, hi)
//   reply:   slave, function, byte count, register bytes..., CRC (lo, hi)
#pragma once

#include "link/reply_store.h"
#include "link/transaction_result.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace qtm {

inline constexpr std::size_t kModbusRequestSize = 8;
inline constexpr std::size_t kModbusReceiveSize = 512;

struct ModbusReadRequest {
    std::uint8_t slave = 1;
    std::uint8_t function = 3;  // 3 holding registers, 4 input registers
    std::uint16_t start = 0;
    std::uint16_t count = 1;
};

std::array<std::uint8_t, kModbusRequestSize> BuildModbusRequest(const ModbusReadRequest& request);

// 2 * count + 5: slave, function, byte count, the registers, CRC.
std::size_t ModbusReplyLength(const ModbusReadRequest& request);

// Checks a reply against the request it answers (`request` holds the 8 request bytes).
// `reply` is what arrived: empty when the expected bytes did not.
TransactionResult CheckModbusReply(std::span<const std::uint8_t> request, std::span<const std::uint8_t> reply);

// The block whose range holds `firstRegister`; none from 1800 on.
std::optional<ModbusBlock> ModbusBlockOf(std::uint16_t firstRegister);

// Hands the registers of a reply that passed CheckModbusReply with result 0 to the store of the
// block that holds the request's first register.
void StoreModbusReply(IReplyStore& store, std::span<const std::uint8_t> request, std::span<const std::uint8_t> reply);

}  // namespace qtm

// Frames of the module's service protocol, as values: built and checked without any I/O.
//
//   request: 0x16, function, address (hi, lo), quantity (hi, lo), data..., CRC (hi, lo)
//   reply:   0x16, function, address, quantity, data of a read..., CRC (hi, lo)
// A write or a command is answered by the 8-byte echo of its header, a read of q bytes by q + 8.
#pragma once

#include "link/reply_store.h"
#include "link/transaction_result.h"

#include <cstddef>
#include <cstdint>
#include <span>

namespace qtm {

inline constexpr std::uint8_t kServiceStartByte = 0x16;
inline constexpr std::size_t kServiceHeaderSize = 6;
inline constexpr std::size_t kServiceFrameOverhead = kServiceHeaderSize + 2;  // header and CRC
inline constexpr std::size_t kRequestBufferSize = 512;
inline constexpr std::size_t kServiceReceiveSize = 1024;

namespace fn {
inline constexpr std::uint8_t kReadStatus = 2;
inline constexpr std::uint8_t kRead = 3;
inline constexpr std::uint8_t kCommand = 5;
inline constexpr std::uint8_t kWrite = 16;
inline constexpr std::uint8_t kErrorReply = 0x80;
inline constexpr std::uint8_t kErrorReplyAlt = 0x81;
}  // namespace fn

// Function 5 start addresses. A firmware page is a function 5 request too, with the page
// number as its address, quantity 0x0100 and the 256 bytes of the page as data.
namespace command {
inline constexpr std::uint16_t kResetBus = 200;
inline constexpr std::uint16_t kConversion = 201;
inline constexpr std::uint16_t kSearch = 202;
inline constexpr std::uint16_t kBeginReload = 253;
inline constexpr std::uint16_t kEndReload = 254;
}  // namespace command

struct ServiceRequest {
    std::uint8_t function = fn::kRead;
    std::uint16_t address = 0;
    std::uint16_t quantity = 0;
    std::span<const std::uint8_t> data = {};  // behind the header: a write's block, a firmware page
};

// Writes the frame into `out` and returns its length; 0 when it does not fit or a write's data
// do not match its quantity (nothing is then sent).
std::size_t BuildServiceRequest(const ServiceRequest& request, std::span<std::uint8_t> out);

// The number of reply bytes to wait for: quantity + 8 for a read, 8 for the echo otherwise.
std::size_t ServiceReplyLength(const ServiceRequest& request);

// Checks a reply against the request it answers (`request` holds at least the request's
// header). `reply` is what arrived: empty when the expected bytes did not.
TransactionResult CheckServiceReply(std::span<const std::uint8_t> request, std::span<const std::uint8_t> reply);

// Hands a reply that passed CheckServiceReply with result 0 to the store its function and start
// address name; other addresses store nothing.
void StoreServiceReply(IReplyStore& store, std::span<const std::uint8_t> reply);

}  // namespace qtm

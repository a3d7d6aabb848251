// The outcome of one request/reply exchange, and the message that reports it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace qtm {

class StringTable;

// 0 success; 1 to 255 the module's own error code from an error reply; the rest the link's.
// A module code without a name here is still a result: ModuleResult(code).
enum class TransactionResult : int {
    kSuccess = 0,
    kInvalidFunction = 1,
    kInvalidAddress = 2,
    kInvalidQuantity = 3,
    kRequestCrcError = 4,
    kPageVerifyError = 5,
    kFirmwareNotLoaded = 6,
    kReplyInvalidFunction = 129,
    kReplyInvalidAddress = 130,
    kReplyInvalidQuantity = 131,
    kReplyCrcError = 132,
    kReloadSuccessful = 192,
    kIncompleteFrame = 228,
    // An error reply with code 0: the module refused the request without saying why.
    kErrorWithoutCode = 256,
    kNoConnection = -1,
    // The device hung up (unplugged); reported once until the port is opened again.
    kDeviceGone = -2,
    // The port cannot carry the request: the service protocol through a Modbus TCP gateway.
    kServiceNotCarried = -3,
    // The worker's stop ended the wait for the reply, or came before the request went out: no
    // failure, nothing to report or count.
    kStopped = -4,
};

namespace result {
using enum TransactionResult;
}  // namespace result

// The result an error reply carries in its code byte. Code 0 would read as success although
// nothing was done, so it gets a result of its own.
constexpr TransactionResult ModuleResult(std::uint8_t code)
{
    return code == 0 ? TransactionResult::kErrorWithoutCode : static_cast<TransactionResult>(code);
}

// String ids of the text and the caption that report a result.
struct ResultMessage {
    int textId;
    int captionId;
};

// Which exchange a result came from: the two have message sets of their own.
enum class ReplyKind { Service, Modbus };

ResultMessage MessageForResult(ReplyKind kind, TransactionResult result);
// The message that reports a result, with its number.
std::string ResultText(ReplyKind kind, TransactionResult result, const StringTable& strings);

// The number the messages show: the module's own code (0 for an error reply without one), or
// the link's.
constexpr int ResultCode(TransactionResult result)
{
    return result == TransactionResult::kErrorWithoutCode ? 0 : static_cast<int>(result);
}

// Why a reading is missing, in a few words, for a recording's rows: "Reply CRC error".
std::string ReadFailureText(TransactionResult result, const StringTable& strings);

// A short name for traces: "success", "reply-crc-error", "module-error" for a module code the
// link does not know.
std::string_view ResultName(TransactionResult result);

}  // namespace qtm

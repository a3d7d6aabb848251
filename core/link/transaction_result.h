// The outcome of one request/reply exchange, and the message that reports it.
#pragma once

#include <string_view>

namespace qtm {

// 0 success; 1 to 255 the module's own error code from an error reply; the rest the link's.
using TransactionResult = int;

namespace result {
inline constexpr TransactionResult kSuccess = 0;
inline constexpr TransactionResult kInvalidFunction = 1;
inline constexpr TransactionResult kInvalidAddress = 2;
inline constexpr TransactionResult kInvalidQuantity = 3;
inline constexpr TransactionResult kRequestCrcError = 4;
inline constexpr TransactionResult kPageVerifyError = 5;
inline constexpr TransactionResult kFirmwareNotLoaded = 6;
inline constexpr TransactionResult kReplyInvalidFunction = 129;
inline constexpr TransactionResult kReplyInvalidAddress = 130;
inline constexpr TransactionResult kReplyInvalidQuantity = 131;
inline constexpr TransactionResult kReplyCrcError = 132;
inline constexpr TransactionResult kReloadSuccessful = 192;
inline constexpr TransactionResult kIncompleteFrame = 228;
inline constexpr TransactionResult kNoConnection = -1;
}  // namespace result

// String ids of the text and the caption that report a result.
struct ResultMessage {
    int textId;
    int captionId;
};

// Which exchange a result came from: the two have message sets of their own.
enum class ReplyKind { Service, Modbus };

ResultMessage MessageForResult(ReplyKind kind, TransactionResult result);

// The number the messages show: the module's code, 0 or -1.
inline int ResultCode(TransactionResult result)
{
    return result;
}

// A short name for traces: "success", "reply-crc-error", "module-error" for a module code the
// link does not know.
std::string_view ResultName(TransactionResult result);

}  // namespace qtm

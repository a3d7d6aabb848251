#include "link/transaction_result.h"

#include "base/string_ids.h"

#include <cstddef>

namespace qtm {

namespace {

struct Entry {
    TransactionResult result;
    int textId;
};

constexpr Entry kServiceMessages[] = {
    {result::kInvalidFunction, 33008},      {result::kInvalidAddress, 33009},
    {result::kInvalidQuantity, 33010},      {result::kRequestCrcError, 33011},
    {result::kPageVerifyError, 33012},      {result::kFirmwareNotLoaded, 33013},
    {result::kReplyInvalidFunction, 33014}, {result::kReplyInvalidAddress, 33015},
    {result::kReplyInvalidQuantity, 33016}, {result::kReplyCrcError, 33017},
    {result::kReloadSuccessful, 33018},     {result::kIncompleteFrame, 33019},
    {result::kNoConnection, 33021},
};
constexpr int kServiceUnknown = 33020;

constexpr Entry kModbusMessages[] = {
    {result::kInvalidFunction, 33024},      {result::kInvalidAddress, 33025},
    {result::kInvalidQuantity, 33026},      {result::kRequestCrcError, 33027},
    {result::kPageVerifyError, 33028},      {result::kFirmwareNotLoaded, 33037},
    {result::kReplyInvalidFunction, 33029}, {result::kReplyInvalidAddress, 33030},
    {result::kReplyInvalidQuantity, 33031}, {result::kReplyCrcError, 33032},
    {result::kReloadSuccessful, 33033},     {result::kIncompleteFrame, 33034},
    {result::kNoConnection, 33036},
};
constexpr int kModbusUnknown = 33035;

template <std::size_t N>
int Find(const Entry (&table)[N], TransactionResult r, int unknown)
{
    for (const Entry& e : table)
        if (e.result == r)
            return e.textId;
    return unknown;
}

struct Name {
    TransactionResult result;
    std::string_view name;
};

constexpr Name kNames[] = {
    {result::kSuccess, "success"},
    {result::kInvalidFunction, "invalid-function"},
    {result::kInvalidAddress, "invalid-address"},
    {result::kInvalidQuantity, "invalid-quantity"},
    {result::kRequestCrcError, "request-crc-error"},
    {result::kPageVerifyError, "page-verify-error"},
    {result::kFirmwareNotLoaded, "firmware-not-loaded"},
    {result::kReplyInvalidFunction, "reply-invalid-function"},
    {result::kReplyInvalidAddress, "reply-invalid-address"},
    {result::kReplyInvalidQuantity, "reply-invalid-quantity"},
    {result::kReplyCrcError, "reply-crc-error"},
    {result::kReloadSuccessful, "reload-successful"},
    {result::kIncompleteFrame, "incomplete-frame"},
    {result::kNoConnection, "no-connection"},
};

}  // namespace

ResultMessage MessageForResult(ReplyKind kind, TransactionResult r)
{
    if (kind == ReplyKind::Modbus)
        return {Find(kModbusMessages, r, kModbusUnknown), ids::kCaptionWarning};
    // A finished firmware reload is good news, and says so in its caption.
    const int caption = r == result::kReloadSuccessful ? ids::kCaptionInformation : ids::kCaptionWarning;
    return {Find(kServiceMessages, r, kServiceUnknown), caption};
}

std::string_view ResultName(TransactionResult r)
{
    for (const Name& n : kNames)
        if (n.result == r)
            return n.name;
    return "module-error";
}

}  // namespace qtm

/*
 * Maps a transaction result to the texts that report it. MessageForResult picks a text id from one
 * of two tables by reply kind and adds a caption id. ResultText looks that id up in the string
 * table and formats the result's number into it. ReadFailureText gives the short reason a reading
 * is missing, and ResultName gives a name for traces. Every lookup is a linear search of a
 * constant table, and a result a table lacks falls to that table's unknown-error text or to
 * "module-error".
 */
#include "link/transaction_result.h"

#include "base/string_ids.h"
#include "base/string_table.h"
#include "base/text_format.h"

#include <cstddef>

namespace qtm {

namespace {

// Pairs a result with the string id of its text; both message tables are arrays of these.
struct Entry {
    TransactionResult result;
    int textId;
};

// Service-exchange texts. kSuccess, kErrorWithoutCode and kStopped have no entry here, so they get
// kServiceUnknownError like any unlisted module code.
constexpr Entry kServiceMessages[] = {
    {result::kInvalidFunction, ids::kServiceModuleInvalidFunction},
    {result::kInvalidAddress, ids::kServiceModuleInvalidAddress},
    {result::kInvalidQuantity, ids::kServiceModuleInvalidQuantity},
    {result::kRequestCrcError, ids::kServiceModuleCrcError},
    {result::kPageVerifyError, ids::kServiceModulePageVerifyError},
    {result::kFirmwareNotLoaded, ids::kServiceModuleFirmwareUnloaded},
    {result::kReplyInvalidFunction, ids::kServiceInvalidFunction},
    {result::kReplyInvalidAddress, ids::kServiceInvalidAddress},
    {result::kReplyInvalidQuantity, ids::kServiceInvalidQuantity},
    {result::kReplyCrcError, ids::kServiceCrcError},
    {result::kReloadSuccessful, ids::kServiceFirmwareReloaded},
    {result::kIncompleteFrame, ids::kServiceIncompleteFrame},
    {result::kNoConnection, ids::kServiceNoConnection},
    {result::kDeviceGone, ids::kServiceDeviceGone},
    {result::kServiceNotCarried, ids::kServiceNotCarried},
};

// Modbus-exchange texts: the same results as the service table except kServiceNotCarried, which
// falls to kModbusUnknownError with the other unlisted results.
constexpr Entry kModbusMessages[] = {
    {result::kInvalidFunction, ids::kModbusModuleInvalidFunction},
    {result::kInvalidAddress, ids::kModbusModuleInvalidAddress},
    {result::kInvalidQuantity, ids::kModbusModuleInvalidQuantity},
    {result::kRequestCrcError, ids::kModbusModuleCrcError},
    {result::kPageVerifyError, ids::kModbusModulePageVerifyError},
    {result::kFirmwareNotLoaded, ids::kModbusModuleFirmwareUnloaded},
    {result::kReplyInvalidFunction, ids::kModbusInvalidFunction},
    {result::kReplyInvalidAddress, ids::kModbusInvalidAddress},
    {result::kReplyInvalidQuantity, ids::kModbusInvalidQuantity},
    {result::kReplyCrcError, ids::kModbusCrcError},
    {result::kReloadSuccessful, ids::kModbusFirmwareReloaded},
    {result::kIncompleteFrame, ids::kModbusIncompleteFrame},
    {result::kNoConnection, ids::kModbusNoConnection},
    {result::kDeviceGone, ids::kModbusDeviceGone},
};

// Templated on the array length so one search serves both tables. It returns the text id of the
// first entry whose result equals r, or `unknown` when none does.
template <std::size_t N>
int Find(const Entry (&table)[N], TransactionResult r, int unknown)
{
    for (const Entry& e : table)
        if (e.result == r)
            return e.textId;
    return unknown;
}

// One result and its trace name, searched by ResultName.
struct Name {
    TransactionResult result;
    std::string_view name;
};

// Has an entry for each enumerator of TransactionResult, so only a module code cast in by
// ModuleResult without a name of its own goes unmatched.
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
    {result::kErrorWithoutCode, "error-without-code"},
    {result::kNoConnection, "no-connection"},
    {result::kDeviceGone, "device-gone"},
    {result::kServiceNotCarried, "service-not-carried"},
    {result::kStopped, "stopped"},
};

}  // namespace

// The Modbus side always takes the warning caption, even for kReloadSuccessful. For example,
// (Modbus, kReplyCrcError) gives {kModbusCrcError, kCaptionWarning}, (Service, kReloadSuccessful)
// gives {kServiceFirmwareReloaded, kCaptionInformation}, and (Service, ModuleResult(7)) gives
// {kServiceUnknownError, kCaptionWarning}.
ResultMessage MessageForResult(ReplyKind kind, TransactionResult r)
{
    if (kind == ReplyKind::Modbus)
        return {Find(kModbusMessages, r, ids::kModbusUnknownError), ids::kCaptionWarning};
    // A finished firmware reload is good news, and says so in its caption.
    const int caption = r == result::kReloadSuccessful ? ids::kCaptionInformation : ids::kCaptionWarning;
    return {Find(kServiceMessages, r, ids::kServiceUnknownError), caption};
}

// The result's number is the single format argument, so an unknown-error text can show the raw
// code. ResultCode turns kErrorWithoutCode into 0, and kNoConnection shows as -1.
std::string ResultText(ReplyKind kind, TransactionResult r, const StringTable& strings)
{
    return FormatText(strings.Text(MessageForResult(kind, r).textId), {ResultCode(r)});
}

// The listed results get fixed phrases with no number. Every other result, module codes and
// kErrorWithoutCode among them, takes the default, which is the only case that formats the code
// in.
std::string ReadFailureText(TransactionResult r, const StringTable& strings)
{
    switch (r) {
    case result::kNoConnection: return strings.Text(ids::kRecordNoReply);
    case result::kDeviceGone: return strings.Text(ids::kRecordDeviceGone);
    case result::kServiceNotCarried: return strings.Text(ids::kRecordServiceNotCarried);
    case result::kIncompleteFrame: return strings.Text(ids::kRecordIncompleteReply);
    case result::kReplyCrcError: return strings.Text(ids::kRecordReplyCrcError);
    // The three reply-format errors share one wrong-reply text.
    case result::kReplyInvalidFunction:
    case result::kReplyInvalidAddress:
    case result::kReplyInvalidQuantity: return strings.Text(ids::kRecordWrongReply);
    default: return FormatText(strings.Text(ids::kRecordErrorReply), {ResultCode(r)});
    }
}

// Linear search of kNames. A value not listed there, such as a module code made by ModuleResult,
// is named "module-error".
std::string_view ResultName(TransactionResult r)
{
    for (const Name& n : kNames)
        if (n.result == r)
            return n.name;
    return "module-error";
}

}  // namespace qtm

// A Modbus reply checked against a read request and stored into a document: the first eight
// bytes are the request, the rest is the reply.
#include "link/modbus_frame.h"
#include "model/qtm_util_doc.h"

#include <cstddef>
#include <cstdint>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    constexpr std::size_t kRequest = 8;
    if (size < kRequest)
        return 0;
    const std::span<const std::uint8_t> request(data, kRequest);
    const std::span<const std::uint8_t> reply(data + kRequest, size - kRequest);
    if (qtm::CheckModbusReply(request, reply) == qtm::TransactionResult::kSuccess) {
        qtm::CQtmUtilDoc doc;
        qtm::StoreModbusReply(doc, request, reply);
    }
    return 0;
}

/*
 * Chooses what sits between a network port's bytes and its connection: Telnet with port control
 * for RFC 2217, the MBAP codec for Modbus TCP, and otherwise a raw codec. The raw codec copies
 * bytes unchanged in both directions, keeps no state, and sends no greeting, line commands or
 * purge.
 */
#include "link/stream_codec.h"

#include "link/mbap_codec.h"
#include "link/network_port_name.h"
#include "link/telnet_port_control.h"

namespace qtm {

namespace {

// A device server in raw mode: its own settings rule the line, and the bytes pass as they are.
class RawCodec final : public IStreamCodec {
public:
    void Greet(std::vector<std::uint8_t>&) override {}
    void Encode(std::span<const std::uint8_t> bytes, std::vector<std::uint8_t>& wire) override
    {
        wire.insert(wire.end(), bytes.begin(), bytes.end());
    }
    void Decode(std::span<const std::uint8_t> wire, std::vector<std::uint8_t>& data,
                std::vector<std::uint8_t>&) override
    {
        // Nothing ever needs answering, so `answer` is left untouched.
        data.insert(data.end(), wire.begin(), wire.end());
    }
    void SetLine(const LineSettings&, std::vector<std::uint8_t>&) override {}
    void Purge(PurgeQueue, std::vector<std::uint8_t>&) override {}
};

}  // namespace

std::unique_ptr<IStreamCodec> MakeStreamCodec(NetworkPortKind kind)
{
    switch (kind) {
    case NetworkPortKind::Rfc2217: return std::make_unique<TelnetPortControl>();
    case NetworkPortKind::ModbusTcp: return std::make_unique<MbapCodec>();
    case NetworkPortKind::Raw: break;
    }
    return std::make_unique<RawCodec>();
}

}  // namespace qtm

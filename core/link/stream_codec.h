// What a network port puts between the link's bytes and its connection. A serial device server in
// raw mode wants the bytes as they are; one speaking Telnet, or a Modbus TCP gateway, wants them
// in its own form, and answers in it. The link above sees the serial line's bytes either way.
#pragma once

#include "link/line_settings.h"

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace qtm {

enum class NetworkPortKind;

// Which queue a purge empties on the far side.
enum class PurgeQueue : std::uint8_t { Input = 1, Output = 2 };

class IStreamCodec {
public:
    virtual ~IStreamCodec() = default;

    // What goes on a new connection before anything else.
    virtual void Greet(std::vector<std::uint8_t>& wire) = 0;
    // Whether the far end has agreed to what the greeting asked, so that commands may follow.
    virtual bool Agreed() const { return true; }
    // The connection's form of bytes the link writes, appended to `wire`.
    virtual void Encode(std::span<const std::uint8_t> bytes, std::vector<std::uint8_t>& wire) = 0;
    // Takes bytes off the connection, in any pieces: the link's bytes are appended to `data`, and
    // what the far end must be answered (a negotiation) to `answer`.
    virtual void Decode(std::span<const std::uint8_t> wire, std::vector<std::uint8_t>& data,
                        std::vector<std::uint8_t>& answer) = 0;
    // The commands that set the far end's line to `settings`; none where the program cannot.
    virtual void SetLine(const LineSettings& settings, std::vector<std::uint8_t>& wire) = 0;
    // The command that empties a queue of the far end; none where there is no such command.
    virtual void Purge(PurgeQueue queue, std::vector<std::uint8_t>& wire) = 0;
};

// The codec of a kind of network port.
std::unique_ptr<IStreamCodec> MakeStreamCodec(NetworkPortKind kind);

}  // namespace qtm

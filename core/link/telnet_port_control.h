// A serial device server spoken to by Telnet with RFC 2217 port control: its line follows the
// settings the program sets (baud rate, data bits, parity, stop bits), and a purge empties its
// queues. Data bytes of 0xFF are doubled on the wire; the server's own commands and
// notifications are taken out of what the link reads.
#pragma once

#include "link/stream_codec.h"

#include <array>
#include <cstdint>

namespace qtm {

namespace telnet {
inline constexpr std::uint8_t kSe = 240;
inline constexpr std::uint8_t kSb = 250;
inline constexpr std::uint8_t kWill = 251;
inline constexpr std::uint8_t kWont = 252;
inline constexpr std::uint8_t kDo = 253;
inline constexpr std::uint8_t kDont = 254;
inline constexpr std::uint8_t kIac = 255;

inline constexpr std::uint8_t kBinary = 0;
inline constexpr std::uint8_t kSuppressGoAhead = 3;
inline constexpr std::uint8_t kComPortOption = 44;

// COM-PORT-OPTION commands of the client.
inline constexpr std::uint8_t kSetBaudRate = 1;
inline constexpr std::uint8_t kSetDataSize = 2;
inline constexpr std::uint8_t kSetParity = 3;
inline constexpr std::uint8_t kSetStopSize = 4;
inline constexpr std::uint8_t kSetControl = 5;
inline constexpr std::uint8_t kPurgeData = 12;

inline constexpr std::uint8_t kParityNone = 1;
inline constexpr std::uint8_t kParityOdd = 2;
inline constexpr std::uint8_t kParityEven = 3;
inline constexpr std::uint8_t kStopOne = 1;
inline constexpr std::uint8_t kStopTwo = 2;
inline constexpr std::uint8_t kDtrOn = 8;
inline constexpr std::uint8_t kRtsOn = 11;
}  // namespace telnet

class TelnetPortControl final : public IStreamCodec {
public:
    void Greet(std::vector<std::uint8_t>& wire) override;
    void Encode(std::span<const std::uint8_t> bytes, std::vector<std::uint8_t>& wire) override;
    void Decode(std::span<const std::uint8_t> wire, std::vector<std::uint8_t>& data,
                std::vector<std::uint8_t>& answer) override;
    void SetLine(const LineSettings& settings, std::vector<std::uint8_t>& wire) override;
    void Purge(PurgeQueue queue, std::vector<std::uint8_t>& wire) override;
    // The server has said DO COM-PORT-OPTION: it will take the line's settings.
    bool Agreed() const override { return portControl_; }

private:
    enum class State { Data, Command, Option, Subnegotiation, SubnegotiationCommand };

    // Answers the far end's WILL, WONT, DO or DONT once: an option already agreed is not
    // agreed again, so two ends never answer each other for ever.
    void Negotiate(std::uint8_t verb, std::uint8_t option, std::vector<std::uint8_t>& answer);
    static bool WeOffer(std::uint8_t option);
    static bool WeAccept(std::uint8_t option);

    State state_ = State::Data;
    std::uint8_t verb_ = 0;
    std::array<bool, 256> ours_{};    // WILL sent and not withdrawn
    std::array<bool, 256> theirs_{};  // DO sent and not withdrawn
    bool portControl_ = false;
};

}  // namespace qtm

/*
 * Turns the link's bytes into Telnet and back for a serial device server with RFC 2217 port
 * control. Greet opens the negotiation and marks each option it asked for. Decode then reads the
 * connection a byte at a time through state_, which is kept between calls so that a command split
 * over two reads is still whole; it passes data on, drops subnegotiations and hands each option
 * request to Negotiate, whose replies land in `answer`. Encode, SetLine and Purge only append
 * bytes to `wire`.
 */
#include "link/telnet_port_control.h"

namespace qtm {

using namespace telnet;

namespace {

void AppendCommand(std::vector<std::uint8_t>& wire, std::uint8_t verb, std::uint8_t option)
{
    // A negotiation is always three bytes: IAC, the verb, then the option.
    wire.insert(wire.end(), {kIac, verb, option});
}

// IAC SB COM-PORT-OPTION command value... IAC SE, a 0xFF of the value doubled.
void AppendPortCommand(std::vector<std::uint8_t>& wire, std::uint8_t command, std::span<const std::uint8_t> value)
{
    wire.insert(wire.end(), {kIac, kSb, kComPortOption, command});
    // Value bytes are doubled as in data, so that a value byte of 0xFF is not read as the IAC that
    // begins IAC SE; a value 0xFF goes out as FF FF.
    for (const std::uint8_t b : value) {
        wire.push_back(b);
        if (b == kIac)
            wire.push_back(kIac);
    }
    wire.insert(wire.end(), {kIac, kSe});
}

void AppendPortCommand(std::vector<std::uint8_t>& wire, std::uint8_t command, std::uint8_t value)
{
    AppendPortCommand(wire, command, std::span<const std::uint8_t>(&value, 1));
}

}  // namespace

bool TelnetPortControl::WeOffer(std::uint8_t option)
{
    // COM-PORT-OPTION is offered but, in WeAccept, not accepted from the far end: only this side
    // sends port commands.
    return option == kBinary || option == kSuppressGoAhead || option == kComPortOption;
}

bool TelnetPortControl::WeAccept(std::uint8_t option)
{
    return option == kBinary || option == kSuppressGoAhead;
}

void TelnetPortControl::Greet(std::vector<std::uint8_t>& wire)
{
    // Binary both ways, so that a CR is not followed by a NUL the module never sent.
    for (const std::uint8_t option : {kComPortOption, kBinary, kSuppressGoAhead}) {
        AppendCommand(wire, kWill, option);
        // The option is marked as asked for now, so the server's DO in reply meets a set flag and
        // draws no second WILL.
        ours_[option] = true;
    }
    for (const std::uint8_t option : {kBinary, kSuppressGoAhead}) {
        AppendCommand(wire, kDo, option);
        theirs_[option] = true;
    }
}

void TelnetPortControl::Encode(std::span<const std::uint8_t> bytes, std::vector<std::uint8_t>& wire)
{
    for (const std::uint8_t b : bytes) {
        wire.push_back(b);
        if (b == kIac)
            wire.push_back(kIac);
    }
}

void TelnetPortControl::Negotiate(std::uint8_t verb, std::uint8_t option, std::vector<std::uint8_t>& answer)
{
    // Agreed() follows the server's latest DO or DONT of port control, whatever answer follows.
    if (option == kComPortOption && (verb == kDo || verb == kDont))
        portControl_ = verb == kDo;
    switch (verb) {
    case kDo:
        if (!WeOffer(option)) {
            AppendCommand(answer, kWont, option);
        } else if (!ours_[option]) {
            ours_[option] = true;
            AppendCommand(answer, kWill, option);
        }
        return;
    case kDont:
        if (ours_[option]) {
            ours_[option] = false;
            AppendCommand(answer, kWont, option);
        }
        return;
    case kWill:
        if (!WeAccept(option)) {
            AppendCommand(answer, kDont, option);
        } else if (!theirs_[option]) {
            theirs_[option] = true;
            AppendCommand(answer, kDo, option);
        }
        return;
    // verb_ holds only 251 to 254 here, since IAC IAC never reaches State::Option, so this case is
    // WONT.
    default:  // WONT
        if (theirs_[option]) {
            theirs_[option] = false;
            AppendCommand(answer, kDont, option);
        }
        return;
    }
}

void TelnetPortControl::Decode(std::span<const std::uint8_t> wire, std::vector<std::uint8_t>& data,
                               std::vector<std::uint8_t>& answer)
{
    for (const std::uint8_t b : wire) {
        switch (state_) {
        case State::Data:
            if (b == kIac)
                state_ = State::Command;
            else
                data.push_back(b);
            break;
        case State::Command:
            // IAC IAC is one data byte of 0xFF, undoing Encode's doubling.
            if (b == kIac) {
                data.push_back(kIac);
                state_ = State::Data;
            } else if (b >= kWill) {
                verb_ = b;
                state_ = State::Option;
            } else {
                // A subnegotiation's content (the server's answers and notifications) is not the link's.
                state_ = b == kSb ? State::Subnegotiation : State::Data;
            }
            break;
        case State::Option:
            // The option byte completes the three-byte command; a reply, if any, goes to `answer`.
            Negotiate(verb_, b, answer);
            state_ = State::Data;
            break;
        case State::Subnegotiation:
            if (b == kIac)
                state_ = State::SubnegotiationCommand;
            break;
        case State::SubnegotiationCommand:
            // IAC IAC is a doubled value byte; IAC SE (or anything else: a broken server) ends it.
            state_ = b == kIac ? State::Subnegotiation : State::Data;
            break;
        }
    }
}

void TelnetPortControl::SetLine(const LineSettings& settings, std::vector<std::uint8_t>& wire)
{
    const std::uint32_t baud = settings.baudRate;
    // The rate is sent big-endian: 9600 is 0x00002580, so the bytes are 00 00 25 80.
    const std::uint8_t baudBytes[] = {static_cast<std::uint8_t>(baud >> 24), static_cast<std::uint8_t>(baud >> 16),
                                      static_cast<std::uint8_t>(baud >> 8), static_cast<std::uint8_t>(baud)};
    AppendPortCommand(wire, kSetBaudRate, baudBytes);
    AppendPortCommand(wire, kSetDataSize, settings.dataBits);
    // Any parity other than odd or even is sent as none.
    const std::uint8_t parity = settings.parity == Parity::Odd    ? kParityOdd
                                : settings.parity == Parity::Even ? kParityEven
                                                                  : kParityNone;
    AppendPortCommand(wire, kSetParity, parity);
    AppendPortCommand(wire, kSetStopSize, settings.stopBits == StopBits::Two ? kStopTwo : kStopOne);
    // As on a tty: the lines the settings want raised are raised, none is lowered.
    if (settings.dtrOn)
        AppendPortCommand(wire, kSetControl, kDtrOn);
    if (settings.rtsOn)
        AppendPortCommand(wire, kSetControl, kRtsOn);
}

void TelnetPortControl::Purge(PurgeQueue queue, std::vector<std::uint8_t>& wire)
{
    // The enumerators' values 1 and 2 are the bytes sent, as they are.
    AppendPortCommand(wire, kPurgeData, static_cast<std::uint8_t>(queue));
}

}  // namespace qtm

// CVString: a text with the validating conversions the edit checks and the serial-number
// check use.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace qtm {

// The value of one of "0123456789ABCDEF"; -1 for any other character, lower case included.
int HexDigitValue(char c);

class CVString {
public:
    explicit CVString(std::string text) : text_(std::move(text)) {}

    const std::string& Text() const { return text_; }

    // Upper-cases the text, then fills one byte per pair of hex digits (a last odd character is
    // ignored), up to the destination's size. False, with the destination untouched, when a
    // character of those pairs is not a hex digit: it never stands for a digit it is not.
    bool HexToBytes(std::span<std::uint8_t> destination);

    // Digits and points, with an optional leading sign on a text longer than one character;
    // read as a C decimal number; inside [minimum, maximum]. Otherwise false and 0.
    bool ToDoubleInRange(double minimum, double maximum, double& value) const;
    // Digits, with an optional leading "-" on a text longer than one character; inside
    // [minimum, maximum]. Otherwise false and 0.
    bool ToIntInRange(std::int32_t minimum, std::int32_t maximum, std::int32_t& value) const;

private:
    std::string text_;
};

}  // namespace qtm

/*
 * Validating conversions of a CVString's text: hex pairs into bytes, and decimal text into a
 * double or a 32-bit int inside an inclusive range. Each conversion checks the characters first
 * and only then calls the C conversion. That way strtod and strtoll never see blanks, letters or
 * trailing text they would otherwise skip or stop at. On a refusal the numeric outputs are left at
 * 0 and the byte destination is not written.
 */
#include "base/cvstring.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace qtm {

namespace {

// Only the characters allowed, and a sign only in front of a longer text.
bool Shaped(const std::string& text, const char* allowed, const char* signs)
{
    if (text.empty())
        return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // strchr also matches the terminating NUL, so an embedded '\0' has to be excluded by hand
        // or it would count as allowed.
        const bool sign = std::strchr(signs, c) != nullptr && c != '\0';
        // A sign is skipped only as the first of at least two characters: "-5" passes, while "-"
        // alone or "5-" fails the allowed check below.
        if (sign && i == 0 && text.size() > 1)
            continue;
        if (c == '\0' || std::strchr(allowed, c) == nullptr)
            return false;
    }
    return true;
}

}  // namespace

int HexDigitValue(char c)
{
    static constexpr char kDigits[] = "0123456789ABCDEF";
    // The '\0' guard has the same reason: strchr would find the terminator and return 16.
    const char* p = c != '\0' ? std::strchr(kDigits, c) : nullptr;
    return p != nullptr ? static_cast<int>(p - kDigits) : -1;
}

bool CVString::HexToBytes(std::span<std::uint8_t> destination)
{
    for (char& c : text_)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // Pairs beyond the destination are never checked. With "abzz" and a one-byte destination,
    // pairs is 1, only "AB" is validated, and 0xAB is written.
    const std::size_t pairs = std::min(text_.size() / 2, destination.size());
    // All digits are checked before any byte is written, so a refusal leaves the destination as it
    // was.
    if (!std::all_of(text_.begin(), text_.begin() + static_cast<std::ptrdiff_t>(2 * pairs),
                     [](char c) { return HexDigitValue(c) >= 0; }))
        return false;
    for (std::size_t pair = 0; pair < pairs; ++pair)
        destination[pair] = static_cast<std::uint8_t>((HexDigitValue(text_[2 * pair]) << 4) | HexDigitValue(text_[2 * pair + 1]));
    return true;
}

bool CVString::ToDoubleInRange(double minimum, double maximum, double& value) const
{
    value = 0;
    if (!Shaped(text_, "0123456789.", "+-"))
        return false;
    const double v = std::strtod(text_.c_str(), nullptr);
    if (!(v >= minimum && v <= maximum))
        return false;
    value = v;
    return true;
}

bool CVString::ToIntInRange(std::int32_t minimum, std::int32_t maximum, std::int32_t& value) const
{
    value = 0;
    if (!Shaped(text_, "0123456789", "-"))
        return false;
    // errno is cleared because strtoll sets ERANGE only on overflow. A 20-digit text clamps to
    // LLONG_MAX and is refused here, and the range test runs in long long before the value is
    // narrowed.
    errno = 0;
    const long long v = std::strtoll(text_.c_str(), nullptr, 10);
    if (errno == ERANGE || v < minimum || v > maximum)
        return false;
    value = static_cast<std::int32_t>(v);
    return true;
}

}  // namespace qtm

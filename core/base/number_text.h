// Numbers typed on a command line. Decimal digits only: no sign, no spaces, nothing after the
// number, and within the range of the type; a fraction may have a decimal point ("0.25").
// A refusal says why in *why, e.g. "\"-5\": no sign is allowed".
#pragma once

#include <charconv>
#include <concepts>
#include <string>
#include <string_view>

namespace qtm {

namespace detail {
// Fills *why for a text the parser refused; `tooLarge` when the digits overflowed. Returns false.
bool RefuseNumber(std::string_view text, bool tooLarge, std::string* why);
}  // namespace detail

// `value` changes only when the whole text is a number.
template <std::integral T>
bool ParseNumber(std::string_view text, T& value, std::string* why = nullptr)
{
    if (text.empty() || text.front() < '0' || text.front() > '9')
        return detail::RefuseNumber(text, false, why);
    T parsed{};
    const char* end = text.data() + text.size();
    const auto [stop, ec] = std::from_chars(text.data(), end, parsed);
    if (ec != std::errc{} || stop != end)
        return detail::RefuseNumber(text, ec == std::errc::result_out_of_range, why);
    value = parsed;
    return true;
}

bool ParseNumber(std::string_view text, double& value, std::string* why = nullptr);

// "MESSAGE (WHY)", or the message alone when there is no reason to add.
std::string WithReason(std::string message, const std::string& why);

}  // namespace qtm

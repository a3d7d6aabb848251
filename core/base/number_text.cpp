/*
 * Out-of-line parts of command-line number parsing: the double overload of ParseNumber, the shared
 * refusal text both overloads build, and the joining of a message with its reason.
 */
#include "base/number_text.h"

namespace qtm {

namespace detail {

bool RefuseNumber(std::string_view text, bool tooLarge, std::string* why)
{
    // With no place for the reason there is nothing to build; the caller still gets false.
    if (why == nullptr)
        return false;
    const std::string quoted = "\"" + std::string(text) + "\": ";
    // The tests run from most to least specific: "-5" names the sign, "99999999999999999999" is
    // too large, and "12x" is reported as text after the number.
    if (text.empty())
        *why = "a number is missing";
    else if (text.front() == '-' || text.front() == '+')
        *why = quoted + "no sign is allowed";
    else if (tooLarge)
        *why = quoted + "too large";
    else if (text.front() >= '0' && text.front() <= '9')
        *why = quoted + "something follows the number";
    else
        *why = quoted + "not a number";
    return false;
}

}  // namespace detail

bool ParseNumber(std::string_view text, double& value, std::string* why)
{
    // A leading point is let in for the double, so ".5" reads as 0.5. A sign or blank is refused
    // before from_chars sees it.
    if (text.empty() || !((text.front() >= '0' && text.front() <= '9') || text.front() == '.'))
        return detail::RefuseNumber(text, false, why);
    double parsed = 0;
    const char* end = text.data() + text.size();
    // The fixed format takes no exponent, so "1e3" stops after "1" and is refused as something
    // following the number.
    const auto [stop, ec] = std::from_chars(text.data(), end, parsed, std::chars_format::fixed);
    if (ec != std::errc{} || stop != end)
        return detail::RefuseNumber(text, ec == std::errc::result_out_of_range, why);
    value = parsed;
    return true;
}

std::string WithReason(std::string message, const std::string& why)
{
    return why.empty() ? message : message + " (" + why + ")";
}

}  // namespace qtm

/*
 * Formats printf-style texts by rebuilding each directive it recognises and handing it to snprintf
 * with one argument of a fitting kind. FormatText splits a directive into flags, width, precision
 * and conversion. Render checks the argument against the conversion, and Printf sizes and fills
 * the result. A directive uses up an argument only when it takes it; anything that does not fit is
 * copied as it stands.
 */
#include "base/text_format.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace qtm {

namespace {

// Measures with a null buffer first, then writes into a string one byte longer for the terminator
// and cuts that byte off. Zero characters or an encoding error give an empty string.
template <typename T>
std::string Printf(const std::string& directive, T value)
{
    const int size = std::snprintf(nullptr, 0, directive.c_str(), value);
    if (size <= 0)
        return {};
    std::string out(static_cast<std::size_t>(size) + 1, '\0');
    std::snprintf(out.data(), out.size(), directive.c_str(), value);
    out.resize(static_cast<std::size_t>(size));
    return out;
}

// Renders one directive; false when the argument does not fit it.
bool Render(std::string& out, const std::string& head, char conversion, const FormatArg& arg)
{
    const auto& v = arg.Value();
    // Integers go out as long long with "ll" added, and %c passes the value as int. A double never
    // fits an integer directive.
    if (std::strchr("diuxXoc", conversion) != nullptr) {
        const long long* n = std::get_if<long long>(&v);
        if (n == nullptr)
            return false;
        if (conversion == 'c')
            out += Printf(head + 'c', static_cast<int>(*n));
        else
            out += Printf(head + "ll" + conversion, *n);
        return true;
    }
    // Floating directives also take an integer converted to double, so "%.1f" with 3 gives "3.0".
    if (std::strchr("feEgG", conversion) != nullptr) {
        if (const double* d = std::get_if<double>(&v))
            out += Printf(head + conversion, *d);
        else if (const long long* n = std::get_if<long long>(&v))
            out += Printf(head + conversion, static_cast<double>(*n));
        else
            return false;
        return true;
    }
    if (conversion == 's') {
        const std::string* s = std::get_if<std::string>(&v);
        if (s == nullptr)
            return false;
        out += Printf(head + 's', s->c_str());
        return true;
    }
    return false;
}

// The digits at `at` (moved past them), as a number no larger than kMaxField: a text's field
// never needs more, and a huge one would cost seconds and gigabytes.
std::string CappedNumber(std::string_view pattern, std::size_t& at)
{
    constexpr unsigned kMaxField = 1024;
    const std::size_t start = at;
    unsigned value = 0;
    while (at < pattern.size() && pattern[at] >= '0' && pattern[at] <= '9') {
        // Saturates instead of overflowing: "99999" reads 9, 99, 999, then stays at 1024.
        value = std::min(kMaxField, value * 10 + static_cast<unsigned>(pattern[at] - '0'));
        ++at;
    }
    return at == start ? std::string() : std::to_string(value);
}

}  // namespace

std::string FormatText(std::string_view pattern, std::initializer_list<FormatArg> args)
{
    std::string out;
    const FormatArg* next = args.begin();
    std::size_t i = 0;
    while (i < pattern.size()) {
        const char c = pattern[i];
        if (c != '%') {
            out += c;
            ++i;
            continue;
        }
        if (i + 1 < pattern.size() && pattern[i + 1] == '%') {
            out += '%';
            i += 2;
            continue;
        }
        // %[flags][width][.precision][length]conversion
        std::size_t j = i + 1;
        while (j < pattern.size() && std::strchr("-+ #0", pattern[j]) != nullptr)
            ++j;
        // head keeps the % and the flags. Length modifiers are skipped and not copied, since
        // Render adds its own. A '*' width ends up as the conversion and is copied unrendered.
        std::string head(pattern.substr(i, j - i));
        head += CappedNumber(pattern, j);
        if (j < pattern.size() && pattern[j] == '.') {
            ++j;
            head += '.' + CappedNumber(pattern, j);
        }
        while (j < pattern.size() && std::strchr("hlLqjzt", pattern[j]) != nullptr)
            ++j;
        // A pattern that ends inside a directive, such as a lone trailing %, keeps that tail as it
        // stands.
        if (j >= pattern.size()) {
            out.append(pattern.substr(i));
            break;
        }
        const char conversion = pattern[j];
        // A refused argument waits for the next directive: "%s %d" with only 5 gives "%s 5".
        const bool rendered = next != args.end() && Render(out, head, conversion, *next);
        if (rendered)
            ++next;
        else
            out.append(pattern.substr(i, j + 1 - i));
        i = j + 1;
    }
    return out;
}

std::string Trimmed(const std::string& text)
{
    const std::size_t first = text.find_first_not_of(" \t\r\n");
    // An empty text, or one of blanks only, gives an empty string.
    if (first == std::string::npos)
        return {};
    const std::size_t last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

}  // namespace qtm

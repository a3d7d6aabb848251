// printf-style formatting of string-table texts, safe against a text that does not match its
// arguments: a directive without a fitting argument is copied as it stands.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <variant>

namespace qtm {

class FormatArg {
public:
    FormatArg(long long v) : value_(v) {}
    FormatArg(int v) : value_(static_cast<long long>(v)) {}
    FormatArg(unsigned v) : value_(static_cast<long long>(v)) {}
    FormatArg(long v) : value_(static_cast<long long>(v)) {}
    FormatArg(unsigned long v) : value_(static_cast<long long>(v)) {}
    FormatArg(double v) : value_(v) {}
    FormatArg(std::string_view v) : value_(std::string(v)) {}
    FormatArg(const char* v) : value_(std::string(v)) {}
    FormatArg(const std::string& v) : value_(v) {}

    const std::variant<long long, double, std::string>& Value() const { return value_; }

private:
    std::variant<long long, double, std::string> value_;
};

// Knows the directives the tables use: d i u x X o c f e g s with flags, width and precision,
// and "%%". Each directive takes the next argument in order.
std::string FormatText(std::string_view pattern, std::initializer_list<FormatArg> args = {});

// The text without the blanks, tabs and line ends around it.
std::string Trimmed(const std::string& text);

}  // namespace qtm

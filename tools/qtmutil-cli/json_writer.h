// JSON as the commands print it: ", " between the members of an object or array, ": " after a
// name, strings escaped, numbers as the stream writes them.
#pragma once

#include <concepts>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace qtm::cli {

// A quoted JSON string: quote, backslash and control characters escaped.
std::string JsonString(std::string_view text);

class JsonWriter {
public:
    explicit JsonWriter(std::ostream& out) : out_(out) {}

    JsonWriter& BeginObject() { return Open('{'); }
    JsonWriter& EndObject() { return Close('}'); }
    JsonWriter& BeginArray() { return Open('['); }
    JsonWriter& EndArray() { return Close(']'); }
    // The name of the next member of an object; the value follows.
    JsonWriter& Key(std::string_view name);
    JsonWriter& String(std::string_view text);
    JsonWriter& Null();
    JsonWriter& Bool(bool value);
    template <typename T>
        requires std::integral<T> || std::floating_point<T>
    JsonWriter& Number(T value)
    {
        if constexpr (std::floating_point<T>)
            return Decimal(static_cast<double>(value));
        Separate();
        out_ << value;
        return *this;
    }

private:
    // The shortest text that reads back as the same double; null for infinity and NaN, which
    // JSON has no numbers for.
    JsonWriter& Decimal(double value);
    // The ", " before a value that is not the first of its object or array, nor follows a name.
    void Separate();
    JsonWriter& Open(char bracket);
    JsonWriter& Close(char bracket);

    std::ostream& out_;
    std::vector<bool> empty_;  // for each open object or array: nothing in it yet
    bool afterKey_ = false;
};

}  // namespace qtm::cli

// The string tables under resources/strings, compiled into the program at build time.
#pragma once

#include <string_view>

namespace qtm {

extern const std::string_view kBuiltInEnglishStrings;
extern const std::string_view kBuiltInPolishStrings;

}  // namespace qtm

// The colours cells and lines are shown in.
#pragma once

#include <cstdint>

namespace qtm {

struct Rgb {
    std::uint8_t r, g, b;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};

namespace colour {
inline constexpr Rgb kWhite{255, 255, 255};
inline constexpr Rgb kPink{255, 174, 174};  // a changed record
inline constexpr Rgb kLightYellow{255, 255, 128};
inline constexpr Rgb kRed{255, 0, 0};
inline constexpr Rgb kGreen{0, 255, 0};
inline constexpr Rgb kBlue{0, 0, 255};
inline constexpr Rgb kBlack{0, 0, 0};
inline constexpr Rgb kCyan{0, 255, 255};  // the monitoring grid's bars
inline constexpr Rgb kLightGrey{192, 192, 192};
}  // namespace colour

}  // namespace qtm

// ui/inspector/ink_color.h: the ink colour as CMYK fractions, to and from colour text.
#pragma once
#include <array>
#include <string>
#include <string_view>

namespace vx {

// C, M, Y, K in 0..1 of a colour text (read as the page renderer reads it; alpha ignored).
// Unreadable text gives opaque white's (0, 0, 0, 0); near-black gives (0, 0, 0, 1).
std::array<float, 4> hex_to_cmyk(std::string_view hex);

// "#RRGGBB" in upper case; each channel round((1 - C) x 255 x (1 - K)), half away from zero,
// held to 0..255.
std::string cmyk_to_rgb(float c, float m, float y, float k);

}  // namespace vx

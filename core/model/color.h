// core/model/color.h: colour text ("#RRGGBB" / "#RRGGBBAA") and its reading.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace vx {

struct Rgba8 {
  uint8_t r = 255, g = 255, b = 255, a = 255;  // straight, not premultiplied
  bool operator==(const Rgba8&) const = default;
};

// Never fails: anything that is not six or eight hex digits (after trimming blanks and any
// number of leading '#') is opaque white.
Rgba8 parse_hex_color(std::string_view text);

std::string default_stroke_hex();           // "#17263C": borders and text
std::string default_page_background_hex();  // "#F3ECD9": paper
std::string default_fill_hex();             // "#FFFFFF": fills

}  // namespace vx

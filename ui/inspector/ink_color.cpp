/*
 * Converts ink colours between hex text and CMYK by plain arithmetic on the three channels.
 */
#include "ui/inspector/ink_color.h"

#include <algorithm>
#include <cmath>

#include "core/model/color.h"
#include <fmt/format.h>

namespace vx {

std::array<float, 4> hex_to_cmyk(std::string_view hex) {
  Rgba8 c = parse_hex_color(hex);
  float r = c.r / 255.f, g = c.g / 255.f, b = c.b / 255.f;
  float k = 1.0f - std::max({r, g, b});
  // Also keeps the divisions below away from a zero 1 - k.
  if (k >= 0.999f) return {0, 0, 0, 1};
  return {(1 - r - k) / (1 - k), (1 - g - k) / (1 - k), (1 - b - k) / (1 - k), k};
}

std::string cmyk_to_rgb(float c, float m, float y, float k) {
  auto channel = [k](float v) {
    float x = std::round((1.0f - v) * 255.0f * (1.0f - k));  // std::round: half away from zero
    if (!(x >= 0)) x = 0;  // not-a-number too
    // Held before the cast: c = -1 gives 510 and becomes 255.
    return static_cast<unsigned>(std::min(x, 255.0f));
  };
  return fmt::format("#{:02X}{:02X}{:02X}", channel(c), channel(m), channel(y));
}

}  // namespace vx

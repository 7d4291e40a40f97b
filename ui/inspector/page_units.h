// ui/inspector/page_units.h: page lengths (1/72 inch) as the page size section shows inches.
#pragma once
#include <algorithm>
#include <cmath>

namespace vx {

// The ranges of the size fields, in inches. The height reaches the 8192 units that extending
// a webtoon strip can make, so that showing such a page does not shrink it.
inline constexpr float PAGE_WIDTH_INCHES[2] = {3, 30};
inline constexpr double MAX_EXTENDED_PAGE_UNITS = 8192;
inline constexpr float PAGE_HEIGHT_INCHES[2] = {3, static_cast<float>(MAX_EXTENDED_PAGE_UNITS / 72)};

// A stored length in inches, held to the field's range (not-a-number shows the low end).
inline float shown_inches(double units, float lo, float hi) {
  if (std::isnan(units)) return lo;
  return static_cast<float>(std::clamp(units / 72.0, static_cast<double>(lo), static_cast<double>(hi)));
}

// Typed or dragged inches as whole page units: 6.625 and 6.6251 both give 477.
inline double whole_units(float inches) { return std::round(static_cast<double>(inches) * 72.0); }

}  // namespace vx

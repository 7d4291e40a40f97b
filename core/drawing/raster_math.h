// core/drawing/raster_math.h: the conversions drawing code uses to turn geometry into whole
// pixels. Rounding is to the nearest with halves away from zero; conversions saturate and
// not-a-number gives 0, so no stored value can make a conversion undefined.
#pragma once
#include <cfloat>
#include <cmath>
#include <cstdint>

namespace vx {

// f64 to f32 without undefined behaviour: out-of-range values become infinities.
inline float to_f32(double v) {
  if (std::isnan(v)) return NAN;
  if (v > double(FLT_MAX)) return INFINITY;
  if (v < -double(FLT_MAX)) return -INFINITY;
  return float(v);
}

// Truncates toward zero, saturating at the ends of Int's range.
template <class Int, class Float>
Int saturate_to(Float v) {
  if (std::isnan(v)) return 0;
  constexpr bool is_signed = Int(-1) < Int(0);
  constexpr double lo = is_signed ? -double(uint64_t(1) << (sizeof(Int) * 8 - 1)) : 0.0;
  constexpr double hi = is_signed ? double(uint64_t(1) << (sizeof(Int) * 8 - 1)) - 1
                                  : double(~uint64_t(0) >> (64 - sizeof(Int) * 8));
  double d = double(v);
  if (d <= lo) return Int(lo);
  if (d >= hi) return Int(hi);
  return Int(d);
}

inline uint32_t round_to_u32(float v) { return saturate_to<uint32_t>(std::round(v)); }
inline uint32_t round_to_u32(double v) { return saturate_to<uint32_t>(std::round(v)); }
inline int32_t round_to_i32(float v) { return saturate_to<int32_t>(std::round(v)); }
inline int32_t round_to_i32(double v) { return saturate_to<int32_t>(std::round(v)); }

}  // namespace vx

/*
 * Builds the default guide records and bounds the stored ray count for loops.
 */
#include "core/model/guides.h"

#include <algorithm>

namespace vx {

PerspectiveConfig PerspectiveConfig::create_default() {
  return PerspectiveConfig{PerspectiveMode::Off, {530, 560}, {160, 560}, {384, 120}, false, 24, SymmetryMode::Off};
}

ReferenceGuide ReferenceGuide::create_default() {
  return ReferenceGuide{false, GuideCorner::TopRight, 0.36, 0.38, std::nullopt};
}

uint32_t guide_ray_count(const PerspectiveConfig& p) {
  // The minimum is taken in 64 bits, before narrowing: 2^32 + 5 gives 720, not 5.
  return static_cast<uint32_t>(std::min(p.ray_count, MAX_GUIDE_RAYS));
}

}  // namespace vx

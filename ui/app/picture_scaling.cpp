/*
 * Works out thumbnail sizes and resamples pictures to a given size. The two functions are
 * independent: the first gives dimensions that keep the aspect ratio, the second fills exactly the
 * size it is told, stretching if the ratio differs.
 */
#include "ui/app/picture_scaling.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace vx {

// A 4000 x 3000 picture in a 200 x 200 box has factor 0.05 and becomes 200 x 150. The factor may
// exceed 1, so small pictures grow to the box.
std::pair<uint32_t, uint32_t> fit_within(uint32_t w, uint32_t h, uint32_t box_w, uint32_t box_h) {
  double f = std::min(double(box_w) / w, double(box_h) / h);
  auto side = [&](uint32_t v) { return static_cast<uint32_t>(std::max(1.0, std::round(v * f))); };
  return {side(w), side(h)};
}

DecodedImage scale_area_average(const DecodedImage& src, uint32_t width, uint32_t height) {
  DecodedImage out{width, height, std::vector<uint8_t>(size_t(width) * height * 4)};
  if (!src.width || !src.height || !width || !height) return out;
  // Source span [x0, x1) of each target column, the same for every row.
  auto spans = [](uint32_t from, uint32_t to) {
    std::vector<std::pair<uint32_t, uint32_t>> s(to);
    for (uint32_t i = 0; i < to; ++i) {
      uint32_t a = static_cast<uint32_t>(uint64_t(i) * from / to);
      // The 64-bit product cannot overflow. Shrinking 5 to 2 gives [0, 2) and [2, 5), without gap
      // or overlap. Enlarging 2 to 4 would give empty spans, so each is widened to one pixel: 0,
      // 0, 1, 1.
      uint32_t b = static_cast<uint32_t>((uint64_t(i) + 1) * from / to);
      s[i] = {a, std::max(b, a + 1)};
    }
    return s;
  };
  auto xs = spans(src.width, width), ys = spans(src.height, height);
  for (uint32_t y = 0; y < height; ++y) {
    uint8_t* dst = out.pixels.data() + size_t(y) * width * 4;
    for (uint32_t x = 0; x < width; ++x, dst += 4) {
      uint64_t r = 0, g = 0, b = 0, a = 0, n = 0;
      for (uint32_t sy = ys[y].first; sy < ys[y].second; ++sy) {
        const uint8_t* p = src.pixels.data() + (size_t(sy) * src.width + xs[x].first) * 4;
        for (uint32_t sx = xs[x].first; sx < xs[x].second; ++sx, p += 4) {
          r += uint64_t(p[0]) * p[3];
          g += uint64_t(p[1]) * p[3];
          b += uint64_t(p[2]) * p[3];
          a += p[3];
          ++n;
        }
      }
      if (a == 0) continue;  // fully transparent stays (0, 0, 0, 0)
      // Colour is divided by the alpha sum, alpha by the pixel count, both rounded to nearest.
      // Opaque red beside a transparent pixel gives red 255 and alpha 128.
      dst[0] = static_cast<uint8_t>((r + a / 2) / a);
      dst[1] = static_cast<uint8_t>((g + a / 2) / a);
      dst[2] = static_cast<uint8_t>((b + a / 2) / a);
      dst[3] = static_cast<uint8_t>((a + n / 2) / n);
    }
  }
  return out;
}

}  // namespace vx

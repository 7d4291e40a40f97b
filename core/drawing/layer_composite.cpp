#include "core/drawing/layer_composite.h"

#include "core/drawing/avx2_region.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>

#if defined(__x86_64__) && defined(__GNUC__)
#define VX_HAVE_AVX2 1
#include <immintrin.h>
#else
#define VX_HAVE_AVX2 0
#endif
#define VX_INLINE [[gnu::always_inline]] inline

namespace vx {

CompositeMask CompositeMask::of(const CoverageMask& mask) {
  return {mask.data.data(), mask.stride, 1, mask.width, mask.height};
}

CompositeMask CompositeMask::alpha_of(const PagePixmap& raster) {
  return {raster.data.data() + 3, size_t(raster.width) * 4, 4, raster.width, raster.height};
}

uint8_t opacity_byte(double opacity) {
  if (!(opacity > 0)) return 0;
  if (opacity >= 1) return 255;
  // Cairo keeps colour channels as 16 bits (rounded) and hands pixman their top 8 bits.
  return uint8_t(uint16_t(opacity * 65535.0 + 0.5) >> 8);
}

namespace {

// ---- One pixel at a time: the reference ----

// x * a / 255 rounded to the nearest, exact for 8-bit operands.
inline uint32_t mul8(uint32_t x, uint32_t a) {
  uint32_t t = x * a + 128;
  return (t + (t >> 8)) >> 8;
}

inline uint32_t div255(uint32_t t) { return (t + 128 + ((t + 128) >> 8)) >> 8; }

void blend_pixel(uint8_t* d, const uint8_t* src, uint32_t m, BlendMode mode) {
  uint32_t s[4] = {mul8(src[0], m), mul8(src[1], m), mul8(src[2], m), mul8(src[3], m)};
  uint32_t sa = s[3], da = d[3], isa = 255 - sa, ida = 255 - da;
  uint32_t out[4];
  for (int c = 0; c < 4; ++c) {
    uint32_t sc = s[c], dc = d[c];
    switch (mode) {
      case BlendMode::Normal:
        out[c] = std::min(sc + mul8(dc, isa), 255u);
        break;
      case BlendMode::Multiply: {
        uint32_t ss = std::min(mul8(sc, ida) + mul8(dc, isa), 255u);
        out[c] = std::min(mul8(dc, sc) + ss, 255u);
        break;
      }
      default: {
        // The separable modes: (1 - sa) d + (1 - da) s + B(s, d), one rounding at the end;
        // alpha is sa + da - sa da.
        if (c == 3) {
          out[c] = div255(da * 255 + sa * 255 - sa * da);
          break;
        }
        int32_t si = int32_t(sc), di = int32_t(dc), sai = int32_t(sa), dai = int32_t(da), b = 0;
        if (mode == BlendMode::Screen) b = si * dai + di * sai - si * di;
        if (mode == BlendMode::Overlay)
          b = 2 * di < dai ? 2 * si * di : sai * dai - 2 * (dai - di) * (sai - si);
        if (mode == BlendMode::Darken) b = std::min(si * dai, di * sai);
        if (mode == BlendMode::Lighten) b = std::max(si * dai, di * sai);
        int32_t t = int32_t(isa * dc + ida * sc) + b;
        out[c] = div255(uint32_t(std::clamp(t, 0, 255 * 255)));
      }
    }
  }
  for (int c = 0; c < 4; ++c) d[c] = uint8_t(out[c]);
}

struct Job {
  uint8_t* target;
  size_t target_row;
  const uint8_t* source;
  size_t source_row;
  uint32_t width, height;  // the area composited
  uint8_t opacity;
  BlendMode mode;
  const CompositeMask* mask;
  std::optional<CompositeMask> shifted;  // the mask moved to a box's corner
};

std::optional<Job> plan(PagePixmap& target, const PagePixmap& source, double opacity,
                        BlendMode mode, const CompositeMask* mask,
                        std::optional<PixelBox> box = std::nullopt) {
  uint8_t op = opacity_byte(opacity);
  if (op == 0) return std::nullopt;
  if (!target.is_whole() || !source.is_whole()) return std::nullopt;
  uint32_t w = std::min(target.width, source.width), h = std::min(target.height, source.height);
  if (mask) {
    if (!mask->bytes) return std::nullopt;
    w = std::min(w, mask->width);
    h = std::min(h, mask->height);
  }
  Job job{target.data.data(), size_t(target.width) * 4, source.data.data(),
          size_t(source.width) * 4, w, h, op, mode, mask, std::nullopt};
  if (box) {
    // The same rows and columns, started at the box's corner.
    const uint32_t x0 = std::min(box->x0, w), y0 = std::min(box->y0, h);
    job.width = std::min(box->x1, w) > x0 ? std::min(box->x1, w) - x0 : 0;
    job.height = std::min(box->y1, h) > y0 ? std::min(box->y1, h) - y0 : 0;
    job.target += y0 * job.target_row + size_t(x0) * 4;
    job.source += y0 * job.source_row + size_t(x0) * 4;
    if (mask) {
      job.shifted = *mask;
      job.shifted->bytes += y0 * mask->row_bytes + size_t(x0) * mask->step;
    }
  }
  if (job.width == 0 || job.height == 0) return std::nullopt;
  return job;
}

inline uint32_t coverage(const Job& job, uint32_t x, uint32_t y) {
  uint32_t m = job.opacity;
  if (job.mask) m = mul8(job.mask->bytes[y * job.mask->row_bytes + size_t(x) * job.mask->step], m);
  return m;
}

void run_slow(const Job& job, uint32_t x0, uint32_t y) {
  uint8_t* d = job.target + y * job.target_row;
  const uint8_t* s = job.source + y * job.source_row;
  for (uint32_t x = x0; x < job.width; ++x) {
    uint32_t m = coverage(job, x, y);
    if (m != 0) blend_pixel(d + 4 * x, s + 4 * x, m, job.mode);
  }
}

// ---- Eight pixels at a time, with AVX2 ----
//
// Sixteen 16-bit lanes hold four pixels. x * a / 255 rounded is mulhi(x * a + 128, 257), exact
// for 8-bit operands; the blend formulas are those of blend_pixel rearranged so that every
// intermediate fits 16 bits and the bytes come out the same: screen, darken and lighten need
// one rounding of a sum whose other terms are multiples of 255, and overlay's sum lies in
// 0..255*255 for premultiplied input, so its wrap-around 16-bit terms still add up exactly.
// The final pack saturates at 255 where blend_pixel clamps.

#if VX_HAVE_AVX2
VX_AVX2_BEGIN

VX_INLINE __m256i mul8v(__m256i x, __m256i a) {
  __m256i t = _mm256_add_epi16(_mm256_mullo_epi16(x, a), _mm256_set1_epi16(128));
  return _mm256_mulhi_epu16(t, _mm256_set1_epi16(257));
}

VX_INLINE __m256i div255v(__m256i t) {
  return _mm256_mulhi_epu16(_mm256_add_epi16(t, _mm256_set1_epi16(128)), _mm256_set1_epi16(257));
}

// Each pixel's alpha (16-bit lanes 3 and 7 of each 128-bit half) over its four lanes.
VX_INLINE __m256i alphas(__m256i pixels) {
  const __m256i pick = _mm256_setr_epi8(6, 7, 6, 7, 6, 7, 6, 7, 14, 15, 14, 15, 14, 15, 14, 15,
                                        6, 7, 6, 7, 6, 7, 6, 7, 14, 15, 14, 15, 14, 15, 14, 15);
  return _mm256_shuffle_epi8(pixels, pick);
}

template <BlendMode M>
VX_INLINE __m256i blend4(__m256i s, __m256i d) {
  const __m256i full = _mm256_set1_epi16(255);
  __m256i sa = alphas(s), da = alphas(d);
  __m256i isa = _mm256_sub_epi16(full, sa), ida = _mm256_sub_epi16(full, da);
  if constexpr (M == BlendMode::Normal) {
    return _mm256_add_epi16(s, mul8v(d, isa));
  } else if constexpr (M == BlendMode::Multiply) {
    __m256i ss = _mm256_min_epu16(_mm256_add_epi16(mul8v(s, ida), mul8v(d, isa)), full);
    return _mm256_add_epi16(mul8v(d, s), ss);
  } else if constexpr (M == BlendMode::Screen) {
    return _mm256_sub_epi16(_mm256_add_epi16(s, d), mul8v(s, d));
  } else if constexpr (M == BlendMode::Darken) {
    return _mm256_min_epu16(_mm256_add_epi16(s, mul8v(d, isa)), _mm256_add_epi16(d, mul8v(s, ida)));
  } else if constexpr (M == BlendMode::Lighten) {
    return _mm256_max_epu16(_mm256_add_epi16(s, mul8v(d, isa)), _mm256_add_epi16(d, mul8v(s, ida)));
  } else {
    // (1 - sa) d + (1 - da) s + B(s, d) regrouped, so that three products serve both branches:
    // with T = 255 (s + d), e = 2d - da and X = s e - sa d (= 2 s d - sa d - da s), the sum is
    // T + X where 2d < da, that is where e < 0, and T - X - sa da elsewhere.
    __m256i t = _mm256_mullo_epi16(_mm256_add_epi16(s, d), full);
    __m256i e = _mm256_sub_epi16(_mm256_slli_epi16(d, 1), da);
    __m256i x = _mm256_sub_epi16(_mm256_mullo_epi16(s, e), _mm256_mullo_epi16(sa, d));
    __m256i low = _mm256_add_epi16(t, x);
    __m256i high = _mm256_sub_epi16(_mm256_sub_epi16(t, x), _mm256_mullo_epi16(sa, da));
    __m256i is_low = _mm256_srai_epi16(e, 15);
    // The alpha lanes need no formula of their own: there d = da, so e >= 0, and the high
    // branch is 255 sa + 255 da - sa da, the reference's alpha before its rounding.
    return div255v(_mm256_blendv_epi8(high, low, is_low));
  }
}

// The coverage of eight pixels, each over its four lanes, laid out as the pixels are unpacked
// (within each 128-bit half): pixels 0, 1, 4, 5 and 2, 3, 6, 7.
VX_INLINE void spread(__m128i cov8, __m256i& lo, __m256i& hi) {
  const __m128i first = _mm_setr_epi8(0, 0, 0, 0, 1, 1, 1, 1, 4, 4, 4, 4, 5, 5, 5, 5);
  const __m128i second = _mm_setr_epi8(2, 2, 2, 2, 3, 3, 3, 3, 6, 6, 6, 6, 7, 7, 7, 7);
  lo = _mm256_cvtepu8_epi16(_mm_shuffle_epi8(cov8, first));
  hi = _mm256_cvtepu8_epi16(_mm_shuffle_epi8(cov8, second));
}

template <BlendMode M>
[[gnu::noinline]] void run_rows_avx2(const Job& job) {
  uint8_t* const target = job.target;
  const uint8_t* const source = job.source;
  const size_t target_row = job.target_row, source_row = job.source_row;
  const uint32_t width = job.width, height = job.height;
  const uint8_t* const mask = job.mask ? job.mask->bytes : nullptr;
  const size_t mask_row = job.mask ? job.mask->row_bytes : 0;
  const bool raster_mask = job.mask && job.mask->step == 4;
  const bool faded = job.opacity != 255;
  const __m256i opacity = _mm256_set1_epi16(job.opacity);
  const __m256i alpha_bytes = _mm256_set1_epi32(int32_t(0xFF000000u));
  const __m256i zero = _mm256_setzero_si256();
  for (uint32_t y = 0; y < height; ++y) {
    uint8_t* drow = target + y * target_row;
    const uint8_t* srow = source + y * source_row;
    const uint8_t* mrow = mask ? mask + y * mask_row : nullptr;
    uint32_t x = 0;
    for (; x + 8 <= width; x += 8) {
      __m256i s8 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(srow + 4 * x));
      // Clear source pixels, or no coverage, leave the target as it is in every mode.
      if (_mm256_testz_si256(s8, s8)) continue;
      // Unpacked within each 128-bit half (pixels 0, 1, 4, 5 and 2, 3, 6, 7), which the final
      // pack undoes without crossing halves.
      __m256i s_lo = _mm256_unpacklo_epi8(s8, zero);
      __m256i s_hi = _mm256_unpackhi_epi8(s8, zero);
      if (mrow) {
        __m256i m_lo, m_hi;
        if (raster_mask) {  // the alpha bytes of an RGBA raster, at offset 3 of each pixel
          __m256i px = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(mrow + 4 * size_t(x) - 3));
          if (_mm256_testz_si256(px, alpha_bytes)) continue;
          m_lo = alphas(_mm256_unpacklo_epi8(px, zero));
          m_hi = alphas(_mm256_unpackhi_epi8(px, zero));
        } else {
          __m128i cov = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(mrow + x));
          if (_mm_testz_si128(cov, cov)) continue;
          spread(cov, m_lo, m_hi);
        }
        if (faded) m_lo = mul8v(m_lo, opacity), m_hi = mul8v(m_hi, opacity);
        s_lo = mul8v(s_lo, m_lo);
        s_hi = mul8v(s_hi, m_hi);
      } else if (faded) {
        s_lo = mul8v(s_lo, opacity);
        s_hi = mul8v(s_hi, opacity);
      }
      __m256i d8 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(drow + 4 * x));
      __m256i r_lo = blend4<M>(s_lo, _mm256_unpacklo_epi8(d8, zero));
      __m256i r_hi = blend4<M>(s_hi, _mm256_unpackhi_epi8(d8, zero));
      __m256i out = _mm256_packus_epi16(r_lo, r_hi);
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(drow + 4 * x), out);
    }
    if (x < width) run_slow(job, x, y);
  }
}

VX_AVX2_END

bool has_avx2() {
  static const bool yes = __builtin_cpu_supports("avx2");
  return yes;
}

bool run_fast(const Job& job) {
  if (!has_avx2()) return false;
  switch (job.mode) {
    case BlendMode::Normal: run_rows_avx2<BlendMode::Normal>(job); break;
    case BlendMode::Multiply: run_rows_avx2<BlendMode::Multiply>(job); break;
    case BlendMode::Screen: run_rows_avx2<BlendMode::Screen>(job); break;
    case BlendMode::Overlay: run_rows_avx2<BlendMode::Overlay>(job); break;
    case BlendMode::Darken: run_rows_avx2<BlendMode::Darken>(job); break;
    case BlendMode::Lighten: run_rows_avx2<BlendMode::Lighten>(job); break;
  }
  return true;
}
#else
bool run_fast(const Job&) { return false; }
#endif

}  // namespace

void composite_pixmap(PagePixmap& target, const PagePixmap& source, double opacity,
                      BlendMode mode, const CompositeMask* mask) {
  std::optional<Job> job = plan(target, source, opacity, mode, mask);
  if (!job) return;
  bool fast_mask = !mask || mask->step == 1 || mask->step == 4;
  if (fast_mask && run_fast(*job)) return;
  for (uint32_t y = 0; y < job->height; ++y) run_slow(*job, 0, y);
}

void composite_pixmap_in(PagePixmap& target, const PagePixmap& source, double opacity,
                         BlendMode mode, const CompositeMask* mask, PixelBox box) {
  std::optional<Job> job = plan(target, source, opacity, mode, mask, box);
  if (!job) return;
  if (job->shifted) job->mask = &*job->shifted;  // set here: the job was copied out of plan()
  bool fast_mask = !mask || mask->step == 1 || mask->step == 4;
  if (fast_mask && run_fast(*job)) return;
  for (uint32_t y = 0; y < job->height; ++y) run_slow(*job, 0, y);
}

void composite_pixmap_slow(PagePixmap& target, const PagePixmap& source, double opacity,
                           BlendMode mode, const CompositeMask* mask) {
  std::optional<Job> job = plan(target, source, opacity, mode, mask);
  if (!job) return;
  for (uint32_t y = 0; y < job->height; ++y) run_slow(*job, 0, y);
}

}  // namespace vx

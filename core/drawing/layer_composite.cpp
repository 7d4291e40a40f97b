#include "core/drawing/layer_composite.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// The fast loops use GCC vector types: 32 lanes of 16 bits hold eight RGBA pixels. A 64-byte
// vector argument changes the ABI between instruction sets; every helper is inlined, so no such
// vector crosses a call.
#pragma GCC diagnostic ignored "-Wpsabi"

#if defined(__x86_64__) && defined(__linux__) && !defined(__clang__)
#define VX_CLONES [[gnu::target_clones("avx2", "default")]]
#else
#define VX_CLONES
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
};

std::optional<Job> plan(PagePixmap& target, const PagePixmap& source, double opacity,
                        BlendMode mode, const CompositeMask* mask) {
  uint8_t op = opacity_byte(opacity);
  if (op == 0) return std::nullopt;
  if (target.data.size() != size_t(target.width) * target.height * 4) return std::nullopt;
  if (source.data.size() != size_t(source.width) * source.height * 4) return std::nullopt;
  uint32_t w = std::min(target.width, source.width), h = std::min(target.height, source.height);
  if (mask) {
    if (!mask->bytes) return std::nullopt;
    w = std::min(w, mask->width);
    h = std::min(h, mask->height);
  }
  if (w == 0 || h == 0) return std::nullopt;
  return Job{target.data.data(), size_t(target.width) * 4, source.data.data(),
             size_t(source.width) * 4, w, h, op, mode, mask};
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

// ---- Eight pixels at a time ----

typedef uint8_t U8x32 __attribute__((vector_size(32)));
typedef uint16_t U16x32 __attribute__((vector_size(64)));

VX_INLINE U16x32 vmul(U16x32 x, U16x32 a) {
  U16x32 t = x * a + 128;  // at most 65153: no 16-bit overflow
  return (t + (t >> 8)) >> 8;
}
VX_INLINE U16x32 vdiv255(U16x32 t) {  // t at most 255 * 255
  U16x32 u = t + 128;
  return (u + (u >> 8)) >> 8;
}
VX_INLINE U16x32 vmin(U16x32 a, U16x32 b) { return a < b ? a : b; }
VX_INLINE U16x32 vmax(U16x32 a, U16x32 b) { return a > b ? a : b; }
VX_INLINE U16x32 splat(uint16_t v) { return U16x32{} + v; }

constexpr U8x32 ALPHA_LANES = {3,  3,  3,  3,  7,  7,  7,  7,  11, 11, 11, 11, 15, 15, 15, 15,
                               19, 19, 19, 19, 23, 23, 23, 23, 27, 27, 27, 27, 31, 31, 31, 31};
constexpr U8x32 PIXEL_LANES = {0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3,
                               4, 4, 4, 4, 5, 5, 5, 5, 6, 6, 6, 6, 7, 7, 7, 7};
constexpr U16x32 IS_ALPHA = {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1,
                             0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1};

// The formulas of blend_pixel rearranged for 16-bit lanes, giving the same bytes:
// screen, darken and lighten need one rounding of a sum whose other terms are multiples of
// 255, and overlay's sum lies in 0..255*255 for premultiplied input, so its 16-bit
// wrap-around terms still add up to the exact value.
template <BlendMode M>
VX_INLINE U16x32 blend8(U16x32 s, U16x32 d, U16x32 sa, U16x32 da) {
  U16x32 isa = 255 - sa, ida = 255 - da, r;
  if constexpr (M == BlendMode::Normal) {
    r = s + vmul(d, isa);
  } else if constexpr (M == BlendMode::Multiply) {
    U16x32 ss = vmin(vmul(s, ida) + vmul(d, isa), splat(255));
    r = vmul(d, s) + ss;
  } else if constexpr (M == BlendMode::Screen) {
    r = s + d - vmul(s, d);
  } else if constexpr (M == BlendMode::Darken) {
    r = vmin(s + vmul(d, isa), d + vmul(s, ida));
  } else if constexpr (M == BlendMode::Lighten) {
    r = vmax(s + vmul(d, isa), d + vmul(s, ida));
  } else {
    U16x32 base = isa * d + ida * s;
    U16x32 low = base + 2 * s * d;
    U16x32 high = base + sa * da - 2 * ((da - d) * (sa - s));
    U16x32 colour = vdiv255(2 * d < da ? low : high);
    U16x32 alpha = sa + da - vmul(sa, da);
    r = IS_ALPHA != 0 ? alpha : colour;
  }
  return vmin(r, splat(255));
}

template <BlendMode M>
VX_INLINE void run_rows(const Job& job) {
  const bool scaled = job.opacity != 255 || job.mask;
  for (uint32_t y = 0; y < job.height; ++y) {
    uint8_t* drow = job.target + y * job.target_row;
    const uint8_t* srow = job.source + y * job.source_row;
    const uint8_t* mrow = job.mask ? job.mask->bytes + y * job.mask->row_bytes : nullptr;
    uint32_t x = 0;
    for (; x + 8 <= job.width; x += 8) {
      U8x32 s8, d8;
      std::memcpy(&s8, srow + 4 * x, 32);
      U16x32 s = __builtin_convertvector(s8, U16x32);
      if (scaled) {
        U8x32 cov{};
        if (mrow) {
          if (job.mask->step == 1) {
            std::memcpy(&cov, mrow + x, 8);
          } else {
            for (int i = 0; i < 8; ++i) cov[i] = mrow[size_t(x + i) * job.mask->step];
          }
          uint64_t any;
          std::memcpy(&any, &cov, 8);
          if (any == 0) continue;
        } else {
          for (int i = 0; i < 8; ++i) cov[i] = 255;
        }
        U16x32 m = __builtin_convertvector(__builtin_shuffle(cov, PIXEL_LANES), U16x32);
        if (job.opacity != 255) m = vmul(m, splat(job.opacity));
        s = vmul(s, m);
        s8 = __builtin_convertvector(s, U8x32);
      }
      // Clear source pixels leave the target as it is in every mode.
      uint64_t words[4];
      std::memcpy(words, &s8, 32);
      if ((words[0] | words[1] | words[2] | words[3]) == 0) continue;
      std::memcpy(&d8, drow + 4 * x, 32);
      U16x32 d = __builtin_convertvector(d8, U16x32);
      U16x32 sa = __builtin_convertvector(__builtin_shuffle(s8, ALPHA_LANES), U16x32);
      U16x32 da = __builtin_convertvector(__builtin_shuffle(d8, ALPHA_LANES), U16x32);
      U8x32 out = __builtin_convertvector(blend8<M>(s, d, sa, da), U8x32);
      std::memcpy(drow + 4 * x, &out, 32);
    }
    if (x < job.width) run_slow(job, x, y);
  }
}

VX_CLONES void run_fast(const Job& job) {
  switch (job.mode) {
    case BlendMode::Normal: return run_rows<BlendMode::Normal>(job);
    case BlendMode::Multiply: return run_rows<BlendMode::Multiply>(job);
    case BlendMode::Screen: return run_rows<BlendMode::Screen>(job);
    case BlendMode::Overlay: return run_rows<BlendMode::Overlay>(job);
    case BlendMode::Darken: return run_rows<BlendMode::Darken>(job);
    case BlendMode::Lighten: return run_rows<BlendMode::Lighten>(job);
  }
}

}  // namespace

void composite_pixmap(PagePixmap& target, const PagePixmap& source, double opacity,
                      BlendMode mode, const CompositeMask* mask) {
  if (std::optional<Job> job = plan(target, source, opacity, mode, mask)) run_fast(*job);
}

void composite_pixmap_slow(PagePixmap& target, const PagePixmap& source, double opacity,
                           BlendMode mode, const CompositeMask* mask) {
  std::optional<Job> job = plan(target, source, opacity, mode, mask);
  if (!job) return;
  for (uint32_t y = 0; y < job->height; ++y) run_slow(*job, 0, y);
}

}  // namespace vx

// The union rasteriser behind fill_dab_path: a stroke's dab circles become one coverage mask
// (exact spans on sub-rows), composited once with the stroke's paint.
#include "core/drawing/brush.h"

#include "core/drawing/avx2_region.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <numbers>
#include <tuple>

#ifdef __SSE2__
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#define VX_BRUSH_AVX2 1
#include <immintrin.h>
#else
#define VX_BRUSH_AVX2 0
#endif

namespace vx {

// ---- Union rasteriser ----
//
// SUB_ROWS sample rows per pixel row. Each circle in path order gives one interval on every
// sample row it crosses, merged into that row's open span while they overlap (neighbouring dabs
// nearly always do); a disjoint interval closes the span into the row's list. Then, row by row,
// each sample row's spans are merged into disjoint ones and each adds its exact length (to 1/256
// pixel) to the columns it crosses, so a pixel's coverage is that of the union, never more than
// full however many circles overlap there. The row is composited in one pass with pixman's 8-bit
// arithmetic, as cairo's fill would, so covered interiors come out byte for byte the same.

namespace {

// With eight sample rows a pixel's coverage stays nearer the exact area than cairo's fill of the
// same circles (flattened to 0.1 pixel) at every dab size we tried, for half the cost of fifteen.
constexpr int SUB_ROWS = 8;
constexpr int SUB_X = 256;  // horizontal precision: 1/256 pixel
constexpr int FULL = SUB_ROWS * SUB_X;
constexpr float ROW_STEP = 1.0f / SUB_ROWS;
constexpr uint32_t NO_SPAN = UINT32_MAX;
// Up to this radius, intervals are worked out in float: positions within the box (under 2^23
// sub-pixel units) keep 1/256 pixel. Beyond it, in double, as cancellation in cx - h needs.
constexpr float FLOAT_RADIUS = 4096;

struct ClosedSpan {
  float a, b;     // [a, b) in 1/256 pixel from the box's left edge
  uint32_t next;  // the sample row's previous closed span, or NO_SPAN
};

// Buffers kept from stroke to stroke (one set per thread): once grown, a fill allocates nothing.
struct UnionScratch {
  std::vector<float> open_a, open_b;  // per sample row of the box: its open span; a > b: none
  std::vector<uint32_t> closed_head;  // per sample row: its latest closed span, or NO_SPAN
  std::vector<ClosedSpan> closed;
  std::vector<std::pair<float, float>> row_spans;  // one sample row's spans while merging them
  std::vector<int32_t> cover;             // per column: change in coverage from the column before
  std::vector<uint8_t> mask;              // one row's coverage as alpha
  std::vector<std::pair<int, int>> runs;  // one row's runs of covered columns
};

UnionScratch& union_scratch() {
  thread_local UnionScratch scratch;
  return scratch;
}

// The sample rows of the box while circles are added; the arrays keep their size meanwhile.
struct SampleRows {
  float* open_a;
  float* open_b;
  uint32_t* closed_head;
  std::vector<ClosedSpan>* closed;

  // Merges the interval [a, b) into row j's open span, or closes that span and opens this one
  // when they are disjoint.
  void merge(size_t j, float a, float b) {
    if (!(a < b)) return;
    float &oa = open_a[j], &ob = open_b[j];
    if (a <= ob && b >= oa) {
      oa = std::min(oa, a);
      ob = std::max(ob, b);
      return;
    }
    if (oa < ob) {
      closed->push_back({oa, ob, closed_head[j]});
      closed_head[j] = uint32_t(closed->size() - 1);
    }
    oa = a;
    ob = b;
  }
};

#if VX_BRUSH_AVX2
bool brush_has_avx2() {
  static const bool yes = __builtin_cpu_supports("avx2");
  return yes;
}

VX_AVX2_BEGIN

// add_circle_float's vector loop eight rows at a time, each lane computed as there, over whole
// blocks of the rows that loop works (n rounded up to four), so that exactly the same rows are
// touched. Returns where it stopped.
[[gnu::noinline]] size_t add_circle_rows_avx2(SampleRows rows, float dx, float dy0, float r,
                                              size_t j, size_t n, float limit) {
  const size_t rows_done = (n + 3) / 4 * 4;
  const __m256 lanes = _mm256_setr_ps(0, 1, 2, 3, 4, 5, 6, 7), step = _mm256_set1_ps(ROW_STEP);
  const __m256 vdx = _mm256_set1_ps(dx), vdy0 = _mm256_set1_ps(dy0), vr = _mm256_set1_ps(r);
  const __m256 zero = _mm256_setzero_ps(), vlimit = _mm256_set1_ps(limit);
  const __m256 unit = _mm256_set1_ps(SUB_X);
  size_t i = 0;
  for (; i + 8 <= rows_done; i += 8) {
    const __m256 row = _mm256_add_ps(_mm256_set1_ps(float(i)), lanes);
    const __m256 dy = _mm256_add_ps(vdy0, _mm256_mul_ps(row, step));
    const __m256 h2 = _mm256_mul_ps(_mm256_sub_ps(vr, dy), _mm256_add_ps(vr, dy));
    const __m256 h = _mm256_sqrt_ps(_mm256_max_ps(h2, zero));
    const __m256 a =
        _mm256_min_ps(_mm256_max_ps(_mm256_mul_ps(_mm256_sub_ps(vdx, h), unit), zero), vlimit);
    const __m256 b =
        _mm256_min_ps(_mm256_max_ps(_mm256_mul_ps(_mm256_add_ps(vdx, h), unit), zero), vlimit);
    float* pa = rows.open_a + j + i;
    float* pb = rows.open_b + j + i;
    const __m256 oa = _mm256_loadu_ps(pa), ob = _mm256_loadu_ps(pb);
    const __m256 filled = _mm256_cmp_ps(a, b, _CMP_LT_OQ);
    const __m256 joins = _mm256_or_ps(
        _mm256_and_ps(_mm256_cmp_ps(a, ob, _CMP_LE_OQ), _mm256_cmp_ps(b, oa, _CMP_GE_OQ)),
        _mm256_cmp_ps(oa, ob, _CMP_GT_OQ));  // none open: min, max take a, b
    if (_mm256_movemask_ps(_mm256_andnot_ps(joins, filled)) == 0) {
      _mm256_storeu_ps(pa, _mm256_blendv_ps(oa, _mm256_min_ps(oa, a), filled));
      _mm256_storeu_ps(pb, _mm256_blendv_ps(ob, _mm256_max_ps(ob, b), filled));
      continue;
    }
    alignas(32) float la[8], lb[8];
    _mm256_store_ps(la, a);
    _mm256_store_ps(lb, b);
    for (int k = 0; k < 8; ++k) rows.merge(j + i + k, la[k], lb[k]);
  }
  return i;
}

VX_AVX2_END
#endif

// The intervals of a circle of radius r <= FLOAT_RADIUS on the n sample rows from j, the first
// of which lies dy0 below the centre; dx is the centre's distance from the box's left edge and
// limit the box's width, in 1/256 pixel. The vector loop computes exactly what the scalar one
// does, four rows at a time, and may run up to three rows past n: a row past the circle gives an
// empty interval, and one past the box lands in the arrays' padding. Where all four intervals
// merge into their open spans (or open them), it merges them at once.
void add_circle_float(SampleRows rows, float dx, float dy0, float r, size_t j, size_t n,
                      float limit, bool vector) {
  size_t i = vector ? 0 : n;  // the scalar loop alone: the reference for the vector ones
#if VX_BRUSH_AVX2
  if (vector && brush_has_avx2()) i = add_circle_rows_avx2(rows, dx, dy0, r, j, n, limit);
#endif
#ifdef __SSE2__
  const __m128 lanes = _mm_set_ps(3, 2, 1, 0), step = _mm_set1_ps(ROW_STEP);
  const __m128 vdx = _mm_set1_ps(dx), vdy0 = _mm_set1_ps(dy0), vr = _mm_set1_ps(r);
  const __m128 zero = _mm_setzero_ps(), vlimit = _mm_set1_ps(limit), unit = _mm_set1_ps(SUB_X);
  for (; i < n; i += 4) {
    const __m128 dy = _mm_add_ps(vdy0, _mm_mul_ps(_mm_add_ps(_mm_set1_ps(float(i)), lanes), step));
    const __m128 h2 = _mm_mul_ps(_mm_sub_ps(vr, dy), _mm_add_ps(vr, dy));
    const __m128 h = _mm_sqrt_ps(_mm_max_ps(h2, zero));
    const __m128 a = _mm_min_ps(_mm_max_ps(_mm_mul_ps(_mm_sub_ps(vdx, h), unit), zero), vlimit);
    const __m128 b = _mm_min_ps(_mm_max_ps(_mm_mul_ps(_mm_add_ps(vdx, h), unit), zero), vlimit);
    float* pa = rows.open_a + j + i;
    float* pb = rows.open_b + j + i;
    const __m128 oa = _mm_loadu_ps(pa), ob = _mm_loadu_ps(pb);
    const __m128 filled = _mm_cmplt_ps(a, b);
    const __m128 joins = _mm_or_ps(_mm_and_ps(_mm_cmple_ps(a, ob), _mm_cmpge_ps(b, oa)),
                                   _mm_cmpgt_ps(oa, ob));  // none open: min, max take a, b
    if (_mm_movemask_ps(_mm_andnot_ps(joins, filled)) == 0) {
      _mm_storeu_ps(pa,
                    _mm_or_ps(_mm_and_ps(filled, _mm_min_ps(oa, a)), _mm_andnot_ps(filled, oa)));
      _mm_storeu_ps(pb,
                    _mm_or_ps(_mm_and_ps(filled, _mm_max_ps(ob, b)), _mm_andnot_ps(filled, ob)));
      continue;
    }
    alignas(16) float la[4], lb[4];
    _mm_store_ps(la, a);
    _mm_store_ps(lb, b);
    for (int k = 0; k < 4; ++k) rows.merge(j + i + k, la[k], lb[k]);
  }
#endif
  if (!vector) i = 0;
  for (; i < n; ++i) {
    const float dy = dy0 + float(i) * ROW_STEP;
    const float h = std::sqrt(std::max((r - dy) * (r + dy), 0.0f));
    rows.merge(j + i, std::min(std::max((dx - h) * SUB_X, 0.0f), limit),
               std::min(std::max((dx + h) * SUB_X, 0.0f), limit));
  }
}

// The same in double, for circles too large for float.
void add_circle_double(SampleRows rows, double dx, double dy0, double r, size_t j, size_t n,
                       double limit) {
  for (size_t i = 0; i < n; ++i) {
    const double dy = dy0 + double(i) / SUB_ROWS;
    const double h = std::sqrt(std::max((r - dy) * (r + dy), 0.0));
    rows.merge(j + i, float(std::clamp((dx - h) * SUB_X, 0.0, limit)),
               float(std::clamp((dx + h) * SUB_X, 0.0, limit)));
  }
}

// Sorts pairs: by insertion while they are few (the usual case), else in n log n, as a stroke
// that crosses a row thousands of times gives thousands of pieces.
template <class T>
void sort_few(std::vector<T>& v) {
  if (v.size() > 24) {
    std::sort(v.begin(), v.end());
    return;
  }
  for (size_t i = 1; i < v.size(); ++i)
    for (size_t k = i; k > 0 && v[k] < v[k - 1]; --k) std::swap(v[k], v[k - 1]);
}

// One pixel row's coverage deltas, in 1/256 pixel per sample row: column x is covered by the
// sum of cover[0..x], which is zero outside the runs of columns whose deltas changed.
struct RowCover {
  int32_t* cover;
  std::vector<std::pair<int, int>>* runs;  // [first, end) columns, possibly overlapping

  // A disjoint span from A to B covers column A / 256 by 256 - A % 256, the columns after it
  // fully and column B / 256 by B % 256: four changes.
  void add(float fa_, float fb_) {
    const uint32_t a = uint32_t(fa_ + 0.5f), b = uint32_t(fb_ + 0.5f);
    const uint32_t ia = a / SUB_X, fa = a % SUB_X, ib = b / SUB_X, fb = b % SUB_X;
    cover[ia] += int32_t(SUB_X - fa);
    cover[ia + 1] += int32_t(fa);
    cover[ib] += int32_t(fb) - SUB_X;
    cover[ib + 1] -= int32_t(fb);
    const int first = int(ia), end = int(ib) + 2;
    // A row has few separate pieces and a span nearly always joins one of them. Where a stroke
    // crosses the row thousands of times, searching them all would be quadratic: beyond a few,
    // only the run made last is tried, and merge_runs() joins the rest once the row is done.
    const size_t searched = runs->size() <= 16 ? runs->size() : 1;
    for (size_t i = runs->size() - searched; i < runs->size(); ++i) {
      auto& r = (*runs)[i];
      if (first <= r.second && end >= r.first) {
        r = {std::min(r.first, first), std::max(r.second, end)};
        return;
      }
    }
    runs->push_back({first, end});
  }

  // Sorts and merges the runs.
  void merge_runs() {
    auto& r = *runs;
    sort_few(r);
    size_t out = 0;
    for (size_t i = 1; i < r.size(); ++i) {
      if (r[i].first <= r[out].second)
        r[out].second = std::max(r[out].second, r[i].second);
      else
        r[++out] = r[i];
    }
    r.resize(std::min(r.size(), out + 1));
  }
};

// Adds the spans of sample row j, merged into disjoint ones.
void add_sample_row(UnionScratch& s, size_t j, RowCover& row) {
  const float oa = s.open_a[j], ob = s.open_b[j];
  if (s.closed_head[j] == NO_SPAN) {
    if (oa < ob) row.add(oa, ob);
    return;
  }
  auto& spans = s.row_spans;
  spans.clear();
  if (oa < ob) spans.push_back({oa, ob});
  for (uint32_t k = s.closed_head[j]; k != NO_SPAN; k = s.closed[k].next)
    spans.push_back({s.closed[k].a, s.closed[k].b});
  sort_few(spans);
  std::pair<float, float> cur = spans[0];
  for (size_t i = 1; i < spans.size(); ++i) {
    if (spans[i].first <= cur.second) {
      cur.second = std::max(cur.second, spans[i].second);
    } else {
      row.add(cur.first, cur.second);
      cur = spans[i];
    }
  }
  row.add(cur.first, cur.second);
}

// a * b / 255 rounded to the nearest, exact for bytes: pixman's MUL_UN8.
inline uint32_t mul8(uint32_t a, uint32_t b) {
  uint32_t t = a * b + 0x80;
  return (t + (t >> 8)) >> 8;
}

inline uint32_t add8(uint32_t a, uint32_t b) { return std::min(a + b, 255u); }

// The paint's premultiplied bytes in our RGBA order, rounded as cairo rounds a solid source:
// channel x alpha to 16 bits, then the top 8 bits.
std::array<uint8_t, 4> cairo_premultiplied(Rgba8 c) {
  auto to_byte = [](double v) { return uint8_t(uint16_t(v * 65535.0 + 0.5) >> 8); };
  double a = c.a / 255.0;
  return {to_byte(c.r / 255.0 * a), to_byte(c.g / 255.0 * a), to_byte(c.b / 255.0 * a), to_byte(a)};
}

enum class Blend { Over, Multiply, Clear };

// One pixel under coverage m: the source scaled by m, then over (d = s + d (1 - s.a)), multiply
// (d = s d + s (1 - d.a) + d (1 - s.a)) or clear (d = d (1 - m)), each product rounded as
// pixman rounds it and each sum saturated.
template <Blend B>
inline void composite_pixel(uint8_t* d, uint32_t m, const std::array<uint8_t, 4>& src) {
  if constexpr (B == Blend::Clear) {
    for (int c = 0; c < 4; ++c) d[c] = uint8_t(mul8(d[c], 255 - m));
  } else {
    uint32_t s[4];
    for (int c = 0; c < 4; ++c) s[c] = mul8(src[c], m);
    if constexpr (B == Blend::Over) {
      for (int c = 0; c < 4; ++c) d[c] = uint8_t(add8(s[c], mul8(d[c], 255 - s[3])));
    } else {
      const uint32_t da = d[3];
      for (int c = 0; c < 4; ++c)
        d[c] = uint8_t(add8(mul8(d[c], s[c]), add8(mul8(s[c], 255 - da), mul8(d[c], 255 - s[3]))));
    }
  }
}

#ifdef __SSE2__
// mul8 on eight 16-bit lanes.
inline __m128i mul8x8(__m128i a, __m128i b) {
  const __m128i t = _mm_add_epi16(_mm_mullo_epi16(a, b), _mm_set1_epi16(0x80));
  return _mm_srli_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), 8);
}

// Each pixel's alpha lane copied to its four lanes (two pixels of 16-bit channels).
inline __m128i alpha_lanes(__m128i v) {
  return _mm_shufflehi_epi16(_mm_shufflelo_epi16(v, 0xFF), 0xFF);
}

// composite_pixel on two pixels of 16-bit channels; m holds each pixel's coverage in its lanes.
template <Blend B>
inline __m128i composite_pair(__m128i d, __m128i m, __m128i src) {
  const __m128i full = _mm_set1_epi16(255);
  if constexpr (B == Blend::Clear) {
    return mul8x8(d, _mm_sub_epi16(full, m));
  } else {
    const __m128i s = mul8x8(src, m), s_rest = _mm_sub_epi16(full, alpha_lanes(s));
    if constexpr (B == Blend::Over) {
      return _mm_add_epi16(s, mul8x8(d, s_rest));  // packing saturates
    } else {
      const __m128i d_rest = _mm_sub_epi16(full, alpha_lanes(d));
      const __m128i sides =
          _mm_min_epi16(_mm_add_epi16(mul8x8(s, d_rest), mul8x8(d, s_rest)), full);
      return _mm_add_epi16(mul8x8(d, s), sides);
    }
  }
}
#endif

#if VX_BRUSH_AVX2
VX_AVX2_BEGIN

// mul8x8, alpha_lanes and composite_pair on four pixels at once: the same arithmetic.
[[gnu::always_inline]] inline __m256i mul8x16(__m256i a, __m256i b) {
  const __m256i t = _mm256_add_epi16(_mm256_mullo_epi16(a, b), _mm256_set1_epi16(0x80));
  return _mm256_srli_epi16(_mm256_add_epi16(t, _mm256_srli_epi16(t, 8)), 8);
}

[[gnu::always_inline]] inline __m256i alpha_lanes4(__m256i v) {
  return _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(v, 0xFF), 0xFF);
}

template <Blend B>
[[gnu::always_inline]] inline __m256i composite_quad(__m256i d, __m256i m, __m256i src) {
  const __m256i full = _mm256_set1_epi16(255);
  if constexpr (B == Blend::Clear) {
    return mul8x16(d, _mm256_sub_epi16(full, m));
  } else {
    const __m256i s = mul8x16(src, m), s_rest = _mm256_sub_epi16(full, alpha_lanes4(s));
    if constexpr (B == Blend::Over) {
      return _mm256_add_epi16(s, mul8x16(d, s_rest));  // packing saturates
    } else {
      const __m256i d_rest = _mm256_sub_epi16(full, alpha_lanes4(d));
      const __m256i sides =
          _mm256_min_epi16(_mm256_add_epi16(mul8x16(s, d_rest), mul8x16(d, s_rest)), full);
      return _mm256_add_epi16(mul8x16(d, s), sides);
    }
  }
}

// The row's pixels from `from` eight at a time; returns where it stopped. A last block of
// fewer than eight is worked whole, its extra pixels under no coverage (which leaves a pixel as
// it was), when the row holds them: pixels [0, room) may be read and written back.
template <Blend B>
[[gnu::noinline]] int composite_row_avx2(uint8_t* px, const uint8_t* mask, int from, int to,
                                         int room, uint32_t src_word) {
  const __m256i src16 = _mm256_cvtepu8_epi16(_mm_set1_epi32(int32_t(src_word)));
  // Each pixel's coverage byte over its four channels: pixels 0-3, then 4-7.
  const __m128i first = _mm_setr_epi8(0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3);
  const __m128i second = _mm_setr_epi8(4, 4, 4, 4, 5, 5, 5, 5, 6, 6, 6, 6, 7, 7, 7, 7);
  int x = from;
  for (; x < to && x + 8 <= room; x += 8) {
    uint64_t m8 = 0;
    std::memcpy(&m8, mask + x, size_t(std::min(to - x, 8)));
    if (m8 == 0) continue;
    const __m128i cov = _mm_cvtsi64_si128(int64_t(m8));
    const __m256i m_lo = _mm256_cvtepu8_epi16(_mm_shuffle_epi8(cov, first));
    const __m256i m_hi = _mm256_cvtepu8_epi16(_mm_shuffle_epi8(cov, second));
    uint8_t* p = px + size_t(x) * 4;
    const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    const __m256i lo =
        composite_quad<B>(_mm256_cvtepu8_epi16(_mm256_castsi256_si128(d)), m_lo, src16);
    const __m256i hi =
        composite_quad<B>(_mm256_cvtepu8_epi16(_mm256_extracti128_si256(d, 1)), m_hi, src16);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(p),
                        _mm256_permute4x64_epi64(_mm256_packus_epi16(lo, hi), 0xD8));
  }
  return std::min(x, to);
}

VX_AVX2_END
#endif

// Composites the row's pixels [from, to) under their alpha in `mask`; the row holds room pixels.
template <Blend B>
void composite_row(uint8_t* px, const uint8_t* mask, int from, int to, int room,
                   const std::array<uint8_t, 4>& src) {
  int x = from;
#if VX_BRUSH_AVX2
  if (brush_has_avx2())
    x = composite_row_avx2<B>(px, mask, from, to, room,
                              uint32_t(src[0]) | uint32_t(src[1]) << 8 | uint32_t(src[2]) << 16 |
                                  uint32_t(src[3]) << 24);
#endif
#ifdef __SSE2__
  const __m128i zero = _mm_setzero_si128();
  const __m128i src16 =
      _mm_unpacklo_epi8(_mm_set1_epi32(int32_t(uint32_t(src[0]) | uint32_t(src[1]) << 8 |
                                               uint32_t(src[2]) << 16 | uint32_t(src[3]) << 24)),
                        zero);
  for (; x + 4 <= to; x += 4) {
    uint32_t m4;
    std::memcpy(&m4, mask + x, 4);
    if (m4 == 0) continue;
    // Each pixel's coverage in its four 16-bit lanes: m0 x4 m1 x4, then m2 x4 m3 x4.
    const __m128i m16 = _mm_unpacklo_epi8(_mm_cvtsi32_si128(int32_t(m4)), zero);
    const __m128i pairs = _mm_unpacklo_epi16(m16, m16);
    uint8_t* p = px + size_t(x) * 4;
    const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i lo =
        composite_pair<B>(_mm_unpacklo_epi8(d, zero), _mm_unpacklo_epi32(pairs, pairs), src16);
    const __m128i hi =
        composite_pair<B>(_mm_unpackhi_epi8(d, zero), _mm_unpackhi_epi32(pairs, pairs), src16);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), _mm_packus_epi16(lo, hi));
  }
#endif
  for (; x < to; ++x)
    if (mask[x]) composite_pixel<B>(px + size_t(x) * 4, mask[x], src);
}

}  // namespace

namespace {

Blend blend_of(cairo_operator_t op) {
  return op == CAIRO_OPERATOR_CLEAR      ? Blend::Clear
         : op == CAIRO_OPERATOR_MULTIPLY ? Blend::Multiply
                                         : Blend::Over;
}

void composite_runs(Blend blend, uint8_t* px, const uint8_t* mask, int from, int end, int room,
                    const std::array<uint8_t, 4>& src) {
  switch (blend) {
    case Blend::Over: composite_row<Blend::Over>(px, mask, from, end, room, src); break;
    case Blend::Multiply: composite_row<Blend::Multiply>(px, mask, from, end, room, src); break;
    case Blend::Clear: composite_row<Blend::Clear>(px, mask, from, end, room, src); break;
  }
}

// The union's coverage on a raster of width x height, handed over run by run: on_box(x0, y0,
// box_w, box_h) once, then on_run(y, from, end, mask) for each run of columns of each box row,
// where mask[x] for x in [from, end) is the coverage as alpha (the buffer is reused after the
// call). False, and no call, when the path covers nothing there.
template <class OnBox, class OnRun>
bool union_coverage(const DabPath& path, uint32_t raster_w, uint32_t raster_h, OnBox on_box,
                    OnRun on_run, bool vector = true) {
  if (path.circles.empty() || raster_w == 0 || raster_h == 0) return false;
  const double width = raster_w, height = raster_h;
  // The box of the union on the raster, in whole pixels.
  auto on_raster = [&](const DabCircle& c) {
    const double cx = c.cx, cy = c.cy, r = c.r;
    return std::isfinite(cx) && std::isfinite(cy) && std::isfinite(r) && r > 0 && cx + r > 0 &&
           cx - r < width && cy + r > 0 && cy - r < height;
  };
  double left = width, right = 0, top = height, bottom = 0;
  for (const DabCircle& c : path.circles) {
    if (!on_raster(c)) continue;
    left = std::min(left, double(c.cx) - c.r);
    right = std::max(right, double(c.cx) + c.r);
    top = std::min(top, double(c.cy) - c.r);
    bottom = std::max(bottom, double(c.cy) + c.r);
  }
  left = std::floor(std::max(left, 0.0)), top = std::floor(std::max(top, 0.0));
  right = std::ceil(std::min(right, width)), bottom = std::ceil(std::min(bottom, height));
  if (!(left < right && top < bottom)) return false;
  const int x0 = int(left), box_w = int(right) - x0;
  const int y0 = int(top), box_h = int(bottom) - y0;
  const int64_t box_j0 = int64_t(y0) * SUB_ROWS, rows = int64_t(box_h) * SUB_ROWS;
  const double limit = double(box_w) * SUB_X;

  UnionScratch& s = union_scratch();
  const size_t padded = size_t(rows) + 8;  // room for the vector loops' overrun
  s.open_a.assign(padded, INFINITY);
  s.open_b.assign(padded, -INFINITY);
  s.closed_head.assign(padded, NO_SPAN);
  s.closed.clear();
  const SampleRows sample_rows{s.open_a.data(), s.open_b.data(), s.closed_head.data(), &s.closed};
  // Inner points get a dab from both of their segments, often the very same circle (pencil: one
  // circle apart); a repeat adds nothing to the union.
  const DabCircle* recent[2] = {nullptr, nullptr};
  for (const DabCircle& c : path.circles) {
    if ((recent[0] && c == *recent[0]) || (recent[1] && c == *recent[1])) continue;
    recent[1] = recent[0];
    recent[0] = &c;
    if (!on_raster(c)) continue;
    const double cy = c.cy, r = c.r;
    // Sample row j lies at (j + 0.5) / SUB_ROWS and crosses the circle when its distance from
    // the centre is under r: rows first..last of the box, both kept non-negative so that
    // truncation floors them.
    const double first = std::max((cy - r) * SUB_ROWS - 0.5, double(box_j0)) - double(box_j0);
    const double last =
        std::min((cy + r) * SUB_ROWS - 0.5, double(box_j0 + rows - 1)) - double(box_j0);
    if (!(first <= last)) continue;
    const size_t j = size_t(first), n = size_t(last) - j + 1;
    const double dx = double(c.cx) - x0, dy0 = (double(int64_t(j) + box_j0) + 0.5) / SUB_ROWS - cy;
    if (c.r <= FLOAT_RADIUS)
      add_circle_float(sample_rows, float(dx), float(dy0), c.r, j, n, float(limit), vector);
    else
      add_circle_double(sample_rows, dx, dy0, r, j, n, limit);
  }

  on_box(x0, y0, box_w, box_h);
  s.cover.assign(size_t(box_w) + 2, 0);
  s.mask.assign(size_t(box_w), 0);
  for (int y = 0; y < box_h; ++y) {
    s.runs.clear();
    RowCover row{s.cover.data(), &s.runs};
    for (int k = 0; k < SUB_ROWS; ++k) add_sample_row(s, size_t(y) * SUB_ROWS + k, row);
    row.merge_runs();
    for (auto [from, to] : s.runs) {
      // Deltas lie in [from, to), to <= box_w + 2; columns stop at box_w.
      const int end = std::min(to, box_w);
      int32_t run = 0;
      for (int x = from; x < end; ++x) {
        run += row.cover[x];
        s.mask[size_t(x)] = uint8_t((uint32_t(run) * 255 + FULL / 2) / FULL);
      }
      std::fill(row.cover + from, row.cover + to, 0);
      on_run(y, from, end, s.mask.data());
      std::fill(s.mask.begin() + from, s.mask.begin() + end, 0);
    }
  }
  return true;
}

}  // namespace

void fill_dab_path(PagePixmap& target, const DabPath& path, const StrokePaint& paint) {
  if (path.circles.empty()) return;
  if (paint.op != CAIRO_OPERATOR_CLEAR && paint.color.a == 0) return;
  if (paint.op != CAIRO_OPERATOR_OVER && paint.op != CAIRO_OPERATOR_MULTIPLY &&
      paint.op != CAIRO_OPERATOR_CLEAR)
    return fill_dab_path_slow(target, path, paint);  // no stroke paints so; cairo knows them all
  if (!target.is_whole()) return;
  const Blend blend = blend_of(paint.op);
  const std::array<uint8_t, 4> src = cairo_premultiplied(paint.color);
  int x0 = 0, y0 = 0, box_h = 0;
  union_coverage(
      path, target.width, target.height,
      [&](int bx, int by, int, int bh) { x0 = bx, y0 = by, box_h = bh; },
      [&](int y, int from, int end, const uint8_t* mask) {
        uint8_t* px = target.data.data() + (size_t(y0 + y) * target.width + size_t(x0)) * 4;
        // The raster is seldom in cache where a stroke lands: ask for the next row's bytes
        // about here while this one is worked on.
        if (y + 1 < box_h)
          for (int x = from; x < end; x += 16)
            __builtin_prefetch(px + size_t(target.width + x) * 4, 1);
        composite_runs(blend, px, mask, from, end, int(target.width) - x0, src);
      });
}

namespace {

DabCoverage coverage_of(const DabPath& path, uint32_t width, uint32_t height, bool vector) {
  DabCoverage c;
  c.raster_width = width;
  c.raster_height = height;
  union_coverage(
      path, width, height,
      [&](int bx, int by, int bw, int bh) {
        c.x0 = bx, c.y0 = by, c.width = bw, c.height = bh;
        c.row_runs.assign(size_t(bh) + 1, 0);
      },
      [&](int y, int from, int end, const uint8_t* mask) {
        c.row_runs[size_t(y) + 1] = uint32_t(c.runs.size() + 1);
        c.runs.push_back({from, end, uint32_t(c.mask.size())});
        c.mask.insert(c.mask.end(), mask + from, mask + end);
      },
      vector);
  // Rows without runs start where the row before them ended.
  for (size_t y = 1; y < c.row_runs.size(); ++y)
    c.row_runs[y] = std::max(c.row_runs[y], c.row_runs[y - 1]);
  return c;
}

}  // namespace

DabCoverage dab_path_coverage(const DabPath& path, uint32_t width, uint32_t height) {
  return coverage_of(path, width, height, true);
}

DabCoverage dab_path_coverage_scalar(const DabPath& path, uint32_t width, uint32_t height) {
  return coverage_of(path, width, height, false);
}

void composite_dab_coverage(PagePixmap& target, const DabCoverage& coverage,
                            const StrokePaint& paint) {
  if (coverage.runs.empty()) return;
  if (paint.op != CAIRO_OPERATOR_CLEAR && paint.color.a == 0) return;
  if (paint.op != CAIRO_OPERATOR_OVER && paint.op != CAIRO_OPERATOR_MULTIPLY &&
      paint.op != CAIRO_OPERATOR_CLEAR)
    return;
  if (!target.is_whole() || target.width != coverage.raster_width ||
      target.height != coverage.raster_height)
    return;
  const Blend blend = blend_of(paint.op);
  const std::array<uint8_t, 4> src = cairo_premultiplied(paint.color);
  for (int y = 0; y < coverage.height; ++y) {
    uint8_t* px =
        target.data.data() + (size_t(coverage.y0 + y) * target.width + size_t(coverage.x0)) * 4;
    for (uint32_t k = coverage.row_runs[size_t(y)]; k < coverage.row_runs[size_t(y) + 1]; ++k) {
      const DabCoverage::Run& r = coverage.runs[k];
      composite_runs(blend, px + size_t(r.from) * 4, coverage.mask.data() + r.mask, 0,
                     r.end - r.from, int(target.width) - coverage.x0 - r.from, src);
    }
  }
}

}  // namespace vx

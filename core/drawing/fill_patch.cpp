#include "core/drawing/fill_patch.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <optional>
#include <vector>

#include "core/drawing/raster_math.h"

namespace vx {

namespace {

// Accepts a source pixel whose four bytes each lie within the tolerance of the seed's.
struct Matcher {
  uint8_t lo[4] = {}, span[4] = {};
  bool none = false;  // a negative tolerance accepts nothing

  bool operator()(const uint8_t* p) const {
    return !none && uint8_t(p[0] - lo[0]) <= span[0] && uint8_t(p[1] - lo[1]) <= span[1] &&
           uint8_t(p[2] - lo[2]) <= span[2] && uint8_t(p[3] - lo[3]) <= span[3];
  }
};

struct Flood {
  uint32_t w = 0, h = 0;
  const uint8_t* src = nullptr;
  uint8_t* dst = nullptr;
  uint32_t sx = 0, sy = 0;
  Matcher match;
  uint8_t colour[4] = {};
  uint8_t* written = nullptr;  // a byte per pixel, set where the fill writes, when asked

  void paint(size_t index) const {
    std::memcpy(dst + 4 * index, colour, 4);
    if (written) written[index] = 1;
  }
};

std::optional<Flood> set_up(PagePixmap& target, const PagePixmap& source, const ColorPatch& patch,
                            float scale) {
  if (&target == &source || target.width != source.width || target.height != source.height ||
      target.width == 0 || target.height == 0)
    return std::nullopt;
  size_t bytes = size_t(target.width) * target.height * 4;
  if (target.data.size() != bytes || source.data.size() != bytes) return std::nullopt;
  Flood f;
  f.w = target.width;
  f.h = target.height;
  f.src = source.data.data();
  f.dst = target.data.data();
  f.sx = uint32_t(std::clamp<int64_t>(round_to_i32(float(patch.seed_x) * scale), 0, f.w - 1));
  f.sy = uint32_t(std::clamp<int64_t>(round_to_i32(float(patch.seed_y) * scale), 0, f.h - 1));
  const uint8_t* ref = f.src + 4 * (size_t(f.sy) * f.w + f.sx);
  int64_t tol = round_to_i32(patch.threshold * 255.0f);
  f.match.none = tol < 0;
  for (int c = 0; c < 4; ++c) {
    int64_t lo = std::max<int64_t>(ref[c] - tol, 0), hi = std::min<int64_t>(ref[c] + tol, 255);
    f.match.lo[c] = uint8_t(lo);
    f.match.span[c] = uint8_t(std::max<int64_t>(hi - lo, 0));
  }
  Rgba8 c = premultiply(parse_hex_color(patch.hex));
  f.colour[0] = c.r, f.colour[1] = c.g, f.colour[2] = c.b, f.colour[3] = c.a;
  return f;
}

struct Point {
  int32_t x, y;
};

// Breadth-first search, exact to the cap: the queue doubles as the list of filled pixels, since
// pixels leave a first-in first-out queue in the order they entered it. The state map has a
// one-pixel border that is never accepted, so neighbours need no bounds tests, and it caches
// refusals (the source never changes, so a refused pixel would be refused again).
void flood_breadth_first(const Flood& f, size_t cap) {
  enum : uint8_t { UNSEEN = 0, ACCEPTED = 1, REFUSED = 2, BORDER = 3 };
  const size_t pw = size_t(f.w) + 2;  // padded row
  std::vector<uint8_t> state(pw * (size_t(f.h) + 2), UNSEEN);
  std::fill_n(state.begin(), pw, BORDER);
  std::fill_n(state.end() - std::ptrdiff_t(pw), pw, BORDER);
  for (size_t y = 1; y <= f.h; ++y) state[y * pw] = state[y * pw + pw - 1] = BORDER;

  struct Entry {
    uint32_t padded, index;  // the same pixel in the state map and in the rasters
  };
  std::vector<Entry> queue;
  queue.reserve(std::min<size_t>(size_t(f.w) * f.h, cap + 4 * (size_t(f.w) + f.h)));
  const size_t seed = size_t(f.sy) * f.w + f.sx;
  state[(f.sy + 1) * pw + f.sx + 1] = ACCEPTED;
  queue.push_back({uint32_t((f.sy + 1) * pw + f.sx + 1), uint32_t(seed)});
  // Neighbours in the order left, right, up, down, as steps in both maps.
  const int64_t step_padded[4] = {-1, 1, -int64_t(pw), int64_t(pw)};
  const int64_t step_index[4] = {-1, 1, -int64_t(f.w), int64_t(f.w)};
  size_t head = 0;
  while (head < queue.size()) {
    Entry e = queue[head++];
    f.paint(e.index);
    if (head >= cap) break;
    for (int k = 0; k < 4; ++k) {
      size_t p = size_t(int64_t(e.padded) + step_padded[k]);
      if (state[p] != UNSEEN) continue;
      size_t i = size_t(int64_t(e.index) + step_index[k]);
      if (f.match(f.src + 4 * i)) {
        state[p] = ACCEPTED;
        queue.push_back({uint32_t(p), uint32_t(i)});
      } else {
        state[p] = REFUSED;
      }
    }
  }
  // The rim: neighbours of the filled pixels that were not accepted (accepted ones still queued
  // stay unwritten).
  for (size_t k = 0; k < head; ++k) {
    Entry e = queue[k];
    for (int n = 0; n < 4; ++n) {
      size_t p = size_t(int64_t(e.padded) + step_padded[n]);
      if (state[p] == ACCEPTED || state[p] == BORDER) continue;
      f.paint(size_t(int64_t(e.index) + step_index[n]));
    }
  }
}

struct Bounds {
  uint32_t x0, y0, x1, y1;  // inclusive
};

// Marks the whole region span by span, without writing. False as soon as it holds more than
// cap pixels: then only the breadth-first order says which pixels are filled. Below the cap
// the order plays no part, so this gives the same pixels.
bool mark_spans(const Flood& f, std::vector<uint8_t>& marked, size_t cap, Bounds& b) {
  std::vector<Point> stack;
  stack.reserve(1024);
  stack.push_back({int32_t(f.sx), int32_t(f.sy)});
  size_t count = 0;
  b = {f.sx, f.sy, f.sx, f.sy};
  while (!stack.empty()) {
    Point p = stack.back();
    stack.pop_back();
    uint8_t* mrow = marked.data() + size_t(p.y) * f.w;
    const uint8_t* srow = f.src + size_t(p.y) * f.w * 4;
    if (mrow[p.x]) continue;
    // Pushed pixels were tested when pushed; the seed is taken untested.
    uint32_t x0 = uint32_t(p.x), x1 = uint32_t(p.x);
    while (x0 > 0 && !mrow[x0 - 1] && f.match(srow + 4 * (x0 - 1))) --x0;
    while (x1 + 1 < f.w && !mrow[x1 + 1] && f.match(srow + 4 * (x1 + 1))) ++x1;
    std::memset(mrow + x0, 1, x1 - x0 + 1);
    count += x1 - x0 + 1;
    if (count > cap) return false;
    b = {std::min(b.x0, x0), std::min(b.y0, uint32_t(p.y)), std::max(b.x1, x1),
         std::max(b.y1, uint32_t(p.y))};
    for (int32_t ny : {p.y - 1, p.y + 1}) {
      if (ny < 0 || ny >= int32_t(f.h)) continue;
      const uint8_t* nm = marked.data() + size_t(ny) * f.w;
      const uint8_t* ns = f.src + size_t(ny) * f.w * 4;
      bool in_run = false;
      for (uint32_t x = x0; x <= x1; ++x) {
        bool ok = !nm[x] && f.match(ns + 4 * x);
        if (ok && !in_run) stack.push_back({int32_t(x), ny});
        in_run = ok;
      }
    }
  }
  return true;
}

// Writes the region and its rim: every pixel that is marked or has a marked 4-neighbour.
void paint_region(const Flood& f, const std::vector<uint8_t>& marked, const Bounds& b) {
  uint32_t y0 = b.y0 > 0 ? b.y0 - 1 : 0, y1 = std::min(b.y1 + 1, f.h - 1);
  uint32_t x0 = b.x0 > 0 ? b.x0 - 1 : 0, x1 = std::min(b.x1 + 1, f.w - 1);
  for (uint32_t y = y0; y <= y1; ++y) {
    const uint8_t* m = marked.data() + size_t(y) * f.w;
    const uint8_t* up = y > 0 ? m - f.w : nullptr;
    const uint8_t* down = y + 1 < f.h ? m + f.w : nullptr;
    auto hit = [&](uint32_t x) {
      return m[x] | (x > 0 ? m[x - 1] : 0) | (x + 1 < f.w ? m[x + 1] : 0) | (up ? up[x] : 0) |
             (down ? down[x] : 0);
    };
    uint32_t x = x0;
    while (x <= x1) {
      // Eight columns with nothing marked on them, above, below or beside them are passed at
      // once: most of a region's box is outside it.
      if (x > 0 && x + 8 < f.w && x + 7 <= x1) {
        uint64_t here, above = 0, below = 0;
        std::memcpy(&here, m + x, 8);
        if (up) std::memcpy(&above, up + x, 8);
        if (down) std::memcpy(&below, down + x, 8);
        if ((here | above | below | m[x - 1] | m[x + 8]) == 0) {
          x += 8;
          continue;
        }
      }
      if (hit(x)) f.paint(size_t(y) * f.w + x);
      ++x;
    }
  }
}

}  // namespace

namespace {

void flood_fill(PagePixmap& target, const PagePixmap& source, const ColorPatch& patch,
                float scale, size_t pixel_cap, std::vector<uint8_t>* written) {
  std::optional<Flood> f = set_up(target, source, patch, scale);
  if (!f || pixel_cap == 0) return;
  if (written) {
    if (written->size() != size_t(f->w) * f->h) return;
    f->written = written->data();
  }
  // Screen-size maps are kept clear between fills on this thread: a fresh one costs more in
  // page faults and clearing than most fills take, and a fill marks only its region's rows.
  thread_local std::vector<uint8_t> kept_map;
  std::vector<uint8_t> own_map;
  const size_t n = size_t(f->w) * f->h;
  std::vector<uint8_t>& marked = n <= (size_t{4} << 20) ? kept_map : own_map;
  if (marked.size() != n) marked.assign(n, 0);
  Bounds b;
  if (mark_spans(*f, marked, pixel_cap, b)) {
    paint_region(*f, marked, b);
    std::memset(marked.data() + size_t(b.y0) * f->w, 0, size_t(b.y1 - b.y0 + 1) * f->w);
    return;
  }
  std::vector<uint8_t>().swap(marked);  // released before the search makes its own map
  flood_breadth_first(*f, pixel_cap);
}

}  // namespace

void fill_patch_capped(PagePixmap& target, const PagePixmap& source, const ColorPatch& patch,
                       float scale, size_t pixel_cap) {
  flood_fill(target, source, patch, scale, pixel_cap, nullptr);
}

void fill_patch_marking(PagePixmap& target, const PagePixmap& source, const ColorPatch& patch,
                        float scale, std::vector<uint8_t>& written) {
  flood_fill(target, source, patch, scale, FILL_PIXEL_CAP, &written);
}

void fill_patch(PagePixmap& target, const PagePixmap& source, const ColorPatch& patch,
                float scale) {
  fill_patch_capped(target, source, patch, scale, FILL_PIXEL_CAP);
}

void fill_patch_slow(PagePixmap& target, const PagePixmap& source, const ColorPatch& patch,
                     float scale, size_t pixel_cap) {
  std::optional<Flood> f = set_up(target, source, patch, scale);
  if (!f) return;
  std::vector<uint8_t> visited(size_t(f->w) * f->h, 0);
  std::deque<Point> queue;
  std::vector<Point> filled;
  const int32_t w = int32_t(f->w), h = int32_t(f->h);
  auto at = [&](int32_t x, int32_t y) { return size_t(y) * f->w + size_t(x); };
  visited[at(f->sx, f->sy)] = 1;
  queue.push_back({int32_t(f->sx), int32_t(f->sy)});
  const Point steps[4] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
  while (!queue.empty()) {
    Point p = queue.front();
    queue.pop_front();
    f->paint(at(p.x, p.y));
    filled.push_back(p);
    if (filled.size() >= pixel_cap) break;
    for (Point d : steps) {
      int32_t x = p.x + d.x, y = p.y + d.y;
      if (x < 0 || y < 0 || x >= w || y >= h || visited[at(x, y)]) continue;
      if (!f->match(f->src + 4 * at(x, y))) continue;
      visited[at(x, y)] = 1;
      queue.push_back({x, y});
    }
  }
  for (Point p : filled)
    for (Point d : steps) {
      int32_t x = p.x + d.x, y = p.y + d.y;
      if (x >= 0 && y >= 0 && x < w && y < h && !visited[at(x, y)]) f->paint(at(x, y));
    }
}

}  // namespace vx

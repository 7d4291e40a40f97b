// The page exports' PNG writer. A print-size page is tens of megabytes of pixels, and one zlib
// stream over it is the slow part of a PNG export; so the rows are cut into bands that are
// filtered and compressed at the same time, each band's deflate output ending on a byte
// boundary (a sync flush), which lets the bands follow one another in one valid stream.
#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <future>
#include <memory>
#include <new>
#include <system_error>
#include <thread>

#include <zlib.h>

#include "core/export/raster_exports.h"

namespace vx {

namespace {

// Straight colour by premultiplied colour, per alpha, rounded as unpremultiply() does.
struct Unpremultiplied {
  std::array<std::array<uint8_t, 256>, 256> by_alpha{};  // [a][c]
  Unpremultiplied() {
    for (int a = 1; a < 256; ++a)
      for (int c = 0; c <= a; ++c) {
        Rgba8 s = unpremultiply({uint8_t(c), 0, 0, uint8_t(a)});
        by_alpha[a][c] = s.r;
      }
  }
};

const Unpremultiplied& unpremultiplied() {
  static const Unpremultiplied table;
  return table;
}

bool all_opaque(const PagePixmap& p) {
  const uint8_t* bytes = p.data.data();
  const size_t n = size_t{p.width} * p.height;
  constexpr size_t STEP = 4096;  // pixels checked between early exits
  for (size_t start = 0; start < n; start += STEP) {
    uint32_t all = 0xFFFFFFFFu;
    for (size_t i = start, end = std::min(n, start + STEP); i < end; ++i) {
      uint32_t px;
      std::memcpy(&px, bytes + i * 4, 4);
      all &= px;
    }
    if ((all >> 24) != 0xFF) return false;  // alpha: the top byte of a little-endian word
  }
  return true;
}

// One row of premultiplied pixels as the file stores it: RGB (every pixel opaque) or straight RGBA.
void straight_row(const uint8_t* in, uint32_t width, bool rgb, uint8_t* out) {
  if (rgb) {
    for (uint32_t x = 0; x < width; ++x, in += 4, out += 3) out[0] = in[0], out[1] = in[1], out[2] = in[2];
    return;
  }
  const auto& t = unpremultiplied().by_alpha;
  for (uint32_t x = 0; x < width; ++x, in += 4, out += 4) {
    uint8_t a = in[3];
    if (a == 255) {
      std::memcpy(out, in, 4);
    } else {
      out[0] = t[a][in[0]], out[1] = t[a][in[1]], out[2] = t[a][in[2]], out[3] = a;
    }
  }
}

uint8_t paeth(int a, int b, int c) {
  int p = a + b - c;
  int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
  return static_cast<uint8_t>(pa <= pb && pa <= pc ? a : pb <= pc ? b : c);
}

// The filtered row (filter byte first) for `row` under `up` (null for the image's first row):
// whichever of Sub, Up and Paeth gives the smallest sum of magnitudes, the choice the format's
// reference encoder makes by default. Flat areas filter to zeros, which deflate packs best.
void filter_row(const uint8_t* row, const uint8_t* up, size_t n, size_t bpp, uint8_t* out, uint8_t* trial) {
  auto cost = [n](const uint8_t* f) {
    uint32_t sum = 0;
    for (size_t i = 0; i < n; ++i) sum += f[i] < 128 ? f[i] : 256 - f[i];
    return sum;
  };
  if (!up) {  // Sub alone: nothing above
    out[0] = 1;
    for (size_t i = 0; i < n; ++i) out[1 + i] = uint8_t(row[i] - (i >= bpp ? row[i - bpp] : 0));
    return;
  }
  // Up first, straight into the output; the others into `trial`, kept when cheaper.
  out[0] = 2;
  for (size_t i = 0; i < n; ++i) out[1 + i] = uint8_t(row[i] - up[i]);
  uint32_t best = cost(out + 1);
  if (best == 0) return;
  for (size_t i = 0; i < n; ++i) trial[i] = uint8_t(row[i] - (i >= bpp ? row[i - bpp] : 0));
  if (uint32_t c = cost(trial); c < best) {
    best = c;
    out[0] = 1;
    std::memcpy(out + 1, trial, n);
  }
  for (size_t i = 0; i < n; ++i)
    trial[i] = uint8_t(row[i] - (i >= bpp ? paeth(row[i - bpp], up[i], up[i - bpp]) : up[i]));
  if (uint32_t c = cost(trial); c < best) {
    out[0] = 4;
    std::memcpy(out + 1, trial, n);
  }
}

struct Band {
  uint32_t top = 0, rows = 0;
  bool last = false;
  // Room for the worst case, left unwritten (so never given memory) beyond what is used.
  std::unique_ptr<uint8_t[]> deflated;
  size_t capacity = 0, size = 0;
  uLong adler = 1, length = 0;  // of the filtered bytes
  std::string error;
};

// Filters and deflates one band of rows as raw deflate data that ends on a byte boundary (or,
// for the last band, with the stream's final block).
void compress_band(const PagePixmap& p, bool rgb, Band& band) {
  const size_t bpp = rgb ? 3 : 4, n = size_t{p.width} * bpp;
  std::vector<uint8_t> rows[2], filtered, trial;
  z_stream z{};
  // Run-length matches only: with each row's filter chosen as above, a comic page filters to
  // long runs of zeros, which this packs within a few percent of the default search (and
  // tighter than a quick search over Up-filtered rows) in a fraction of the time.
  if (deflateInit2(&z, 1, Z_DEFLATED, -15, 9, Z_RLE) != Z_OK) {
    band.error = "zlib: could not start";
    return;
  }
  try {
    rows[0].resize(n), rows[1].resize(n), filtered.resize(n + 1), trial.resize(n);
    band.capacity = deflateBound(&z, uLong((n + 1) * band.rows)) + 64;
    band.deflated.reset(new uint8_t[band.capacity]);
  } catch (const std::bad_alloc&) {
    deflateEnd(&z);
    band.error = "PNG alloc failed";
    return;
  }
  z.next_out = band.deflated.get();
  // Feeds one filtered row; the output, sized by deflateBound, is handed over in windows that
  // fit zlib's 32-bit counts.
  auto feed = [&](const uint8_t* data, size_t size, int flush) {
    z.next_in = const_cast<uint8_t*>(data);
    z.avail_in = static_cast<uInt>(size);
    for (;;) {
      size_t used = static_cast<size_t>(z.next_out - band.deflated.get());
      z.avail_out = static_cast<uInt>(std::min<size_t>(band.capacity - used, size_t{1} << 30));
      int code = deflate(&z, flush);
      if (code == Z_STREAM_ERROR) return false;
      if (flush == Z_FINISH ? code == Z_STREAM_END : z.avail_in == 0 && z.avail_out > 0) return true;
      if (z.avail_out > 0 && code == Z_BUF_ERROR) return false;  // no room left at all
    }
  };
  const uint8_t* up = nullptr;
  if (band.top > 0) {
    straight_row(p.data.data() + p.offset(0, band.top - 1), p.width, rgb, rows[1].data());
    up = rows[1].data();
  }
  for (uint32_t r = 0; r < band.rows && band.error.empty(); ++r) {
    uint8_t* row = rows[r % 2].data();
    straight_row(p.data.data() + p.offset(0, band.top + r), p.width, rgb, row);
    filter_row(row, up, n, bpp, filtered.data(), trial.data());
    up = row;
    band.adler = adler32(band.adler, filtered.data(), uInt(n + 1));
    band.length += uLong(n + 1);
    bool end = r + 1 == band.rows;
    if (!feed(filtered.data(), n + 1, end ? (band.last ? Z_FINISH : Z_SYNC_FLUSH) : Z_NO_FLUSH))
      band.error = "zlib: could not compress";
  }
  band.size = static_cast<size_t>(z.next_out - band.deflated.get());
  deflateEnd(&z);
}

void put32(std::vector<uint8_t>& out, uint32_t v) {
  uint8_t b[4] = {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)};
  out.insert(out.end(), b, b + 4);
}

// A chunk from pieces of data, its CRC over the type and the data.
void put_chunk(std::vector<uint8_t>& out, const char* type, std::initializer_list<std::pair<const uint8_t*, size_t>> parts) {
  size_t length = 0;
  for (auto [data, size] : parts) length += size;
  put32(out, static_cast<uint32_t>(length));
  const auto* t = reinterpret_cast<const uint8_t*>(type);
  out.insert(out.end(), t, t + 4);
  uLong crc = crc32(0, t, 4);
  for (auto [data, size] : parts) {
    out.insert(out.end(), data, data + size);
    crc = crc32_z(crc, data, size);
  }
  put32(out, static_cast<uint32_t>(crc));
}

}  // namespace

Result<std::vector<uint8_t>> encode_page_png(const PagePixmap& p, unsigned threads) {
  if (p.width == 0 || p.height == 0) return fail("the raster is empty");
  if (!p.is_whole()) return fail("the raster's bytes do not match its size");
  const bool rgb = all_opaque(p);
  if (threads == 0) threads = std::clamp(std::thread::hardware_concurrency(), 1u, PNG_MAX_THREADS);
  // Bands of at least 64 rows: a flush costs a few bytes and the window starts afresh.
  const uint32_t count = std::clamp<uint32_t>(p.height / 64, 1, threads);
  std::vector<Band> bands(count);
  for (uint32_t i = 0, top = 0; i < count; ++i) {
    bands[i].top = top;
    bands[i].rows = p.height / count + (i < p.height % count ? 1 : 0);
    bands[i].last = i + 1 == count;
    top += bands[i].rows;
  }
  std::vector<std::future<void>> running;
  for (uint32_t i = 1; i < count; ++i) {
    try {
      running.push_back(std::async(std::launch::async, [&p, rgb, &band = bands[i]] { compress_band(p, rgb, band); }));
    } catch (const std::system_error&) {  // no thread to be had: in line
      compress_band(p, rgb, bands[i]);
    }
  }
  compress_band(p, rgb, bands[0]);
  for (auto& r : running) r.get();
  uLong adler = 1;
  size_t size = 64;
  for (const auto& b : bands) {
    if (!b.error.empty()) return fail(b.error);
    adler = adler32_combine(adler, b.adler, static_cast<z_off_t>(b.length));
    size += b.size + 12;
  }
  std::vector<uint8_t> out;
  try {
    out.reserve(size);
  } catch (const std::bad_alloc&) {
    return fail("PNG alloc failed");
  }
  static const uint8_t SIGNATURE[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  out.insert(out.end(), SIGNATURE, SIGNATURE + 8);
  uint8_t ihdr[13] = {uint8_t(p.width >> 24), uint8_t(p.width >> 16), uint8_t(p.width >> 8), uint8_t(p.width),
                      uint8_t(p.height >> 24), uint8_t(p.height >> 16), uint8_t(p.height >> 8), uint8_t(p.height),
                      8, uint8_t(rgb ? 2 : 6), 0, 0, 0};
  put_chunk(out, "IHDR", {{ihdr, sizeof ihdr}});
  static const uint8_t ZLIB_HEADER[2] = {0x78, 0x01};  // deflate, 32 KiB window
  const uint8_t trailer[4] = {uint8_t(adler >> 24), uint8_t(adler >> 16), uint8_t(adler >> 8), uint8_t(adler)};
  // A chunk holds less than 2 GiB: a band's output may take several.
  constexpr size_t MOST = size_t{1} << 30;
  for (size_t i = 0; i < bands.size(); ++i) {
    const uint8_t* d = bands[i].deflated.get();
    const size_t d_size = bands[i].size;
    for (size_t at = 0; at == 0 || at < d_size; at += MOST) {
      size_t piece = std::min(MOST, d_size - at);
      bool first = i == 0 && at == 0, end = bands[i].last && at + piece == d_size;
      put_chunk(out, "IDAT", {{ZLIB_HEADER, first ? 2u : 0u}, {d + at, piece}, {trailer, end ? 4u : 0u}});
    }
  }
  put_chunk(out, "IEND", {});
  return out;
}

}  // namespace vx

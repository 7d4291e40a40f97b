// Writes the seed corpora of the fuzz targets: small pictures in every format the picture
// readers take (made from the built-in pictures), SVG drawings with text, and books (the two
// sample books, a new book). Usage: vx_fuzz_seeds <picture folder> <book folder>
#include <webp/encode.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "core/drawing/page_pixmap.h"
#include "core/export/balloon_assets.h"
#include "core/export/decode_image.h"
#include "core/export/psd_export.h"
#include "core/export/raster_exports.h"
#include "core/model/builtin_pictures.h"
#include "core/model/json.h"
#include "core/model/project.h"
#include "core/model/sample_books.h"

namespace fs = std::filesystem;

namespace {

// Replaces a file that already exists. A failed open leaves the stream in a failed state and makes
// the write do nothing, so the single test afterwards also reports a folder that is missing.
// Binary mode keeps newline bytes in pictures unchanged.
bool write(const fs::path& file, std::string_view bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) std::fprintf(stderr, "vx_fuzz_seeds: could not write %s\n", file.c_str());
  return bool(out);
}
bool write(const fs::path& file, const std::vector<uint8_t>& bytes) {
  return write(file, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

// The picture scaled (nearest) to a small premultiplied pixmap: seeds stay a few KiB.
std::optional<vx::PagePixmap> small_copy(std::span<const uint8_t> file, uint32_t side) {
  auto img = vx::decode_image_bytes(file);
  if (!img || !img->width || !img->height) return std::nullopt;
  // The width becomes side and the height follows in proportion: 1448 x 1086 at 24 gives 24 x 18.
  // A very flat picture such as 2400 x 50 would round down to 0, so the height is kept at 1 or
  // more. Empty pictures were turned away above, since the width is a divisor here.
  uint32_t w = side, h = std::max<uint32_t>(1, side * img->height / img->width);
  auto pm = vx::PagePixmap::create(w, h);
  if (!pm) return std::nullopt;
  for (uint32_t y = 0; y < h; ++y)
    for (uint32_t x = 0; x < w; ++x) {
      // Whole-number division picks the source pixel and stays in range because y is below h: with
      // 1086 rows and h = 18, the last y of 17 reads row 1025. The factor 4 is the bytes per
      // pixel.
      const uint8_t* p = &img->pixels[(size_t(y * img->height / h) * img->width + x * img->width / w) * 4];
      pm->set_pixel_straight(x, y, {p[0], p[1], p[2], p[3]});
    }
  return pm;
}

// Writes the low byte first, as BMP requires, whatever the byte order of the machine: 0x1234
// becomes 34 12. put_u32 builds on this by writing the low half first.
void put_u16(std::string& s, uint32_t v) { s += char(v & 0xFF), s += char(v >> 8 & 0xFF); }
void put_u32(std::string& s, uint32_t v) { put_u16(s, v & 0xFFFF), put_u16(s, v >> 16); }

// An uncompressed bottom-up BMP, 24 or 32 bits per pixel.
std::string bmp(const vx::PagePixmap& pm, int bits) {
  // BMP rows are padded to a multiple of 4 bytes: 5 pixels at 24 bits take 15 bytes and become 16.
  // The file size, the image size and the padding below all use this value and must agree.
  const uint32_t row = (pm.width * (bits / 8) + 3) / 4 * 4;
  std::string s = "BM";
  // The pixels start at byte 54, after a file header of 14 bytes and an info header of 40. The
  // order and width of these fields are fixed by the format.
  put_u32(s, 54 + row * pm.height), put_u32(s, 0), put_u32(s, 54);
  put_u32(s, 40), put_u32(s, pm.width), put_u32(s, pm.height), put_u16(s, 1), put_u16(s, bits);
  put_u32(s, 0), put_u32(s, row * pm.height), put_u32(s, 2835), put_u32(s, 2835), put_u32(s, 0), put_u32(s, 0);
  // Rows go from the last to the first because a positive height means bottom-up. Testing before
  // the decrement lets the unsigned counter reach 0 without wrapping round.
  for (uint32_t y = pm.height; y-- > 0;) {
    size_t start = s.size();
    for (uint32_t x = 0; x < pm.width; ++x) {
      vx::Rgba8 c = pm.pixel_straight(x, y);
      s += char(c.b), s += char(c.g), s += char(c.r);
      if (bits == 32) s += char(c.a);
    }
    s.resize(start + row, '\0');
  }
  return s;
}

std::string webp(const vx::PagePixmap& pm, bool lossless) {
  std::vector<uint8_t> rgba(pm.data.size());
  for (uint32_t y = 0; y < pm.height; ++y)
    for (uint32_t x = 0; x < pm.width; ++x) {
      // The pixmap is premultiplied while the WebP encoder takes straight colours, so the pixels
      // are converted into a buffer of the same layout first.
      vx::Rgba8 c = pm.pixel_straight(x, y);
      uint8_t* p = &rgba[pm.offset(x, y)];
      p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = c.a;
    }
  uint8_t* out = nullptr;
  int stride = static_cast<int>(pm.width * 4);
  size_t n = lossless ? WebPEncodeLosslessRGBA(rgba.data(), int(pm.width), int(pm.height), stride, &out)
                      : WebPEncodeRGBA(rgba.data(), int(pm.width), int(pm.height), stride, 60, &out);
  // The encoder allocates the output itself, so it is copied into the string before WebPFree
  // releases it.
  std::string s(reinterpret_cast<const char*>(out), n);
  WebPFree(out);
  return s;
}

std::optional<std::string> psd(const vx::PagePixmap& pm) {
  std::vector<vx::PsdLayer> layers;
  layers.push_back({"Paper & Art", "norm", 255, pm});
  // Blend keys in a PSD are four characters long, so the space at the end of this one belongs to
  // it. Both layers hold the same picture and differ in blend mode and opacity.
  layers.push_back({"Ink", "mul ", 200, pm});
  auto file = vx::psd_begin_file(pm.width, pm.height, std::move(layers));
  if (!file) return std::nullopt;
  vx::psd_append_composite(*file, pm.width, pm.height, pm);
  return *file;
}

// Drawings with text (the readers lay it out with the system's fonts), shapes and gradients.
constexpr std::string_view SVGS[] = {
    R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="80" height="40"><text x="4" y="28" font-family="sans-serif" font-size="20">POW!</text></svg>)svg",
    R"svg(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 100 60"><defs><linearGradient id="g"><stop offset="0" stop-color="#fd3"/><stop offset="1" stop-color="#e42"/></linearGradient></defs><ellipse cx="50" cy="30" rx="46" ry="26" fill="url(#g)" stroke="#000" stroke-width="3"/><text x="50" y="36" text-anchor="middle" font-weight="bold" font-size="18">漫画 Hi</text></svg>)svg",
    R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="64" height="64"><path d="M4 4 L60 10 Q40 60 8 58 Z" fill="#8cf" opacity="0.7"/><rect x="20" y="20" width="20" height="20" rx="4" fill="none" stroke="red" stroke-dasharray="3 2"/></svg>)svg",
};

}  // namespace

// Exits with 2 for wrong arguments, 1 if a source did not decode, a book did not convert or a
// write failed, and 0 otherwise. A failure is noted in ok and the run goes on, so the remaining
// seeds are still written.
int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: vx_fuzz_seeds <picture folder> <book folder>\n");
    return 2;
  }
  const fs::path pictures = argv[1], books = argv[2];
  fs::create_directories(pictures);
  fs::create_directories(books);
  bool ok = true;

  struct Source {
    const char* name;
    std::span<const uint8_t> bytes;
  };
  std::vector<Source> sources = {{"sample_page", vx::SAMPLE_COMIC_PAGE_PNG},
                                 {"harbor", vx::HARBOR_SPREADS[0]},
                                 {"icon", vx::APP_ICON_PNG}};
  // Takes the first, middle and last balloon, for example 0, 4 and 8 out of 9. With an empty list
  // size() - 1 wraps to a huge number, and the bounds test below drops all three.
  for (size_t i : {size_t{0}, vx::BALLOON_ASSETS.size() / 2, vx::BALLOON_ASSETS.size() - 1})
    if (i < vx::BALLOON_ASSETS.size()) sources.push_back({"balloon", vx::BALLOON_ASSETS[i].png});
  int n = 0;
  for (const auto& src : sources) {
    auto pm = small_copy(src.bytes, 24);
    if (!pm) {
      std::fprintf(stderr, "vx_fuzz_seeds: %s does not decode\n", src.name);
      ok = false;
      continue;
    }
    // The number keeps the three balloon files apart, as they share one name. It counts decoded
    // pictures, so a skipped source leaves no gap.
    std::string stem = std::string(src.name) + "_" + std::to_string(n++);
    if (auto png = vx::encode_png(*pm)) ok &= write(pictures / (stem + ".png"), *png);
    if (auto jpeg = vx::encode_jpeg(*pm, 70)) ok &= write(pictures / (stem + ".jpg"), *jpeg);
    // n was already raised above, so the first picture sees 1 and gets a lossy WebP and a 32-bit
    // BMP, the second sees 2 and gets a lossless WebP and a 24-bit BMP. Alternating covers both
    // variants without writing each picture twice.
    ok &= write(pictures / (stem + ".webp"), webp(*pm, n % 2 == 0));
    ok &= write(pictures / (stem + ".bmp"), bmp(*pm, n % 2 == 0 ? 24 : 32));
    if (auto file = psd(*pm)) ok &= write(pictures / (stem + ".psd"), *file);
  }
  for (size_t i = 0; i < std::size(SVGS); ++i) ok &= write(pictures / ("drawing_" + std::to_string(i) + ".svg"), SVGS[i]);

  const vx::ComicProject samples[] = {vx::build_aerolark_sample(), vx::build_last_delivery_sample(),
                                      vx::ComicProject::create("Seed")};
  for (size_t i = 0; i < std::size(samples); ++i) {
    auto json = vx::to_json(samples[i]);
    if (!json) {
      std::fprintf(stderr, "vx_fuzz_seeds: book %zu: %s\n", i, json.error().c_str());
      ok = false;
      continue;
    }
    // The file number is the index in samples, so a book that fails to convert leaves a gap and
    // the others keep their names.
    ok &= write(books / ("book_" + std::to_string(i) + ".orrincomic"), *json);
  }
  return ok ? 0 : 1;
}

// core/export/decode_image.cpp: the reader order, the shared size checks and the
// premultiplied-to-straight converters.
#include "core/export/decode_image.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <new>
#include <optional>
#include <string>

#include "core/export/decode_raster.h"
#include "core/export/psd_composite.h"
#include "core/export/render_worker.h"

namespace vx {

namespace {

bool starts_with(std::span<const uint8_t> bytes, std::string_view magic, size_t at = 0) {
  // The length test comes first so that memcmp stays inside the input. The magic's length is taken
  // up to its first zero byte, so a signature containing one could not be passed as a plain
  // literal.
  return bytes.size() >= at + magic.size() &&
         std::memcmp(bytes.data() + at, magic.data(), magic.size()) == 0;
}

// Markup or gzip: worth quoting the SVG reader's own complaint rather than a generic one.
bool looks_like_svg(std::span<const uint8_t> bytes) {
  if (starts_with(bytes, "\x1f\x8b")) return true;
  size_t i = 0;
  // A UTF-8 byte order mark and white space may precede the markup. The answer picks an error text
  // and nothing else, so HTML passing as SVG here does no harm.
  if (starts_with(bytes, "\xEF\xBB\xBF")) i = 3;
  while (i < bytes.size() && (bytes[i] == ' ' || bytes[i] == '\t' || bytes[i] == '\r' ||
                              bytes[i] == '\n'))
    ++i;
  return i < bytes.size() && bytes[i] == '<';
}

// table[a][c]: one division per (alpha, colour) pair, made once.
const std::array<std::array<uint8_t, 256>, 256>& unpremultiply_table() {
  // Built on the first call and shared afterwards; C++ makes the initialisation of a local static
  // thread-safe.
  static const auto table = [] {
    std::array<std::array<uint8_t, 256>, 256> t{};
    for (int a = 0; a < 256; ++a)
      for (int c = 0; c < 256; ++c)
        t[a][c] = unpremultiply_channel(static_cast<uint8_t>(c), static_cast<uint8_t>(a));
    return t;
  }();
  return table;
}

}  // namespace

RasterFormat sniff_raster_format(std::span<const uint8_t> bytes) {
  if (starts_with(bytes, "\x89PNG\r\n\x1a\n")) return RasterFormat::Png;
  if (starts_with(bytes, "\xFF\xD8\xFF")) return RasterFormat::Jpeg;
  // Bytes 4 to 7 of a RIFF file hold its length, so the WEBP tag is looked for at offset 8.
  if (starts_with(bytes, "RIFF") && starts_with(bytes, "WEBP", 8)) return RasterFormat::WebP;
  if (starts_with(bytes, "BM")) return RasterFormat::Bmp;
  return RasterFormat::None;
}

Status check_picture_size(const char* format, uint64_t width, uint64_t height) {
  if (width == 0 || height == 0)
    return fail(fmt::format("{}: picture size {} x {} is empty", format, width, height));
  // Testing the sides first keeps the product below 2^32, so it cannot wrap. The area limit still
  // matters: 20000 x 10000 passes both side tests but exceeds 2^27 = 134217728 pixels.
  if (width > RASTER_MAX_SIDE || height > RASTER_MAX_SIDE || width * height > RASTER_MAX_PIXELS)
    return fail(fmt::format("{}: picture size {} x {} is too large", format, width, height));
  return {};
}

Result<DecodedImage> allocate_picture(const char* format, uint64_t width, uint64_t height) {
  // Checked here even if the caller has done so, because the resize below relies on it: at most
  // 2^27 pixels, or 2^29 bytes.
  if (auto size = check_picture_size(format, width, height); !size) return fail(size.error());
  DecodedImage image;
  image.width = static_cast<uint32_t>(width);
  image.height = static_cast<uint32_t>(height);
  try {
    image.pixels.resize(width * height * 4);
  } catch (const std::bad_alloc&) {
    return fail(fmt::format("{}: out of memory for {} x {} pixels", format, width, height));
  }
  return image;
}

Result<DecodedImage> decode_raster_image(std::span<const uint8_t> bytes) {
  switch (sniff_raster_format(bytes)) {
    case RasterFormat::Png: return decode_png(bytes);
    case RasterFormat::Jpeg: return decode_jpeg(bytes);
    case RasterFormat::WebP: return decode_webp(bytes);
    case RasterFormat::Bmp: return decode_bmp(bytes);
    case RasterFormat::None: break;
  }
  return fail("Not a PNG, JPEG, WebP or BMP file");
}

Result<DecodedImage> decode_image_with(std::span<const uint8_t> bytes, SvgReader svg_reader) {
  if (bytes.empty()) return fail("No picture data");
  // The error of the first reader whose signature matched. It is held back while the later readers
  // try, since a short signature such as "BM" can also begin other data.
  std::optional<std::string> meant_for;
  if (sniff_raster_format(bytes) != RasterFormat::None) {
    auto raster = decode_raster_image(bytes);
    if (raster) return raster;
    meant_for = raster.error();
  }
  if (is_psd_file(bytes)) {
    auto psd = decode_psd_composite(bytes);
    if (psd) return psd;
    // A raster error already noted is kept.
    if (!meant_for) meant_for = psd.error();
  }
  auto svg = svg_reader(bytes);
  if (svg) return svg;
  if (meant_for) return fail(*meant_for);
  // With no signature matched, the SVG reader's own error is returned for markup or gzip; other
  // bytes get the generic text.
  if (looks_like_svg(bytes)) return svg;
  return fail(NOT_A_PICTURE);
}

Result<DecodedImage> decode_picture_bytes(std::span<const uint8_t> bytes) {
  return decode_image_with(bytes, decode_svg_in_helper);
}

uint8_t unpremultiply_channel(uint8_t c, uint8_t a) {
  if (a == 0) return 0;
  if (a == 255) return c;
  const float f = static_cast<float>(a) / 255.0f;
  // The cap is needed because a colour above its alpha would overflow the byte: 5 at alpha 4 gives
  // 318.75 and becomes 255. The cast truncates, so 64 at alpha 128 gives 127.5 and becomes 127.
  return static_cast<uint8_t>(std::min(static_cast<float>(c) / f, 255.0f));
}

std::vector<uint8_t> unpremultiply_rgba(std::span<const uint8_t> premultiplied) {
  const auto& table = unpremultiply_table();
  // One to three trailing bytes are dropped: 10 bytes give 2 pixels and 8 bytes of output.
  const size_t n = premultiplied.size() / 4;
  std::vector<uint8_t> out(n * 4);
  const uint8_t* src = premultiplied.data();
  uint8_t* dst = out.data();
  for (size_t i = 0; i < n; ++i, src += 4, dst += 4) {
    const auto& row = table[src[3]];
    dst[0] = row[src[0]];
    dst[1] = row[src[1]];
    dst[2] = row[src[2]];
    dst[3] = src[3];
  }
  return out;
}

void argb32_to_straight_rgba(const uint8_t* data, uint32_t width, uint32_t height, size_t stride,
                             uint8_t* out) {
  const auto& table = unpremultiply_table();
  for (uint32_t y = 0; y < height; ++y) {
    // Each row starts from the stride, which skips cairo's padding, while `out` runs on without
    // gaps.
    const uint8_t* src = data + y * stride;
    for (uint32_t x = 0; x < width; ++x, src += 4, out += 4) {
      uint32_t word;
      // Loading the pixel as a native word puts alpha in the top byte on either byte order.
      // 0x80402000 is alpha 128 with colours 64, 32 and 0, and is written as 127, 63, 0, 128.
      std::memcpy(&word, src, 4);
      const uint8_t a = static_cast<uint8_t>(word >> 24);
      const auto& row = table[a];
      out[0] = row[(word >> 16) & 0xFF];
      out[1] = row[(word >> 8) & 0xFF];
      out[2] = row[word & 0xFF];
      out[3] = a;
    }
  }
}

}  // namespace vx

// core/export/decode_bmp.cpp: uncompressed and bit-field BMP (1 to 32 bits) through stb_image.
//
// stb reads past the end of a short file as zeros and allocates from the header, so the
// header is checked here first: size limits, and the rows it declares must be in the file.
#include <fmt/format.h>

#include <cstdlib>
#include <cstring>

#include "core/export/decode_raster.h"

// The one stb_image instance: BMP only, from memory, private to this file.
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_ONLY_BMP
#define STBI_NO_STDIO
#define STBI_NO_LINEAR
#define STBI_NO_HDR
#define STBI_MAX_DIMENSIONS 65535
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#include <stb/stb_image.h>
#pragma GCC diagnostic pop

namespace vx {

namespace {

uint16_t le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
uint32_t le32(const uint8_t* p) {
  return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

struct BmpHeader {
  uint64_t width = 0, height = 0;  // height without its sign (negative means top row first)
  uint32_t bits = 0;
  uint32_t compression = 0;
  uint64_t data_offset = 0;
};

Result<BmpHeader> read_bmp_header(std::span<const uint8_t> bytes) {
  const uint8_t* p = bytes.data();
  if (bytes.size() < 26) return fail("BMP: header is truncated");
  BmpHeader h;
  h.data_offset = le32(p + 10);
  const uint32_t info_size = le32(p + 14);
  if (info_size == 12) {  // the old OS/2 header: 16-bit sizes
    h.width = le16(p + 18);
    h.height = le16(p + 20);
    h.bits = le16(p + 24);
    return h;
  }
  if (bytes.size() < 34) return fail("BMP: header is truncated");
  const int32_t width = static_cast<int32_t>(le32(p + 18));
  const int32_t height = static_cast<int32_t>(le32(p + 22));
  if (width <= 0 || height == 0 || height == INT32_MIN)
    return fail(fmt::format("BMP: picture size {} x {} is not valid", width, height));
  h.width = static_cast<uint64_t>(width);
  h.height = static_cast<uint64_t>(height < 0 ? -int64_t{height} : height);
  h.bits = le16(p + 28);
  h.compression = le32(p + 30);
  return h;
}

}  // namespace

Result<DecodedImage> decode_bmp(std::span<const uint8_t> bytes) {
  auto header = read_bmp_header(bytes);
  if (!header) return fail(header.error());
  if (auto size = check_picture_size("BMP", header->width, header->height); !size)
    return fail(size.error());
  // Only what stb decodes: plain or bit-field rows. stb reads the compression as a signed
  // int and would take a value of 2^31 or more for plain rows.
  if (header->compression != 0 && header->compression != 3)
    return fail(fmt::format("BMP: compression {} is not supported", header->compression));
  const uint32_t bits = header->bits;
  if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
    return fail(fmt::format("BMP: {} bits per pixel is not supported", bits));
  // Rows are padded to four bytes; the last row's padding may be missing.
  const uint64_t row_bits = header->width * bits;
  const uint64_t stride = (row_bits + 31) / 32 * 4;
  const uint64_t needed = header->data_offset + stride * (header->height - 1) + (row_bits + 7) / 8;
  if (needed > bytes.size()) return fail("BMP: picture data is shorter than its size needs");

  if (bytes.size() > INT32_MAX) return fail("BMP: file is too large");
  // stb keeps its failure text per thread.
  int width = 0, height = 0, channels = 0;
  stbi_uc* pixels = stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &width,
                                          &height, &channels, 4);
  if (!pixels) return fail(fmt::format("BMP: {}", stbi_failure_reason()));
  auto image = allocate_picture("BMP", static_cast<uint32_t>(width), static_cast<uint32_t>(height));
  if (image) std::memcpy(image->pixels.data(), pixels, image->pixels.size());
  stbi_image_free(pixels);
  return image;
}

}  // namespace vx

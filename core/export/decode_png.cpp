// core/export/decode_png.cpp: PNG through libpng, any colour type and depth to 8-bit RGBA.
#include <png.h>

#include <csetjmp>
#include <cstring>
#include <new>
#include <string>

#include "core/export/decode_raster.h"

namespace vx {

namespace {

// Everything that must survive a longjmp lives here, in the caller's frame: locals of the
// function that calls setjmp are indeterminate after the jump once changed.
struct PngJob {
  std::span<const uint8_t> bytes;
  size_t cursor = 0;
  char message[200] = {};
  std::string error;  // set by the reader's own checks, which return normally
  DecodedImage image;
  std::vector<png_bytep> rows;
};

[[noreturn]] void on_png_error(png_structp png, png_const_charp message) {
  auto* job = static_cast<PngJob*>(png_get_error_ptr(png));
  std::snprintf(job->message, sizeof job->message, "%s", message ? message : "unknown error");
  png_longjmp(png, 1);
}

void on_png_warning(png_structp, png_const_charp) {}  // damaged ancillary chunks are skipped

void read_png_bytes(png_structp png, png_bytep out, size_t count) {
  auto* job = static_cast<PngJob*>(png_get_io_ptr(png));
  if (count > job->bytes.size() - job->cursor) png_error(png, "file is truncated");
  std::memcpy(out, job->bytes.data() + job->cursor, count);
  job->cursor += count;
}

// zlib's deflate never expands more than 1032:1, so an honest file of n bytes holds at most
// about 1032 * n bytes of packed rows; anything claiming more is truncated or hostile.
constexpr uint64_t MAX_DEFLATE_RATIO = 1032;
constexpr uint64_t DEFLATE_SLACK = 4096;

// Kept out of run_png so that no object with a destructor is alive across its setjmp.
bool allocate_rows(PngJob* job, png_uint_32 width, png_uint_32 height, uint64_t packed_bits) {
  if (auto size = check_picture_size("PNG", width, height); !size) {
    job->error = size.error();
    return false;
  }
  if (packed_bits / 8 > MAX_DEFLATE_RATIO * job->bytes.size() + DEFLATE_SLACK) {
    job->error = "PNG: picture data is shorter than its size needs";
    return false;
  }
  auto image = allocate_picture("PNG", width, height);
  if (!image) {
    job->error = image.error();
    return false;
  }
  job->image = std::move(*image);
  try {
    job->rows.resize(height);
  } catch (const std::bad_alloc&) {
    job->error = "PNG: out of memory";
    return false;
  }
  for (png_uint_32 y = 0; y < height; ++y)
    job->rows[y] = job->image.pixels.data() + size_t{y} * width * 4;
  return true;
}

// 0 when decoded, 1 after a libpng error (text in job->message), 2 after our own refusal.
int run_png(PngJob* job) {
  png_structp png =
      png_create_read_struct(PNG_LIBPNG_VER_STRING, job, on_png_error, on_png_warning);
  if (!png) return std::snprintf(job->message, sizeof job->message, "out of memory"), 1;
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    return std::snprintf(job->message, sizeof job->message, "out of memory"), 1;
  }
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return 1;
  }
  png_set_read_fn(png, job, read_png_bytes);
  // libpng's own defaults already cap a chunk at 8 MB and the chunk count at 1000.
  png_set_user_limits(png, RASTER_MAX_SIDE, RASTER_MAX_SIDE);
  png_read_info(png, info);

  const png_uint_32 width = png_get_image_width(png, info);
  const png_uint_32 height = png_get_image_height(png, info);
  const uint64_t packed_bits = uint64_t{width} * height * png_get_channels(png, info) *
                               png_get_bit_depth(png, info);
  if (!allocate_rows(job, width, height, packed_bits)) {
    png_destroy_read_struct(&png, &info, nullptr);
    return 2;
  }

  // Palette and low-depth grey to 8 bits, tRNS to alpha, 16 bits scaled (not cut) to 8.
  png_set_expand(png);
  png_set_scale_16(png);
  png_set_gray_to_rgb(png);
  png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  if (png_get_rowbytes(png, info) != size_t{width} * 4)
    png_error(png, "unexpected row layout after conversion");
  // The chunks after the pixels are not read: a file cut after its last row still shows.
  png_read_image(png, job->rows.data());
  png_destroy_read_struct(&png, &info, nullptr);
  return 0;
}

}  // namespace

Result<DecodedImage> decode_png(std::span<const uint8_t> bytes) {
  PngJob job;
  job.bytes = bytes;
  switch (run_png(&job)) {
    case 0: return std::move(job.image);
    case 1: return fail(std::string("PNG: ") + job.message);
    default: return fail(job.error);
  }
}

}  // namespace vx

// core/export/decode_jpeg.cpp: JPEG through libjpeg-turbo: grey, YCbCr, RGB and CMYK to RGBA.
#include <cstdio>  // before jpeglib.h, which uses FILE
#include <jpeglib.h>
#include <jerror.h>

#include <csetjmp>
#include <memory>
#include <new>
#include <string>

#include "core/export/decode_raster.h"

namespace vx {

namespace {

// Guards against files of endless tiny progressive scans, which cost time, not memory.
constexpr int MAX_SCANS = 1000;
// libjpeg's own working memory (the coefficient buffers of progressive files), beside the
// picture itself.
constexpr long MAX_LIBJPEG_MEMORY = 1L << 30;
// A Huffman-coded block costs at least one bit, so n bytes hold at most 8n blocks of 8 x 8
// pixels; a header claiming more pixels than twice that is a truncated or hostile file.
// Arithmetic coding has no such floor and is not bounded this way.
constexpr uint64_t MAX_PIXELS_PER_BYTE = 2 * 8 * 64;

// Lives in the caller's frame so that it stays valid across the longjmp.
struct JpegJob {
  jpeg_decompress_struct cinfo;
  jpeg_error_mgr err;
  jpeg_progress_mgr progress;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX] = {};
  std::string error;
  DecodedImage image;
};

JpegJob* job_of(j_common_ptr cinfo) { return reinterpret_cast<JpegJob*>(cinfo->client_data); }

[[noreturn]] void on_jpeg_error(j_common_ptr cinfo) {
  JpegJob* job = job_of(cinfo);
  cinfo->err->format_message(cinfo, job->message);
  std::longjmp(job->jump, 1);
}

void on_jpeg_message(j_common_ptr, int) {}  // warnings about damaged data stay quiet

void on_jpeg_progress(j_common_ptr cinfo) {
  if (cinfo->is_decompressor) {
    auto* d = reinterpret_cast<j_decompress_ptr>(cinfo);
    if (d->input_scan_number > MAX_SCANS) {
      JpegJob* job = job_of(cinfo);
      std::snprintf(job->message, sizeof job->message, "more than %d scans", MAX_SCANS);
      std::longjmp(job->jump, 1);
    }
  }
}

// Out of run_jpeg so that no object with a destructor is alive across its setjmp.
bool allocate(JpegJob* job, uint64_t width, uint64_t height, size_t file_size, bool arithmetic) {
  if (auto size = check_picture_size("JPEG", width, height); !size) {
    job->error = size.error();
    return false;
  }
  if (!arithmetic && width * height > MAX_PIXELS_PER_BYTE * file_size + 4096) {
    job->error = "JPEG: picture data is shorter than its size needs";
    return false;
  }
  auto image = allocate_picture("JPEG", width, height);
  if (!image) {
    job->error = image.error();
    return false;
  }
  job->image = std::move(*image);
  return true;
}

// Adobe writes CMYK inverted; others write it plain.
void cmyk_to_rgba(uint8_t* px, size_t count, bool inverted) {
  for (size_t i = 0; i < count; ++i, px += 4) {
    unsigned c = px[0], m = px[1], y = px[2], k = px[3];
    if (!inverted) c = 255 - c, m = 255 - m, y = 255 - y, k = 255 - k;
    px[0] = static_cast<uint8_t>((c * k + 127) / 255);
    px[1] = static_cast<uint8_t>((m * k + 127) / 255);
    px[2] = static_cast<uint8_t>((y * k + 127) / 255);
    px[3] = 255;
  }
}

// 0 when decoded, 1 after a libjpeg error (text in job->message), 2 after our own refusal.
int run_jpeg(JpegJob* job, std::span<const uint8_t> bytes) {
  jpeg_decompress_struct* cinfo = &job->cinfo;
  cinfo->err = jpeg_std_error(&job->err);
  job->err.error_exit = on_jpeg_error;
  job->err.emit_message = on_jpeg_message;
  cinfo->client_data = job;
  if (setjmp(job->jump)) {
    jpeg_destroy_decompress(cinfo);
    return 1;
  }
  jpeg_create_decompress(cinfo);
  cinfo->mem->max_memory_to_use = MAX_LIBJPEG_MEMORY;
  job->progress.progress_monitor = on_jpeg_progress;
  cinfo->progress = &job->progress;
  jpeg_mem_src(cinfo, bytes.data(), static_cast<unsigned long>(bytes.size()));
  jpeg_read_header(cinfo, TRUE);

  const bool cmyk = cinfo->jpeg_color_space == JCS_CMYK || cinfo->jpeg_color_space == JCS_YCCK;
  cinfo->out_color_space = cmyk ? JCS_CMYK : JCS_EXT_RGBA;
  if (!allocate(job, cinfo->image_width, cinfo->image_height, bytes.size(), cinfo->arith_code)) {
    jpeg_destroy_decompress(cinfo);
    return 2;
  }
  jpeg_start_decompress(cinfo);
  if (cinfo->output_width != job->image.width || cinfo->output_height != job->image.height ||
      cinfo->output_components != 4) {
    std::snprintf(job->message, sizeof job->message, "unexpected output layout");
    jpeg_destroy_decompress(cinfo);
    return 1;
  }
  const size_t stride = size_t{job->image.width} * 4;
  while (cinfo->output_scanline < cinfo->output_height) {
    JSAMPROW row = job->image.pixels.data() + cinfo->output_scanline * stride;
    if (jpeg_read_scanlines(cinfo, &row, 1) != 1) break;  // suspended: no more data
  }
  if (cmyk)
    cmyk_to_rgba(job->image.pixels.data(), job->image.pixels.size() / 4,
                 cinfo->saw_Adobe_marker);
  // No jpeg_finish_decompress: a file cut short after its last row still shows.
  jpeg_destroy_decompress(cinfo);
  return 0;
}

}  // namespace

Result<DecodedImage> decode_jpeg(std::span<const uint8_t> bytes) {
  auto job = std::make_unique<JpegJob>();
  switch (run_jpeg(job.get(), bytes)) {
    case 0: return std::move(job->image);
    case 1: return fail(std::string("JPEG: ") + job->message);
    default: return fail(job->error);
  }
}

}  // namespace vx

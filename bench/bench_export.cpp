// Exporting a 24-page book at 300 dpi to PDF, CBZ and PNG, with the time split into rendering,
// encoding (deflate or JPEG) and writing, beside plain zlib level 1, libjpeg-turbo and libpng's
// defaults on the same raw rasters. Peak memory is reported against one page raster and the
// output size: an export should hold about one raster at a time plus what it writes (two for
// the formats that encode a page while the next one renders: PNG, JPEG, CBZ and EPUB).
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <jpeglib.h>
#include <png.h>
#include <zlib.h>

#include "core/export/export.h"
#include "core/export/export_files.h"
#include "core/export/font_set.h"
#include "core/export/page_renderer.h"
#include "core/export/raster_exports.h"
#include "core/model/sample_books.h"
#include "core/model/uuid.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr uint32_t DPI = 300;
constexpr size_t PAGES = 24;

const vx::FontSet& fonts() {
  static const vx::FontSet set = vx::FontSet::load({});
  return set;
}

// The sample book's pages over and over, with their pictures and lettering.
const vx::ComicProject& book() {
  static const vx::ComicProject b = [] {
    vx::ComicProject sample = vx::build_aerolark_sample();
    vx::ComicProject out = sample;
    out.pages.clear();
    for (size_t i = 0; i < PAGES; ++i) out.pages.push_back(sample.pages[i % sample.pages.size()]);
    return out;
  }();
  return b;
}

// Peak resident memory since the last reset, in MiB (Linux: VmHWM, reset through clear_refs).
void reset_peak_memory() { std::ofstream("/proc/self/clear_refs") << "5"; }
double peak_memory_mib() {
  std::ifstream in("/proc/self/status");
  for (std::string line; std::getline(in, line);)
    if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
  return 0;
}
double resident_mib() {
  std::ifstream in("/proc/self/status");
  for (std::string line; std::getline(in, line);)
    if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
  return 0;
}

double seconds_since(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

double largest_raster_mib() {
  double mib = 0;
  for (const auto& p : book().pages) {
    auto s = vx::page_raster_size(p, DPI);
    mib = std::max(mib, s.width * 4.0 * s.height / (1 << 20));
  }
  return mib;
}

// The largest entry of a ZIP archive's bytes, in MiB (the archives written hold no comment).
double largest_zip_entry_mib(const std::string& zip) {
  auto u16 = [&](size_t at) { return uint32_t(uint8_t(zip[at])) | uint32_t(uint8_t(zip[at + 1])) << 8; };
  auto u32 = [&](size_t at) { return u16(at) | u16(at + 2) << 16; };
  if (zip.size() < 22) return 0;
  const size_t end = zip.size() - 22;
  size_t at = u32(end + 16), largest = 0;
  for (uint32_t n = u16(end + 10); n > 0 && at + 46 <= zip.size(); --n) {
    largest = std::max<size_t>(largest, u32(at + 20));
    at += 46 + u16(at + 28) + u16(at + 30) + u16(at + 32);
  }
  return double(largest) / (1 << 20);
}

// The export with the renderer timed on its own; writing is timed by writing the same bytes
// once more through the same atomic writer, and encoding is what is left.
void run_export(benchmark::State& state, vx::ExportFormat format, const char* name) {
  std::string path = "/tmp/vx-bench-" + vx::Uuid::create().to_string() + name;
  vx::ExportRequest request;
  request.output_path = path;
  request.format = format;
  request.dpi = DPI;
  double render = 0, encode = 0, write = 0, peak = 0, base = 0, output = 0, process_peak = 0, largest_entry = 0;
  std::vector<std::filesystem::path> files;
  // What one render needs on its own (the page raster and the renderer's working rasters), to
  // tell the export's own memory from the renderer's.
  base = resident_mib();
  reset_peak_memory();
  (void)vx::render_page(book().pages.front(), DPI, fonts(), false);
  double render_peak = peak_memory_mib() - base;
  for (auto _ : state) {
    vx::ExportRenderers r = vx::page_renderers(fonts());
    auto page = r.page;
    r.page = [&](const vx::ComicPage& p, uint32_t dpi, bool t) {
      auto start = Clock::now();
      auto raster = page(p, dpi, t);
      render += seconds_since(start);
      return raster;
    };
    base = resident_mib();
    reset_peak_memory();
    auto start = Clock::now();
    auto result = vx::export_project(book(), request, r);
    double total = seconds_since(start);
    process_peak = peak_memory_mib();
    peak = process_peak - base;
    if (!result) {
      state.SkipWithError(result.error().c_str());
      break;
    }
    double written = 0, bytes_out = 0;
    for (const auto& file : result->files) {
      std::ifstream in(file, std::ios::binary);
      std::string bytes((std::istreambuf_iterator<char>(in)), {});
      bytes_out += double(bytes.size());
      if (format == vx::ExportFormat::Cbz) largest_entry = std::max(largest_entry, largest_zip_entry_mib(bytes));
      auto w = Clock::now();
      (void)vx::write_export_file(file, bytes);
      written += seconds_since(w);
      files.push_back(file);
    }
    output = bytes_out / double(1 << 20);
    write += written;
    encode += total - written;
  }
  for (const auto& file : files) std::remove(file.c_str());
  double n = static_cast<double>(state.iterations());
  state.counters["render_s"] = render / n;
  state.counters["encode_s"] = (encode - render) / n;
  state.counters["write_s"] = write / n;
  state.counters["peak_MiB"] = peak;
  state.counters["process_peak_MiB"] = process_peak;  // the whole process, book and fonts included
  state.counters["render_peak_MiB"] = render_peak;
  state.counters["raster_MiB"] = largest_raster_mib();
  // What an archive export may hold at its peak: one page raster, the largest encoded page and
  // 64 MiB for the rest of the process.
  if (format == vx::ExportFormat::Cbz) state.counters["allowed_process_peak_MiB"] = largest_raster_mib() + largest_entry + 64;
  state.counters["output_MiB"] = output;
}

void BM_ExportPdf(benchmark::State& state) { run_export(state, vx::ExportFormat::Pdf, ".pdf"); }
void BM_ExportCbz(benchmark::State& state) { run_export(state, vx::ExportFormat::Cbz, ".cbz"); }
BENCHMARK(BM_ExportPdf)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(BM_ExportCbz)->Unit(benchmark::kSecond)->Iterations(1);
// One PNG file per page. Goal: no slower than BM_ExportPdf.
void BM_ExportPng(benchmark::State& state) { run_export(state, vx::ExportFormat::Png, ".png"); }
BENCHMARK(BM_ExportPng)->Unit(benchmark::kSecond)->Iterations(1);

// ---- The same rasters through the bare libraries ----

// Renders every page untimed and hands its RGB on white to `encode`, which is timed.
template <class Encode>
void over_raw_rasters(benchmark::State& state, Encode encode) {
  size_t out_bytes = 0;
  for (auto _ : state) {
    for (const auto& page : book().pages) {
      state.PauseTiming();
      auto raster = vx::render_page(page, DPI, fonts(), false);
      if (!raster) {
        state.SkipWithError(raster.error().c_str());
        return;
      }
      std::vector<uint8_t> rgb = vx::pixmap_to_rgb_on_white(*raster);
      uint32_t w = raster->width, h = raster->height;
      raster.value() = vx::PagePixmap{};
      state.ResumeTiming();
      out_bytes += encode(rgb, w, h);
    }
  }
  state.counters["output_MiB"] = out_bytes / double(1 << 20) / static_cast<double>(state.iterations());
}

void BM_Zlib1RawRasters(benchmark::State& state) {
  over_raw_rasters(state, [](const std::vector<uint8_t>& rgb, uint32_t, uint32_t) {
    uLongf size = compressBound(rgb.size());
    std::vector<Bytef> out(size);
    compress2(out.data(), &size, rgb.data(), rgb.size(), 1);
    return static_cast<size_t>(size);
  });
}
BENCHMARK(BM_Zlib1RawRasters)->Unit(benchmark::kSecond)->Iterations(1);

void BM_LibjpegTurbo90RawRasters(benchmark::State& state) {
  over_raw_rasters(state, [](const std::vector<uint8_t>& rgb, uint32_t w, uint32_t h) {
    jpeg_compress_struct c{};
    jpeg_error_mgr err{};
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    unsigned char* mem = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&c, &mem, &size);
    c.image_width = w;
    c.image_height = h;
    c.input_components = 3;
    c.in_color_space = JCS_RGB;
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, 90, TRUE);
    jpeg_start_compress(&c, TRUE);
    while (c.next_scanline < h) {
      JSAMPROW row = const_cast<uint8_t*>(rgb.data()) + size_t{c.next_scanline} * w * 3;
      jpeg_write_scanlines(&c, &row, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    std::free(mem);
    return static_cast<size_t>(size);
  });
}
BENCHMARK(BM_LibjpegTurbo90RawRasters)->Unit(benchmark::kSecond)->Iterations(1);

// libpng with every setting left at its default (level 6, adaptive filters) over the pixels the
// PNG export writes, in the colour type it writes them in; the export's encoder runs untimed on
// the same raster for the size ratio. Goal: size_ratio at most 1.5.
std::vector<uint8_t> libpng_default(const std::vector<uint8_t>& pixels, uint32_t w, uint32_t h, int color_type) {
  std::vector<uint8_t> out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return {};
  }
  png_set_write_fn(
      png, &out,
      [](png_structp p, png_bytep bytes, size_t n) {
        auto* o = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(p));
        o->insert(o->end(), bytes, bytes + n);
      },
      nullptr);
  png_set_IHDR(png, info, w, h, 8, color_type, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  const size_t stride = size_t{w} * (color_type == PNG_COLOR_TYPE_RGB ? 3 : 4);
  for (uint32_t y = 0; y < h; ++y) png_write_row(png, pixels.data() + y * stride);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

void BM_LibpngDefaultRawRasters(benchmark::State& state) {
  double ours = 0, reference = 0;
  for (auto _ : state) {
    for (const auto& page : book().pages) {
      state.PauseTiming();
      auto raster = vx::render_page(page, DPI, fonts(), false);
      if (!raster) {
        state.SkipWithError(raster.error().c_str());
        return;
      }
      auto mine = vx::encode_page_png(*raster);
      if (!mine || mine->size() < 26) {
        state.SkipWithError("the export's encoder failed");
        return;
      }
      ours += double(mine->size());
      const int color_type = (*mine)[25];  // IHDR's colour type byte
      uint32_t w = raster->width, h = raster->height;
      std::vector<uint8_t> pixels;
      if (color_type == PNG_COLOR_TYPE_RGB) {
        pixels = vx::pixmap_to_rgb_on_white(*raster);
      } else {
        pixels.resize(size_t{w} * h * 4);
        for (uint32_t y = 0; y < h; ++y)
          for (uint32_t x = 0; x < w; ++x) {
            vx::Rgba8 c = raster->pixel_straight(x, y);
            uint8_t* o = pixels.data() + raster->offset(x, y);
            o[0] = c.r, o[1] = c.g, o[2] = c.b, o[3] = c.a;
          }
      }
      raster.value() = vx::PagePixmap{};
      state.ResumeTiming();
      reference += double(libpng_default(pixels, w, h, color_type).size());
    }
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["output_MiB"] = reference / double(1 << 20) / n;
  state.counters["export_MiB"] = ours / double(1 << 20) / n;
  state.counters["size_ratio"] = reference > 0 ? ours / reference : 0;
}
BENCHMARK(BM_LibpngDefaultRawRasters)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace

#include "core/export/psd_export.h"

#include <algorithm>
#include <cmath>
#include <new>

#include <fmt/format.h>

#include "core/export/export_files.h"
#include "core/export/export_formats.h"
#include "core/export/page_renderer.h"

namespace vx {

namespace fs = std::filesystem;

std::string ascii_truncate(std::string_view text, size_t limit) {
  std::string out;
  for (size_t i = 0; i < text.size() && out.size() < limit; ++i) {
    auto b = static_cast<unsigned char>(text[i]);
    if (b < 0x80) {
      out += static_cast<char>(b);
      continue;
    }
    out += '_';
    // The rest of a multi-byte character; a stray continuation byte stands for itself.
    if (b >= 0xC0)
      while (i + 1 < text.size() && (static_cast<unsigned char>(text[i + 1]) & 0xC0) == 0x80) ++i;
  }
  return out;
}

std::string_view psd_blend_key(BlendMode mode) {
  switch (mode) {
    case BlendMode::Normal: return "norm";
    case BlendMode::Multiply: return "mul ";
    case BlendMode::Screen: return "scrn";
    case BlendMode::Overlay: return "over";
    case BlendMode::Darken: return "dark";
    case BlendMode::Lighten: return "lite";
  }
  return "norm";
}

uint8_t psd_opacity_byte(const ComicLayer& layer) {
  if (!layer.is_visible) return 0;
  return static_cast<uint8_t>(std::round(drawn_opacity(layer) * 255.0));
}

// ---- Byte layout ----

namespace {

constexpr uint64_t U32_LIMIT = uint64_t{1} << 32;

std::string_view record_name(const PsdLayer& l) { return std::string_view(l.name).substr(0, 255); }

// Extra data: mask length 0, blending ranges length 0, the name as a length-prefixed string,
// padded to a multiple of 4.
uint64_t extra_size(const PsdLayer& l) { return (8 + 1 + record_name(l).size() + 3) / 4 * 4; }

uint64_t record_size(const PsdLayer& l) { return 16 + 2 + 4 * 6 + 4 + 4 + 4 + 4 + extra_size(l); }

uint64_t channel_block_size(uint32_t w, uint32_t h) { return 2 + uint64_t{w} * h; }

// Layer info length L: the count, the records, the channel data, a pad to even length.
uint64_t layer_info_size(uint32_t w, uint32_t h, const std::vector<PsdLayer>& layers) {
  uint64_t n = 2;
  for (const auto& l : layers) n += record_size(l) + 4 * channel_block_size(w, h);
  return (n + 1) / 2 * 2;
}

void put16(std::string& out, uint16_t v) {
  out += static_cast<char>(v >> 8);
  out += static_cast<char>(v & 0xFF);
}
void put32(std::string& out, uint32_t v) {
  put16(out, static_cast<uint16_t>(v >> 16));
  put16(out, static_cast<uint16_t>(v & 0xFFFF));
}

// One plane per channel, R, G, B, A, of the canvas in straight colour; each starts with its
// compression word when `prefixed`. The raster is cut to the canvas, and canvas pixels it does
// not cover are transparent.
void put_planes(std::string& out, uint32_t w, uint32_t h, const PagePixmap& raster, bool prefixed) {
  uint32_t rw = std::min(raster.width, w), rh = std::min(raster.height, h);
  for (int c = 0; c < 4; ++c) {
    if (prefixed) put16(out, 0);
    for (uint32_t y = 0; y < h; ++y) {
      size_t start = out.size();
      out.append(w, '\0');
      if (y >= rh) continue;
      auto* dst = reinterpret_cast<uint8_t*>(out.data() + start);
      const uint8_t* px = raster.data.data() + raster.offset(0, y);
      for (uint32_t x = 0; x < rw; ++x, px += 4)
        dst[x] = c == 3 ? px[3] : straight_channel_lookup(px[3])[px[c]];
    }
  }
}

}  // namespace

Result<uint64_t> psd_file_size(uint32_t width, uint32_t height, const std::vector<PsdLayer>& layers) {
  if (width == 0 || height == 0 || width > PSD_MAX_SIDE || height > PSD_MAX_SIDE)
    return fail(fmt::format("PSD documents have 1 to {} pixels a side; this one is {} × {}", PSD_MAX_SIDE, width,
                            height));
  if (layers.size() > 32767) return fail(fmt::format("PSD documents hold at most 32767 layers; this one has {}",
                                                     layers.size()));
  uint64_t info = layer_info_size(width, height, layers);
  if (info + 8 >= U32_LIMIT)
    return fail(fmt::format("PSD layers of {} bytes do not fit the format's 4 GiB limit: lower the resolution",
                            info + 8));
  return 26 + 4 + 4 + 4 + (info + 8) + 2 + 4 * uint64_t{width} * height;
}

Result<std::string> psd_begin_file(uint32_t width, uint32_t height, std::vector<PsdLayer> layers) {
  auto size = psd_file_size(width, height, layers);
  if (!size) return fail(size.error());
  uint64_t info = layer_info_size(width, height, layers);
  std::string out;
  try {
    out.reserve(*size);
  } catch (const std::bad_alloc&) {
    return fail("PSD alloc");
  }
  out += "8BPS";
  put16(out, 1);
  out.append(6, '\0');
  put16(out, 4);  // R, G, B, A
  put32(out, height);
  put32(out, width);
  put16(out, 8);
  put16(out, 3);  // RGB
  put32(out, 0);  // colour mode data
  put32(out, 0);  // image resources: no resolution is recorded
  put32(out, static_cast<uint32_t>(info + 8));
  put32(out, static_cast<uint32_t>(info));
  size_t info_start = out.size();
  put16(out, static_cast<uint16_t>(layers.size()));
  auto block = static_cast<uint32_t>(channel_block_size(width, height));
  for (const auto& l : layers) {
    put32(out, 0);
    put32(out, 0);
    put32(out, height);
    put32(out, width);
    put16(out, 4);
    for (int16_t id : {0, 1, 2, -1}) {
      put16(out, static_cast<uint16_t>(id));
      put32(out, block);
    }
    out += "8BIM";
    std::string_view key = l.blend.substr(0, 4);
    out += key;
    out.append(4 - key.size(), ' ');
    out += static_cast<char>(l.opacity);
    out.append(3, '\0');  // clipping base, visible, filler
    std::string_view name = record_name(l);
    auto extra = static_cast<uint32_t>(extra_size(l));
    put32(out, extra);
    put32(out, 0);
    put32(out, 0);
    out += static_cast<char>(name.size());
    out += name;
    out.append(extra - 9 - name.size(), '\0');
  }
  for (auto& l : layers) {
    put_planes(out, width, height, l.raster, true);
    l.raster = PagePixmap{};
  }
  if ((out.size() - info_start) % 2) out += '\0';
  put32(out, 0);  // global layer mask
  return out;
}

void psd_append_composite(std::string& out, uint32_t width, uint32_t height, const PagePixmap& composite) {
  put16(out, 0);  // raw
  put_planes(out, width, height, composite, false);
}

// ---- The branch ----

ExportFiles export_layered_psd(const ExportJob& job) {
  std::vector<fs::path> files;
  for (size_t i = 0; i < job.pages.size(); ++i) {
    const ComicPage& page = *job.pages[i];
    // The canvas is the merged page's size, so the composite needs no fitting.
    PageRasterSize size = page_raster_size(page, job.dpi);
    float s = size.scale;
    uint32_t w = size.width, h = size.height;
    if (auto fits = check_page_raster(job, i, PSD_MAX_SIDE); !fits) return fail(fits.error());
    // Names, keys and opacities first, so a document the format cannot hold is refused before
    // any layer is drawn.
    std::vector<PsdLayer> layers;
    layers.push_back({"Paper & Art", "norm", 255, {}});
    for (const auto& l : page.layers)
      layers.push_back({ascii_truncate(l.name, 60), psd_blend_key(l.blend_mode), psd_opacity_byte(l), {}});
    layers.push_back({"Lettering", "norm", 255, {}});
    if (auto fits = psd_file_size(w, h, layers); !fits) return fail(fits.error());

    auto paper = job.render.paper(page, s, w, h);
    if (!paper) return fail("PSD alloc");
    layers.front().raster = std::move(*paper);
    std::vector<PsdLayer> drawn;
    drawn.push_back(std::move(layers.front()));
    for (size_t k = 0; k < page.layers.size(); ++k) {
      auto raster = job.render.drawing_layer(page, k, s, w, h);
      if (!raster) continue;  // a layer that cannot be drawn is left out
      layers[k + 1].raster = std::move(*raster);
      drawn.push_back(std::move(layers[k + 1]));
    }
    auto lettering = job.render.lettering(page, s, w, h);
    if (!lettering) return fail("PSD letter alloc");
    layers.back().raster = std::move(*lettering);
    drawn.push_back(std::move(layers.back()));
    layers.clear();

    auto file = psd_begin_file(w, h, std::move(drawn));
    if (!file) return fail(file.error());
    auto composite = job.render.page(page, job.dpi, false);
    if (!composite) return fail(composite.error());
    psd_append_composite(*file, w, h, *composite);

    fs::path path = per_page_path(job, i);
    if (auto ok = write_export_file(path, *file); !ok) return fail(ok.error());
    files.push_back(std::move(path));
  }
  return files;
}

}  // namespace vx

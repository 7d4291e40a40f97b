// core/export/psd_export.h: the layered Photoshop document (version 1, 8-bit RGB, raw channels)
// of one page: "Paper & Art", the drawing layers bottom first, "Lettering", and the merged page
// as the composite. Written by our own code, byte for byte; export_layered_psd uses it.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/drawing/page_pixmap.h"
#include "core/model/layer.h"
#include "core/model/result.h"

namespace vx {

// The format's largest side (version 1 documents).
constexpr uint32_t PSD_MAX_SIDE = 30000;

// The first `limit` characters, each as one byte: ASCII kept, anything else "_". Invalid
// UTF-8 bytes count as one character each.
std::string ascii_truncate(std::string_view text, size_t limit);

// "norm", "mul ", "scrn", "over", "dark", "lite".
std::string_view psd_blend_key(BlendMode mode);
// round(clamp(opacity, 0, 1) x 255) for a visible layer; 0 for a hidden one (not-a-number: 0).
uint8_t psd_opacity_byte(const ComicLayer& layer);

struct PsdLayer {
  std::string name;        // at most 255 bytes are written
  std::string_view blend;  // four ASCII bytes
  uint8_t opacity = 255;
  PagePixmap raster;       // premultiplied; pixels beyond the canvas are cut, missing ones transparent
};

// The document's size in bytes for these layers (their rasters are not looked at), or an error
// when the format cannot hold it: more than 32767 layers, a side beyond PSD_MAX_SIDE, or a layer
// section of 4 GiB or more.
Result<uint64_t> psd_file_size(uint32_t width, uint32_t height, const std::vector<PsdLayer>& layers);

// Header, layer records and layer channels, in a buffer with room for the composite. The layers
// are consumed bottom first and each raster is freed once its channels are in the buffer, so the
// composite can be rendered afterwards without all layers still in memory.
Result<std::string> psd_begin_file(uint32_t width, uint32_t height, std::vector<PsdLayer> layers);
// The composite image section: raw planes R, G, B, A of the merged page, straight colour.
void psd_append_composite(std::string& file, uint32_t width, uint32_t height, const PagePixmap& composite);

}  // namespace vx

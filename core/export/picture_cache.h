// core/export/picture_cache.h: decoded pictures kept between renders.
//
// Every render of a page used to decode its pictures again (a 1024 x 1536 PNG costs more than
// the rest of the page). Pictures live in shared, never-changing buffers (SharedText) or in the
// program's own static data, so the buffer's identity names the picture: a process-wide cache,
// least recently used first out, keeps the decoded rasters. The UI thread and an export worker
// both render, so it is guarded by a lock; the rasters it hands out are never written.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "core/drawing/page_pixmap.h"
#include "core/model/result.h"
#include "core/model/shared_text.h"

namespace vx {

enum class PictureText : uint8_t { FileBytes, Base64 };

// picture_pixmap() of the buffer's picture (base64-decoded first for PictureText::Base64) at the
// opacity, or null when it does not decode. A picture is decoded once: a thread asking while
// another decodes it waits for that result, and a picture that does not decode (an SVG over the
// render budget among them) is not tried again at any opacity while its buffer lives.
std::shared_ptr<const PagePixmap> cached_picture(const SharedText& text, PictureText encoding,
                                                 float opacity = 1);
// The same, with the decoder's reason when there is no picture.
Result<std::shared_ptr<const PagePixmap>> cached_picture_or_reason(const SharedText& text,
                                                                   PictureText encoding, float opacity = 1);
// The same for bytes of static storage duration (built-in pictures), named by their address.
std::shared_ptr<const PagePixmap> cached_static_picture(std::span<const uint8_t> bytes,
                                                        float opacity = 1);
// The buffer's picture (base64 text) stretched over a width x height raster without smoothing,
// as a layer's stored picture is drawn; null when it does not decode or the raster cannot be
// had. Large stretches are made and handed out without being kept.
std::shared_ptr<const PagePixmap> cached_stretched_picture(const SharedText& base64, uint32_t width,
                                                           uint32_t height);

// The stretch itself: picture drawn over a transparent raster of that size, nearest neighbour.
std::optional<PagePixmap> stretch_picture(const PagePixmap& picture, uint32_t width,
                                          uint32_t height);

// ---- For tests and benchmarks ----

struct PictureCacheStats {
  size_t entries = 0, bytes = 0;
  uint64_t hits = 0, misses = 0;
};
PictureCacheStats picture_cache_stats();
void clear_picture_cache();
// Turns the cache off (every call decodes afresh) or on again; on by default.
void set_picture_cache_enabled(bool enabled);

}  // namespace vx

// ui/app/page_renders.h: pages rendered on a worker thread, so that no page, however slow its
// pictures, holds the interface.
//
// The interface asks for a page at a revision and goes on showing the page's last finished
// picture; the worker renders, converts to straight alpha and hands back either the whole
// picture or, when the caller's texture holds the picture it made last for that page, only the
// tiles that differ from it. A finished render wakes the sleeping loop, unless the interface
// is waiting for exactly that render (then it takes it in the same frame). Idle, the worker
// finds where the steps of the frames it kept draw, so the first edit of a page is as quick
// as the next.
#pragma once
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/drawing/page_pixmap.h"
#include "core/export/font_set.h"
#include "core/model/page.h"
#include "core/model/result.h"
#include "core/model/uuid.h"
#include "ui/app/worker_channel.h"

namespace vx {

// The engine call that turns a page into pixels: (page, dpi, fonts, transparent).
using PageRenderer =
    std::function<Result<PagePixmap>(const ComicPage&, uint32_t, const FontSet&, bool)>;

enum class PageRenderKind : uint8_t { Canvas, Thumbnail };

struct PageRenderKey {
  PageRenderKind kind = PageRenderKind::Canvas;
  Uuid page;
  uint64_t revision = 0;    // the page's revision when it was asked for
  uint64_t generation = 0;  // the caches' generation then (emptied caches count anew)
  bool operator==(const PageRenderKey&) const = default;
};

struct PageRenderRequest {
  PageRenderKey key;
  ComicPage page;         // a copy: the book may change while the worker renders
  uint32_t size = 72;     // Canvas: the dpi; Thumbnail: the longer side in pixels
  FontSet fonts;          // shares the font data
  PageRenderer renderer;  // Canvas only
  // Canvas: the picture number the caller's texture holds for this page (0: none, or a
  // texture that cannot be written in place); the answer is then the tiles that differ.
  uint64_t base = 0;
};

// A rectangle of the picture whose straight RGBA8 rows lie packed in PageRenderDone::pixels.
struct PixelPatch {
  uint32_t x = 0, y = 0, width = 0, height = 0;
  size_t offset = 0;  // bytes into pixels
};

struct PageRenderDone {
  PageRenderKey key;
  std::optional<std::string> error;  // the render failed; nothing else is set
  uint32_t width = 0, height = 0;    // of the whole picture
  uint64_t picture = 0;              // this picture's number, the next request's base
  uint64_t base = 0;                 // 0: pixels hold the whole picture; else the patches go onto this one
  std::vector<PixelPatch> patches;
  std::vector<uint8_t> pixels;       // straight RGBA8
};

// The rectangles (tile-aligned, merged along rows and down columns) where two premultiplied
// rasters of one size differ, their pixels straight and packed; none when more than half the
// tiles differ (then the whole picture is cheaper). For tests and the worker.
std::optional<std::vector<PixelPatch>> changed_patches(const PagePixmap& was, const PagePixmap& now,
                                                       std::vector<uint8_t>& pixels);
// Straight RGBA8 of a premultiplied raster into `out` (resized; its memory kept).
void straight_pixels(const PagePixmap& from, std::vector<uint8_t>& out);

// The worker and its queue. Copies start a queue of their own (the worker starts on the first
// request); when the owner goes, queued renders are dropped and the worker ends after the one
// it is rendering.
class PageRenders {
 public:
  PageRenders();
  PageRenders(const PageRenders&);
  PageRenders& operator=(const PageRenders&);
  PageRenders(PageRenders&&) noexcept;
  PageRenders& operator=(PageRenders&&) noexcept;
  ~PageRenders();

  // Queued in place of a render of the same kind and page not yet begun. Canvas renders go
  // before thumbnails. `wake` is told when it is done.
  void request(PageRenderRequest request, std::shared_ptr<WakeLink> wake);
  // Queued, being rendered, or done and not yet taken.
  bool pending(const PageRenderKey& key) const;
  // Waits until the render of the key is done (true) or the deadline passes (false).
  bool wait(const PageRenderKey& key, std::chrono::steady_clock::time_point deadline);
  // Every finished render not yet taken, in the order they finished.
  std::vector<PageRenderDone> take_done();
  // Waits until nothing is queued or being rendered, and the worker's idle work (finding where
  // the kept frames' steps draw) is done: tests and benchmarks.
  void wait_idle();
  // Gives pixel memory back for the next answers.
  void recycle(std::vector<uint8_t>&& pixels);

  struct State;

 private:
  std::shared_ptr<State> state_;
};

}  // namespace vx

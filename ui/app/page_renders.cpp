#include "ui/app/page_renders.h"

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <list>
#include <mutex>
#include <thread>

#include "core/drawing/page_frames.h"
#include "core/export/page_renderer.h"

namespace vx {

// ---- Pixels ----

namespace {

// Straight RGBA8 of `count` premultiplied pixels; a painted page is almost all opaque.
void straight_run(const uint8_t* src, uint8_t* dst, size_t count) {
  for (size_t i = 0; i < count; ++i, src += 4, dst += 4) {
    if (src[3] == 255) {
      std::memcpy(dst, src, 4);
      continue;
    }
    const Rgba8 c = unpremultiply(Rgba8{src[0], src[1], src[2], src[3]});
    dst[0] = c.r, dst[1] = c.g, dst[2] = c.b, dst[3] = c.a;
  }
}

}  // namespace

void straight_pixels(const PagePixmap& from, std::vector<uint8_t>& out) {
  out.resize(from.data.size());
  straight_run(from.data.data(), out.data(), from.data.size() / 4);
}

std::optional<std::vector<PixelPatch>> changed_patches(const PagePixmap& was, const PagePixmap& now,
                                                       std::vector<uint8_t>& pixels) {
  const TileSet tiles = changed_tiles(was, now);
  if (tiles.count() * 2 > size_t(tiles.columns) * tiles.rows) return std::nullopt;
  // Runs of changed tiles along each row of tiles; a run that spans the columns of one in the
  // row above grows that one downwards.
  struct Open {
    uint32_t x0, x1, y0, y1;  // tiles
  };
  std::vector<Open> done, open, next;
  for (uint32_t ty = 0; ty < tiles.rows; ++ty) {
    next.clear();
    for (uint32_t tx = 0; tx < tiles.columns;) {
      if (!tiles.has(tx, ty)) {
        ++tx;
        continue;
      }
      uint32_t end = tx + 1;
      while (end < tiles.columns && tiles.has(end, ty)) ++end;
      auto above = std::find_if(open.begin(), open.end(),
                                [&](const Open& o) { return o.x0 == tx && o.x1 == end; });
      if (above != open.end()) {
        above->y1 = ty + 1;
        next.push_back(*above);
        open.erase(above);
      } else {
        next.push_back({tx, end, ty, ty + 1});
      }
      tx = end;
    }
    done.insert(done.end(), open.begin(), open.end());
    open.swap(next);
  }
  done.insert(done.end(), open.begin(), open.end());
  std::vector<PixelPatch> patches;
  size_t bytes = 0;
  for (const Open& o : done) {
    PixelPatch p;
    p.x = o.x0 * FRAME_TILE;
    p.y = o.y0 * FRAME_TILE;
    p.width = std::min(now.width, o.x1 * FRAME_TILE) - p.x;
    p.height = std::min(now.height, o.y1 * FRAME_TILE) - p.y;
    p.offset = bytes;
    bytes += size_t(p.width) * p.height * 4;
    patches.push_back(p);
  }
  pixels.resize(bytes);
  for (const PixelPatch& p : patches)
    for (uint32_t y = 0; y < p.height; ++y)
      straight_run(now.data.data() + now.offset(p.x, p.y + y),
                   pixels.data() + p.offset + size_t(y) * p.width * 4, p.width);
  return patches;
}

// ---- The worker ----

struct PageRenders::State {
  struct Job {
    PageRenderRequest request;
    std::shared_ptr<WakeLink> wake;
  };
  // The last canvas picture sent for a page, to find what the next one changes.
  struct Sent {
    Uuid page;
    uint64_t picture = 0;
    PagePixmap frame;
  };
  static constexpr size_t SENT_PAGES = 3, SPARE_BUFFERS = 2;

  mutable std::mutex lock;
  std::condition_variable changed;  // a job queued or finished, or the owner gone
  std::deque<Job> queue;
  std::optional<PageRenderKey> running;
  std::vector<PageRenderDone> done;
  std::optional<PageRenderKey> awaited;  // the interface waits for this one: no wake-up
  std::vector<std::vector<uint8_t>> spare;  // pixel memory the interface gave back
  bool started = false, stopping = false;
  bool probing = false;  // kept frames may hold steps whose tiles are not yet known
  // The size of the last canvas picture, whose rasters this thread keeps spare once idle.
  std::optional<std::pair<uint32_t, uint32_t>> warm_size, warmed;
  uint64_t pictures = 0;
  std::list<Sent> sent;  // the worker's own, most recent first

  std::vector<uint8_t> take_spare() {
    std::lock_guard guard(lock);
    if (spare.empty()) return {};
    std::vector<uint8_t> out = std::move(spare.back());
    spare.pop_back();
    return out;
  }

  PageRenderDone render(PageRenderRequest& r) {
    PageRenderDone out;
    out.key = r.key;
    if (r.key.kind == PageRenderKind::Thumbnail) {
      DecodedImage image = render_page_thumbnail(r.page, r.size, r.fonts);
      out.width = image.width;
      out.height = image.height;
      out.pixels = std::move(image.pixels);
      return out;
    }
    Result<PagePixmap> frame = r.renderer ? r.renderer(r.page, r.size, r.fonts, false)
                                          : Result<PagePixmap>(fail("No page renderer"));
    if (!frame) {
      out.error = frame.error();
      return out;
    }
    if (!frame->is_whole()) {
      out.error = "Pixmap alloc failed";
      return out;
    }
    out.width = frame->width;
    out.height = frame->height;
    warm_size = std::pair{frame->width, frame->height};
    out.pixels = take_spare();
    auto it = std::find_if(sent.begin(), sent.end(), [&](const Sent& s) { return s.page == r.key.page; });
    std::optional<std::vector<PixelPatch>> patches;
    if (it != sent.end() && r.base && it->picture == r.base && it->frame.width == frame->width &&
        it->frame.height == frame->height && it->frame.is_whole())
      patches = changed_patches(it->frame, *frame, out.pixels);
    if (patches) {
      out.base = r.base;
      out.patches = std::move(*patches);
    } else {
      straight_pixels(*frame, out.pixels);
    }
    out.picture = ++pictures;
    if (it == sent.end()) {
      sent.emplace_front();
      it = sent.begin();
      it->page = r.key.page;
    } else {
      sent.splice(sent.begin(), sent, it);
      PagePixmap::recycle(std::move(it->frame));
    }
    it->picture = out.picture;
    it->frame = std::move(*frame);
    while (sent.size() > SENT_PAGES) sent.pop_back();
    return out;
  }

  // An edit's render takes a few rasters of the page's size (the layer grown, the fill source,
  // the scratch of the tiles redrawn, the copy handed out): made now, while idle, and kept as
  // this thread's spares, so that the first edit does not wait for fresh memory to be faulted in.
  void keep_spare_rasters(std::pair<uint32_t, uint32_t> size) {
    std::vector<PagePixmap> made;
    for (int i = 0; i < SPARE_RASTERS; ++i)
      if (std::optional<PagePixmap> p = PagePixmap::create(size.first, size.second)) made.push_back(std::move(*p));
    for (PagePixmap& p : made) PagePixmap::recycle(std::move(p));
    warmed = size;
  }
  static constexpr int SPARE_RASTERS = 4;

  void run() {
    std::unique_lock guard(lock);
    for (;;) {
      changed.wait(guard, [&] { return stopping || !queue.empty() || probing; });
      if (stopping) return;
      if (queue.empty()) {
        // Idle: find where the steps of the frames just made draw, a few at a time so that a
        // new request waits little, and the first edit after a page is opened redraws only
        // what it reaches.
        guard.unlock();
        const bool more = find_kept_step_tiles(2) > 0;
        if (!more && warm_size && warm_size != warmed) keep_spare_rasters(*warm_size);
        guard.lock();
        probing = more;
        if (!probing) changed.notify_all();
        continue;
      }
      auto pick = std::find_if(queue.begin(), queue.end(),
                               [](const Job& j) { return j.request.key.kind == PageRenderKind::Canvas; });
      if (pick == queue.end()) pick = queue.begin();
      Job job = std::move(*pick);
      queue.erase(pick);
      running = job.request.key;
      guard.unlock();
      PageRenderDone result;
      try {
        result = render(job.request);
      } catch (const std::exception& e) {
        result = PageRenderDone{job.request.key, std::string("Page render failed: ") + e.what()};
      }
      job.request = PageRenderRequest{};  // the page copy goes here, off the interface thread
      guard.lock();
      const bool awaited_now = awaited && *awaited == result.key;
      // A failure is taken at the next frame: waking for it would ask again at once, forever.
      const bool wake = !awaited_now && !result.error;
      running.reset();
      probing = true;
      done.push_back(std::move(result));
      changed.notify_all();
      if (wake && job.wake) {
        guard.unlock();
        job.wake->wake();
        guard.lock();
      }
    }
  }
};

PageRenders::PageRenders() : state_(std::make_shared<State>()) {}
PageRenders::PageRenders(const PageRenders&) : PageRenders() {}
PageRenders& PageRenders::operator=(const PageRenders& other) {
  if (this != &other) *this = PageRenders();
  return *this;
}
PageRenders::PageRenders(PageRenders&&) noexcept = default;
PageRenders& PageRenders::operator=(PageRenders&& other) noexcept {
  if (this != &other) {
    PageRenders gone(std::move(*this));
    state_ = std::move(other.state_);
  }
  return *this;
}

PageRenders::~PageRenders() {
  if (!state_) return;
  std::lock_guard guard(state_->lock);
  state_->stopping = true;
  state_->queue.clear();
  state_->changed.notify_all();
}

void PageRenders::request(PageRenderRequest request, std::shared_ptr<WakeLink> wake) {
  if (!state_) state_ = std::make_shared<State>();
  std::lock_guard guard(state_->lock);
  auto& queue = state_->queue;
  auto same = std::find_if(queue.begin(), queue.end(), [&](const State::Job& j) {
    return j.request.key.kind == request.key.kind && j.request.key.page == request.key.page;
  });
  if (same != queue.end()) *same = State::Job{std::move(request), std::move(wake)};
  else queue.push_back(State::Job{std::move(request), std::move(wake)});
  if (!state_->started) {
    // The worker holds the state, not the owner: it may outlive the app by one render.
    auto failed = start_detached([state = state_] { state->run(); });
    if (failed) {
      queue.clear();
      return;
    }
    state_->started = true;
  }
  state_->changed.notify_all();
}

bool PageRenders::pending(const PageRenderKey& key) const {
  if (!state_) return false;
  std::lock_guard guard(state_->lock);
  if (state_->running == key) return true;
  for (const State::Job& j : state_->queue)
    if (j.request.key == key) return true;
  for (const PageRenderDone& d : state_->done)
    if (d.key == key) return true;
  return false;
}

bool PageRenders::wait(const PageRenderKey& key, std::chrono::steady_clock::time_point deadline) {
  if (!state_) return false;
  std::unique_lock guard(state_->lock);
  auto is_done = [&] {
    for (const PageRenderDone& d : state_->done)
      if (d.key == key) return true;
    return false;
  };
  auto is_known = [&] {
    if (state_->running == key) return true;
    for (const State::Job& j : state_->queue)
      if (j.request.key == key) return true;
    return false;
  };
  state_->awaited = key;
  const bool got = state_->changed.wait_until(guard, deadline, [&] { return is_done() || !is_known(); }) && is_done();
  state_->awaited.reset();
  return got;
}

std::vector<PageRenderDone> PageRenders::take_done() {
  if (!state_) return {};
  std::lock_guard guard(state_->lock);
  return std::exchange(state_->done, {});
}

void PageRenders::wait_idle() {
  if (!state_) return;
  std::unique_lock guard(state_->lock);
  state_->changed.wait(guard, [&] { return state_->queue.empty() && !state_->running && !state_->probing; });
}

void PageRenders::recycle(std::vector<uint8_t>&& pixels) {
  if (!state_ || pixels.capacity() == 0) return;
  std::lock_guard guard(state_->lock);
  if (state_->spare.size() < State::SPARE_BUFFERS) state_->spare.push_back(std::move(pixels));
}

}  // namespace vx

/*
 * Keeps decoded and stretched pictures in one process-wide list, bounded by bytes, so that drawing
 * a picture again need not decode it again. The public functions describe the picture in a Query
 * and pass it to lookup() with a closure that does the work. lookup() answers from the list, waits
 * for a thread already busy with the same picture, or runs the closure itself, outside the lock.
 * Failures are kept too, with their reason. Text without a shared buffer has no identity to match
 * by and goes round the cache.
 */
#include "core/export/picture_cache.h"

#include <algorithm>
#include <atomic>
#include <future>
#include <list>
#include <mutex>
#include <optional>
#include <string>

#include "core/drawing/layer_composite.h"
#include "core/export/place_image.h"
#include "core/model/base64.h"

namespace vx {

namespace {

// Enough for the pictures of a few pages at screen size; a single raster above the entry limit
// (a 300 dpi layer stretch) is not worth keeping against the memory it holds.
constexpr size_t CACHE_BYTES = size_t{160} << 20;
// A quarter of the total, so storing a new entry can't push that same entry out again.
constexpr size_t ENTRY_BYTES = size_t{40} << 20;

enum class Kind : uint8_t { Decoded, Stretched };

// One cached result with its key. Either `owner` or the static address and size identify the
// source, and the remaining key fields say what was made from it.
struct Entry {
  // A shared buffer is matched by its owner; the weak reference keeps its control block, so no
  // other buffer can take that identity while the entry lives.
  std::weak_ptr<const std::string> owner;
  const void* static_bytes = nullptr;
  size_t static_size = 0;
  Kind kind = Kind::Decoded;
  PictureText encoding = PictureText::FileBytes;
  uint8_t opacity = 255;
  uint32_t width = 0, height = 0;  // the stretch's size
  std::shared_ptr<const PagePixmap> picture;  // null: does not decode
  std::string error;                          // why not
  // Counts pixel data only; a kept failure counts as 0.
  size_t bytes = 0;
};

// A result as the cache keeps it: the picture, or null and the reason.
struct Made {
  std::shared_ptr<const PagePixmap> picture;
  std::string error;
};

// A decode under way on some thread; others asking for the same picture wait for it instead
// of decoding again (an SVG may take the whole time budget).
struct InFlight {
  // Just the key fields are set; the result goes into an Entry of its own.
  Entry key;
  std::shared_future<void> done;
};

// What a caller is looking for. `owner` points at the caller's shared pointer, so a Query must not
// outlive it; key_of() makes the lasting form.
struct Query {
  const std::shared_ptr<const std::string>* owner = nullptr;
  const void* static_bytes = nullptr;
  size_t static_size = 0;
  Kind kind = Kind::Decoded;
  PictureText encoding = PictureText::FileBytes;
  uint8_t opacity = 255;
  uint32_t width = 0, height = 0;

  // A picture that does not decode does not decode at any opacity.
  bool matches(const Entry& e, bool any_opacity = false) const {
    if (e.kind != kind || e.encoding != encoding || e.width != width || e.height != height) return false;
    if (e.opacity != opacity && !any_opacity && !(kind == Kind::Decoded && !e.picture)) return false;
    if (owner)
      return !e.owner.expired() && !e.owner.owner_before(*owner) && !owner->owner_before(e.owner);
    return e.static_bytes == static_bytes && e.static_size == static_size;
  }
};

// `lock` guards everything except `enabled`, which is atomic so that it can be read without it.
struct Cache {
  std::mutex lock;
  std::list<Entry> entries;  // most recently used first
  std::list<InFlight> in_flight;
  size_t bytes = 0;
  uint64_t hits = 0, misses = 0;
  std::atomic<bool> enabled{true};

  // Under the lock.
  std::optional<Made> find_locked(const Query& q) {
    for (auto it = entries.begin(); it != entries.end();) {
      if (q.matches(*it)) {
        // splice relinks the node without copying and keeps the list in order of use, which
        // eviction relies on.
        entries.splice(entries.begin(), entries, it);
        ++hits;
        return Made{entries.front().picture, entries.front().error};
      }
      // A static entry's empty owner also counts as expired, so the address is tested first to
      // keep it. The walk stops at a match, so dead entries further back stay until a later search
      // reaches them.
      if (!it->static_bytes && it->owner.expired()) {  // its picture is gone from every book
        bytes -= it->bytes;
        it = entries.erase(it);
      } else {
        ++it;
      }
    }
    return std::nullopt;
  }

  static Entry key_of(const Query& q) {
    Entry e;
    if (q.owner) e.owner = *q.owner;
    e.static_bytes = q.static_bytes;
    e.static_size = q.static_size;
    e.kind = q.kind;
    e.encoding = q.encoding;
    e.opacity = q.opacity;
    e.width = q.width;
    e.height = q.height;
    return e;
  }

  // Under the lock.
  void store_locked(const Query& q, const Made& made) {
    Entry e = key_of(q);
    e.bytes = made.picture ? made.picture->data.size() : 0;
    // Too large to keep: the caller still gets its picture, and the next request makes it again.
    if (e.bytes > ENTRY_BYTES) return;
    e.picture = made.picture;
    e.error = made.error;
    for (const Entry& other : entries)
      if (q.matches(other)) return;  // another thread decoded it meanwhile
    bytes += e.bytes;
    entries.push_front(std::move(e));
    // Drops the least recently used entries until the total fits. Callers that still hold an
    // evicted picture keep it alive through their shared pointer.
    while (bytes > CACHE_BYTES && !entries.empty()) {
      bytes -= entries.back().bytes;
      entries.pop_back();
    }
  }
};

Cache& cache() {
  static Cache* c = new Cache;  // never destroyed: renders may run while the process exits
  return *c;
}

Made decode(std::span<const uint8_t> bytes, float opacity) {
  Result<PagePixmap> p = picture_pixmap_or_reason(bytes, opacity);
  if (!p) return {nullptr, p.error()};
  return {std::make_shared<const PagePixmap>(std::move(*p)), {}};
}

// Base64 text is turned into file bytes first; damaged text gives a null picture with its reason,
// just as a failed decode does.
Made decode_text(const SharedText& text, PictureText encoding, float opacity) {
  std::string_view s = text.view();
  if (encoding == PictureText::FileBytes)
    return decode({reinterpret_cast<const uint8_t*>(s.data()), s.size()}, opacity);
  Result<std::vector<uint8_t>> bytes = base64_decode(s);
  if (!bytes) return {nullptr, "The picture's stored text is damaged: " + bytes.error()};
  return decode(*bytes, opacity);
}

// Returns the result for `q`, calling `make` on a miss. `make` runs without the lock, so it may
// call lookup() again for a different key, as stretching does for its source picture.
template <class Make>
Made lookup(const Query& q, Make make) {
  Cache& c = cache();
  // Relaxed is enough because the flag guards no other data.
  if (!c.enabled.load(std::memory_order_relaxed)) return make();
  std::promise<void> finished;
  // A list iterator stays valid while other threads add and remove their own items.
  std::list<InFlight>::iterator mine;
  {
    std::unique_lock guard(c.lock);
    // Searches again after each wait, since the finished work may not serve this caller: it may
    // have been at another opacity or too large to keep. Then this thread takes the work on
    // itself.
    for (;;) {
      if (auto found = c.find_locked(q)) return *found;
      auto other = std::find_if(c.in_flight.begin(), c.in_flight.end(),
                                [&](const InFlight& f) { return q.matches(f.key, true); });
      if (other == c.in_flight.end()) break;
      // A copy, since the other thread erases its list item before it signals.
      std::shared_future<void> done = other->done;
      guard.unlock();
      done.wait();
      guard.lock();
    }
    ++c.misses;
    mine = c.in_flight.insert(c.in_flight.end(), InFlight{Cache::key_of(q), finished.get_future().share()});
  }
  Made made;
  try {
    made = make();
  } catch (...) {
    // An exception becomes an ordinary failure, so the code below still runs; otherwise the
    // in-flight item would stay and its waiters would block for good.
    made = {nullptr, "The picture could not be decoded"};
  }
  {
    std::lock_guard guard(c.lock);
    // Stored and taken off the in-flight list under one lock, so no thread can find the picture in
    // neither place and start over needlessly.
    c.store_locked(q, made);
    c.in_flight.erase(mine);
  }
  // Signalled after the lock is released, so woken threads can take it at once.
  finished.set_value();
  return made;
}

std::shared_ptr<const PagePixmap> picture_of(Made made) { return std::move(made.picture); }

}  // namespace

Result<std::shared_ptr<const PagePixmap>> cached_picture_or_reason(const SharedText& text,
                                                                   PictureText encoding, float opacity) {
  Made made;
  if (!text.buffer) {
    made = decode_text(text, encoding, opacity);
  } else {
    Query q;
    q.owner = &text.buffer;
    q.encoding = encoding;
    // Opacities that give the same byte share one entry, made with the exact opacity of whichever
    // came first.
    q.opacity = opacity_byte(opacity);
    made = lookup(q, [&] { return decode_text(text, encoding, opacity); });
  }
  if (!made.picture) return fail(made.error.empty() ? std::string("The picture could not be decoded") : made.error);
  return std::move(made.picture);
}

// For callers that need no reason: any failure becomes null.
std::shared_ptr<const PagePixmap> cached_picture(const SharedText& text, PictureText encoding,
                                                 float opacity) {
  auto picture = cached_picture_or_reason(text, encoding, opacity);
  return picture ? std::move(*picture) : nullptr;
}

// Matched by address and length, not content, so the bytes must stay in place and unchanged while
// an entry may refer to them.
std::shared_ptr<const PagePixmap> cached_static_picture(std::span<const uint8_t> bytes,
                                                        float opacity) {
  Query q;
  q.static_bytes = bytes.data();
  q.static_size = bytes.size();
  q.opacity = opacity_byte(opacity);
  return picture_of(lookup(q, [&] { return decode(bytes, opacity); }));
}

std::optional<PagePixmap> stretch_picture(const PagePixmap& picture, uint32_t width,
                                          uint32_t height) {
  std::optional<PagePixmap> out = PagePixmap::create(width, height);
  if (!out) return std::nullopt;
  PixmapSurface source = PixmapSurface::read_only(picture);
  PixmapCanvas canvas(*out);
  if (!source || !canvas) return out;
  cairo_t* cr = canvas.cr();
  // Must precede setting the source, which is anchored in the coordinates of that moment. A 100 x
  // 50 picture stretched to 200 x 200 gets factors 2 and 4.
  cairo_scale(cr, double(width) / picture.width, double(height) / picture.height);
  cairo_set_source_surface(cr, source.get(), 0, 0);
  // Each output pixel takes one source pixel, without blending neighbours.
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
  cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
  cairo_paint(cr);
  return out;
}

std::shared_ptr<const PagePixmap> cached_stretched_picture(const SharedText& base64, uint32_t width,
                                                           uint32_t height) {
  auto make = [&]() -> Made {
    // Goes through the cache as well, so a second size of the same picture needs no new decode if
    // the first is still held.
    auto picture = cached_picture_or_reason(base64, PictureText::Base64);
    if (!picture) return {nullptr, picture.error()};
    std::optional<PagePixmap> out = stretch_picture(**picture, width, height);
    if (!out) return {nullptr, "The picture's raster could not be made"};
    return {std::make_shared<const PagePixmap>(std::move(*out)), {}};
  };
  if (!base64.buffer) return picture_of(make());
  Query q;
  q.owner = &base64.buffer;
  // Keeps this apart from the decoded picture of the same buffer; without it the nested lookup
  // would wait for this one and hang.
  q.kind = Kind::Stretched;
  q.encoding = PictureText::Base64;
  q.width = width;
  q.height = height;
  return picture_of(lookup(q, make));
}

PictureCacheStats picture_cache_stats() {
  Cache& c = cache();
  std::lock_guard guard(c.lock);
  return {c.entries.size(), c.bytes, c.hits, c.misses};
}

// The hit and miss counts carry on, and work already under way still stores its result afterwards.
void clear_picture_cache() {
  Cache& c = cache();
  std::lock_guard guard(c.lock);
  c.entries.clear();
  c.bytes = 0;
}

// Switching off leaves the entries in place, so they can be found again once it is switched back
// on.
void set_picture_cache_enabled(bool enabled) { cache().enabled.store(enabled); }

}  // namespace vx

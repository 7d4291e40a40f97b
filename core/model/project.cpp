/*
 * Makes a starter book, ends list loans across a book's pages, and writes the page list as JSON.
 * Lists with few points are written in sequence; larger ones become per-page texts made by
 * concurrent tasks and joined in reading order.
 */
#include "core/model/project.h"

#include <algorithm>
#include <deque>
#include <future>
#include <system_error>
#include <thread>

#include "core/model/json.h"

#include <fmt/format.h>

#include "core/layouts/layout_catalogue.h"

namespace vx {

ComicProject ComicProject::create(std::string_view title) {
  ComicProject p;
  // One clock reading serves both, so a new book's two times are equal.
  p.created_at = p.updated_at = Timestamp::now();
  ComicPage page = ComicPage::create(1);
  page.panels = sample_grid_scaled(page.width, page.height);
  p.id = Uuid::create();
  p.title = std::string(title);
  p.pages.push_back(std::move(page));
  p.script = {
      ScriptBeat::create(BeatType::Scene, std::nullopt, "EXT. STUDIO \u2014 MORNING"),
      ScriptBeat::create(BeatType::Panel, std::nullopt, "Establishing shot across rooftops."),
      ScriptBeat::create(BeatType::Dialogue, "Hero", "Time to ink the next chapter."),
  };
  p.quenda_context = {1, fmt::format("{}.orrincomic", title), std::string(title)};
  p.schema_version = 1;
  return p;
}

void ComicProject::end_list_loans() {
  for (auto& page : pages) {
    page.panels.end_loans();
    page.elements.end_loans();
    for (auto& layer : page.layers) {
      layer.strokes.end_loans();
      layer.mask_strokes.end_loans();
      layer.patches.end_loans();
    }
  }
}

// ---- Writing the pages ----

void write_json(JsonWriter& w, const std::vector<ComicPage>& pages) {
  size_t points = 0;
  for (const ComicPage& page : pages)
    for (const ComicLayer& layer : page.layers)
      for (const auto* strokes : {&layer.strokes, &layer.mask_strokes})
        for (const VectorStroke& s : *strokes) points += s.points.size();
  // hardware_concurrency may return 0 when the count is unknown; the test below then takes the
  // sequential path.
  const size_t threads = std::min<size_t>(4, std::thread::hardware_concurrency());
  json_begin_array(w);
  if (points < 200000 || threads < 2 || pages.size() < 2) {
    for (const ComicPage& page : pages) {
      json_element(w);
      write_json(w, page);
    }
    json_end_array(w);
    return;
  }
  // Each page by a writer of its own at this depth, a few pages ahead of the one written out;
  // the first error in page order is the text's first error.
  const size_t depth = w.first.size();
  // Holds pages by reference, so the list must not change meanwhile. Futures from launch::async
  // wait when destroyed, so no running task outlives this call even if an exception leaves it.
  auto make = [&pages, depth](size_t i) {
    JsonWriter page_writer;
    page_writer.first.assign(depth, 0);
    write_json(page_writer, pages[i]);
    return page_writer;
  };
  std::deque<std::future<JsonWriter>> ahead;
  size_t next = 0;
  auto start_next = [&] {
    if (next >= pages.size()) return;
    try {
      ahead.push_back(std::async(std::launch::async, make, next));
    } catch (const std::system_error&) {  // no thread to be had: made when it is wanted
      ahead.push_back(std::async(std::launch::deferred, make, next));
    }
    ++next;
  };
  while (next < threads && next < pages.size()) start_next();
  // get() waits for the oldest page, which keeps the order even when later pages finish first.
  // Each page taken starts one more: with 4 threads and 10 pages, 0 to 3 start at once and 4 only
  // after 0 is taken, so at most 4 page texts wait in the queue.
  while (!ahead.empty()) {
    JsonWriter page = ahead.front().get();
    ahead.pop_front();
    start_next();
    if (w.error.empty() && !page.error.empty()) w.error = std::move(page.error);
    json_element(w);
    w.out += page.out;
    if (w.sink) json_flush(w);
  }
  json_end_array(w);
}

}  // namespace vx

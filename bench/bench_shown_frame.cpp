// An edit and the frame that shows it, through EditorApp as the user meets it: a stroke
// committed (with its undo snapshot), then one editor frame, in which the canvas asks for the
// page, the worker renders it again and the changed tiles go into the kept texture. Each run
// opens the book afresh and times 20 edits one by one, the first after opening among them;
// between edits the worker finishes what the frame left it (the thumbnail), as it does while
// the pen moves to the next stroke. Goal: every edit under 8 ms, half a 60 Hz frame.
//
// Counters (medians over the runs, milliseconds): first (the first edit after opening),
// slowest (the slowest of the 20), median, over_8ms (edits of the 20 over 8 ms); beside them,
// measured in the same run: idle_frame (an editor frame with nothing changed) and
// composite (one source-over composite of a page-sized raster onto another).
//
// ReleaseToShown_Window is the same in the real window (run under xvfb-run; software GL): from
// the release of the pointer (the stroke committed at the end of the frame that sees it, as the
// canvas does) to the end of the buffer swap that shows it, beside the window's idle frame (the
// frame already in flight when the pointer goes up). Goal: under 8 ms plus that frame.
//
// Books: the busy benchmark page (300 strokes, 3 fills, 6 panels, 8 balloons), the sample's
// first page crowded with lettering and guides (the start-up benchmark's book), and the plain
// sample page; each with symmetry off and quadrant (four strokes a commit).
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <cmath>
#include <vector>

#include <benchmark/benchmark.h>
#include <cairo.h>

#include "bench/bench_busy_page.h"
#include "core/model/sample_books.h"
#include "ui/app/app_test_support.h"
#include "ui/app/editor_app.h"
#include "ui/app/shell.h"
#include "ui/canvas/stroke_recording.h"

namespace vx {
namespace {

using BenchClock = std::chrono::steady_clock;
constexpr int EDITS = 20;

double ms_since(BenchClock::time_point t0) {
  return std::chrono::duration<double, std::milli>(BenchClock::now() - t0).count();
}

double median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

enum Book : int { BusyPage = 0, CrowdedSample = 1, PlainSample = 2 };

ComicProject book_of(int which, bool quadrant) {
  ComicProject book = ComicProject::create("Bench");
  if (which == BusyPage) {
    book.pages = {bench::make_busy_page()};
  } else {
    book = build_aerolark_sample();
    if (which == CrowdedSample) {
      bench::crowd_page(book.pages[0]);
      book.pages[0].bleed = 9;
      book.pages[0].perspective.mode = PerspectiveMode::ThreePoint;
    }
  }
  book.pages[0].perspective.symmetry = quadrant ? SymmetryMode::Quadrant : SymmetryMode::Off;
  return book;
}

// A short wandering stroke, somewhere else on the page for each edit.
DragStroke stroke_for(int edit) {
  DragStroke s;
  const float x0 = 90 + float((edit * 137) % 480), y0 = 120 + float((edit * 211) % 820);
  for (int i = 0; i < 60; ++i)
    s.points.push_back({x0 + i * 3.0f, y0 + 25 * std::sin(i * 0.2f), 0.7f + 0.004f * i});
  return s;
}

double composite_ms() {
  const int w = 768, h = 1152;
  cairo_surface_t* page = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  cairo_surface_t* layer = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  cairo_t* lc = cairo_create(layer);
  cairo_set_source_rgba(lc, 0.1, 0.15, 0.2, 0.5);
  cairo_paint(lc);
  cairo_destroy(lc);
  cairo_t* cr = cairo_create(page);
  std::vector<double> times;
  for (int i = 0; i < 9; ++i) {
    auto t0 = BenchClock::now();
    cairo_set_source_surface(cr, layer, 0, 0);
    cairo_paint(cr);
    cairo_surface_flush(page);
    times.push_back(ms_since(t0));
  }
  cairo_destroy(cr);
  cairo_surface_destroy(layer);
  cairo_surface_destroy(page);
  return median(times);
}

void BM_EditShown(benchmark::State& state) {
  const int which = int(state.range(0));
  const bool quadrant = state.range(1) != 0;
  testing::fresh_settings_dir();
  std::vector<double> firsts, slowests, medians, overs, idles, composites;
  for (auto _ : state) {
    testing::HeadlessUi ui;
    EditorApp app = ui.make_app();
    active_widget_probe() = nullptr;  // as in the program
    // As the program waits: the canvas for its page, the thumbnails not at all.
    app.page_render_wait = std::chrono::seconds(5);
    app.install_project(book_of(which, quadrant), std::nullopt);
    app.current_layer = app.project.pages[0].layers.size() - 1;
    app.current_tool = Tool::InkPen;
    for (int i = 0; i < 3; ++i) {  // fit, first render, thumbnails
      ui.frame(app);
      testing::wait_for_page_renders(app);
    }
    {
      auto t0 = BenchClock::now();
      ui.frame(app);
      idles.push_back(ms_since(t0));
    }
    composites.push_back(composite_ms());
    std::vector<double> edits;
    for (int e = 0; e < EDITS; ++e) {
      auto t0 = BenchClock::now();
      commit_stroke(app, stroke_for(e));
      ui.frame(app);
      edits.push_back(ms_since(t0));
      testing::wait_for_page_renders(app);
    }
    firsts.push_back(edits.front());
    slowests.push_back(*std::max_element(edits.begin(), edits.end()));
    medians.push_back(median(edits));
    overs.push_back(double(std::count_if(edits.begin(), edits.end(), [](double t) { return t > 8; })));
    state.SetIterationTime(median(edits) / 1000);
  }
  state.counters["first"] = median(firsts);
  state.counters["slowest"] = median(slowests);
  state.counters["median"] = median(medians);
  state.counters["over_8ms"] = median(overs);
  state.counters["idle_frame"] = median(idles);
  state.counters["composite"] = median(composites);
}
BENCHMARK(BM_EditShown)
    ->ArgNames({"book", "quadrant"})
    ->ArgsProduct({{BusyPage, CrowdedSample, PlainSample}, {0, 1}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

void BM_ReleaseToShown_Window(benchmark::State& state) {
  if (!std::getenv("DISPLAY")) {
    state.SkipWithError("no X display: run under xvfb-run");
    return;
  }
  const int which = int(state.range(0));
  const bool quadrant = state.range(1) != 0;
  testing::fresh_settings_dir();
  std::vector<double> latencies, idles;
  for (auto _ : state) {
    ShellOptions options;
    options.title = "Vexlen";
    int frame = 0, edits = 0;
    enum class Phase { Warm, Idle, Committed, Showing, Done } phase = Phase::Warm;
    BenchClock::time_point t0, idle_start;
    std::vector<double> run_latencies;
    run_shell(options, [&]() -> FrameUpdate {
      AppStart start;
      start.textures = gl_texture_backend();
      auto app = std::make_shared<EditorApp>(EditorApp::create(start));
      app->install_project(book_of(which, quadrant), std::nullopt);
      app->current_layer = app->project.pages[0].layers.size() - 1;
      app->current_tool = Tool::InkPen;
      return [&, app](ShellFrame& f) {
        const BenchClock::time_point began = BenchClock::now();
        app->update(f);
        f.commands.repaint_after = 0.0;
        ++frame;
        const Uuid id = app->project.pages[0].id;
        switch (phase) {
          case Phase::Warm:  // fit, first render, thumbnails
            if (frame > 30) phase = Phase::Idle, idle_start = began;
            break;
          case Phase::Idle:  // one frame with nothing to do, start to start
            idles.push_back(std::chrono::duration<double, std::milli>(began - idle_start).count());
            t0 = BenchClock::now();
            // The release, as the canvas sees it: the stroke committed late in the frame, then
            // the frame's last step, which starts the page's render.
            commit_stroke(*app, stroke_for(edits));
            app->start_page_render(app->current_page);
            phase = Phase::Committed;
            break;
          case Phase::Committed: {
            auto shown = app->page_textures.find(id);
            auto rev = app->page_revisions.find(id);
            if (shown != app->page_textures.end() && rev != app->page_revisions.end() &&
                shown->second.revision == rev->second)
              phase = Phase::Showing;  // drawn into this frame: shown when it is swapped
            break;
          }
          case Phase::Showing:  // the frame that showed it has been swapped
            run_latencies.push_back(std::chrono::duration<double, std::milli>(began - t0).count());
            phase = ++edits < EDITS ? Phase::Idle : Phase::Done;
            idle_start = began;
            break;
          case Phase::Done:
            app->dirty = false;  // the strokes need no saving: no unsaved-changes prompt
            f.commands.close = true;
            break;
        }
      };
    });
    latencies.insert(latencies.end(), run_latencies.begin(), run_latencies.end());
    state.SetIterationTime(median(run_latencies) / 1000);
  }
  state.counters["median"] = median(latencies);
  state.counters["slowest"] = latencies.empty() ? 0 : *std::max_element(latencies.begin(), latencies.end());
  state.counters["idle_frame"] = median(idles);
  state.counters["median_less_idle_frame"] = median(latencies) - median(idles);
}
BENCHMARK(BM_ReleaseToShown_Window)
    ->ArgNames({"book", "quadrant"})
    ->ArgsProduct({{BusyPage, PlainSample}, {0, 1}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);

}  // namespace
}  // namespace vx

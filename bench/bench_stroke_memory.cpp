// Resident memory of a long drawing session: the editor headless on the sample book, settled
// (first page shown, thumbnails made), then 200 strokes and 200 undos, each followed by the
// frame that shows it. Reported: the whole process's resident set when settled (the reference)
// and after the session, and the growth. Goal: growth within 64 MiB.
#include <unistd.h>

#include <cmath>
#include <cstdio>

#include <benchmark/benchmark.h>

#include "ui/app/app_test_support.h"
#include "ui/app/editor_app.h"
#include "ui/canvas/stroke_recording.h"

namespace vx {
namespace {

double resident_mib() {
  long pages = 0, resident = 0;
  if (FILE* f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(f);
  }
  return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1 << 20);
}

DragStroke stroke_for(int edit) {
  DragStroke s;
  const float x0 = 60 + float((edit * 137) % 560), y0 = 80 + float((edit * 211) % 900);
  for (int i = 0; i < 40; ++i) s.points.push_back({x0 + i * 3.0f, y0 + 20 * std::sin(i * 0.3f), 0.8f});
  return s;
}

void BM_StrokeSessionResident(benchmark::State& state) {
  const int strokes = int(state.range(0));
  testing::fresh_settings_dir();
  for (auto _ : state) {
    testing::HeadlessUi ui;
    EditorApp app = ui.make_app();
    active_widget_probe() = nullptr;
    app.page_render_wait = std::chrono::seconds(5);  // as the program: thumbnails do not wait
    app.current_tool = Tool::InkPen;
    for (int i = 0; i < 4; ++i) {
      ui.frame(app);
      testing::wait_for_page_renders(app);
    }
    const double settled = resident_mib();
    for (int e = 0; e < strokes; ++e) {
      commit_stroke(app, stroke_for(e));
      ui.frame(app);
      testing::wait_for_page_renders(app);
    }
    for (int e = 0; e < strokes; ++e) {
      app.undo();
      ui.frame(app);
      testing::wait_for_page_renders(app);
    }
    ui.frame(app);
    const double after = resident_mib();
    state.counters["settled_MiB"] = settled;
    state.counters["after_MiB"] = after;
    state.counters["growth_MiB"] = after - settled;
    state.counters["goal_growth_MiB"] = 64;
  }
}

BENCHMARK(BM_StrokeSessionResident)->Arg(200)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
}  // namespace vx

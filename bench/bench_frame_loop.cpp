// The frame loop in the real window: what an idle program costs, and how soon a stroke shows.
//
// IdleWakeups: once the loop has settled, how often it wakes (returns from its sleep, with or
// without an event), how many frames it draws and how much CPU the whole process uses over
// three seconds of an untouched window. Goal: no wake-ups and 0 % CPU.
//
// StrokeToScreen: an ink-pen drag sent through XTest on the benchmark's own X connection, one
// pointer motion every 8 ms (a 125 Hz mouse); each time is from sending a motion to the end of
// the buffer swap of the first frame that drew the stroke with it. Goal: under 8 ms.
//
// PictureFingerprint: what telling two frames' pictures apart costs the loop after each frame
// (it runs after the buffer swap), on the editor's headless frame of each book, beside that
// frame itself.
//
// All run on the sample book and on its first page crowded with lettering, strokes and guides.
// The window benchmarks' reference, measured beside them, is a bare SDL2 + ImGui window of the
// same shell that draws nothing of its own; they need an X display with XTest (run under
// xvfb-run), and without one they report an error and are skipped.
#include <sys/resource.h>

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/bench_busy_page.h"
#include "core/model/sample_books.h"
#include "imgui.h"
#include "ui/app/app_test_support.h"  // a settings folder of this process
#include "ui/app/editor_app.h"
#include "ui/app/frame_schedule.h"
#include "ui/app/shell.h"

// Last: Xlib's macros (None, Status, Bool) would trip on the headers above.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace vx {
namespace {

using BenchClock = std::chrono::steady_clock;

enum class Book { Bare, Sample, Busy };  // Bare: no app, the reference window

ComicProject book_of(Book shape) {
  ComicProject book = build_aerolark_sample();
  if (shape == Book::Busy) bench::crowd_page(book.pages[0]);
  return book;
}

// What the driving thread and the shell's thread share.
struct Shared {
  std::atomic<bool> ready{false}, quit{false};
  std::atomic<int> window_x{0}, window_y{0};
  std::atomic<float> mouse_x{-1};              // where the last update saw the pointer
  std::atomic<uint64_t> shown_after{~0ull};    // the frames count once that update is shown
};

void wake_shell() {
  SDL_Event ev{};
  ev.type = SDL_USEREVENT;
  SDL_PushEvent(&ev);
}

double cpu_seconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// Runs the shell on this thread with the app of `shape` (none for Bare) and `drive` on another;
// the shell ends when `drive` returns.
void run_window(Book shape, const std::function<void(Shared&)>& drive) {
  testing::fresh_settings_dir();
  Shared shared;
  std::thread driver;
  ShellOptions options;
  options.title = "Vexlen — Aerolark";
  run_shell(options, [&]() -> FrameUpdate {
    std::shared_ptr<EditorApp> app;
    if (shape != Book::Bare) {
      AppStart start;
      start.textures = gl_texture_backend();
      app = std::make_shared<EditorApp>(EditorApp::create(start));
      app->install_project(book_of(shape), std::nullopt);
      app->current_tool = Tool::InkPen;
    }
    driver = std::thread([&] {
      while (!shared.ready) std::this_thread::sleep_for(std::chrono::milliseconds(5));
      drive(shared);
      shared.quit = true;
      wake_shell();
    });
    return [&, app](ShellFrame& f) {
      if (app) app->update(f);
      if (SDL_Window* w = SDL_GL_GetCurrentWindow()) {
        int x = 0, y = 0;
        SDL_GetWindowPosition(w, &x, &y);
        shared.window_x = x, shared.window_y = y;
      }
      const float mouse_x = ImGui::GetIO().MousePos.x;
      if (mouse_x != shared.mouse_x) {  // the frame that shows it is the one being drawn
        shared.shown_after = shell_counters().frames.load() + 1;
        shared.mouse_x = mouse_x;
      }
      shared.ready = true;
      if (shared.quit) {
        if (app) app->close_confirmed = true;  // the drawn strokes are not kept
        f.commands.close = true;
      }
    };
  });
  driver.join();
}

// Waits until the loop has drawn nothing for half a second.
void wait_until_settled() {
  uint64_t frames = shell_counters().frames;
  for (;;) {
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    uint64_t now = shell_counters().frames;
    if (now == frames) return;
    frames = now;
  }
}

bool have_display(benchmark::State& state) {
  Display* d = std::getenv("DISPLAY") ? XOpenDisplay(nullptr) : nullptr;
  int event, error, major, minor;
  bool ok = d && XTestQueryExtension(d, &event, &error, &major, &minor);
  if (d) XCloseDisplay(d);
  if (!ok) state.SkipWithError("no X display with XTest: run under xvfb-run");
  return ok;
}

void idle_wakeups(benchmark::State& state, Book shape) {
  if (!have_display(state)) return;
  constexpr double SECONDS = 3.0;
  double wakeups = 0, frames = 0, cpu = 0;
  for (auto _ : state) {
    run_window(shape, [&](Shared&) {
      wait_until_settled();
      const uint64_t w0 = shell_counters().wakeups, f0 = shell_counters().frames;
      const double c0 = cpu_seconds();
      std::this_thread::sleep_for(std::chrono::duration<double>(SECONDS));
      wakeups += double(shell_counters().wakeups - w0);
      frames += double(shell_counters().frames - f0);
      cpu += cpu_seconds() - c0;
    });
    state.SetIterationTime(SECONDS);
  }
  const double n = double(state.iterations()) * SECONDS;
  state.counters["wakeups_per_s"] = wakeups / n;
  state.counters["frames_per_s"] = frames / n;
  state.counters["cpu_percent"] = 100 * cpu / n;
}

void BM_IdleWakeups_SampleBook(benchmark::State& state) { idle_wakeups(state, Book::Sample); }
void BM_IdleWakeups_BusyPage(benchmark::State& state) { idle_wakeups(state, Book::Busy); }
void BM_IdleWakeups_BareImGuiWindow(benchmark::State& state) { idle_wakeups(state, Book::Bare); }
BENCHMARK(BM_IdleWakeups_SampleBook)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_IdleWakeups_BusyPage)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_IdleWakeups_BareImGuiWindow)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

void stroke_to_screen(benchmark::State& state, Book shape) {
  if (!have_display(state)) return;
  constexpr int MOVES = 120;
  std::vector<double> ms;
  run_window(shape, [&](Shared& shared) {
    wait_until_settled();
    Display* d = XOpenDisplay(nullptr);
    // The middle of the canvas (between the side panels, below the top bar), on the page.
    const int x0 = shared.window_x + 480, y = shared.window_y + 460;
    auto move = [&](int x) {
      XTestFakeMotionEvent(d, -1, x, y, CurrentTime);
      XFlush(d);
    };
    move(x0);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    XTestFakeButtonEvent(d, 1, True, CurrentTime);
    XFlush(d);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const float seen_at_x0 = shared.mouse_x;  // the pointer in the window's own points
    for (int i = 1; i <= MOVES; ++i) {
      const int x = x0 + 3 * i;
      const float local = seen_at_x0 + float(3 * i);
      const auto sent = BenchClock::now();
      move(x);
      const auto give_up = sent + std::chrono::seconds(2);
      while (BenchClock::now() < give_up &&
             !(shared.mouse_x == local && shell_counters().frames >= shared.shown_after))
        std::this_thread::sleep_for(std::chrono::microseconds(50));
      if (shared.mouse_x != local) break;  // the window never saw it: no figure rather than a wrong one
      ms.push_back(std::chrono::duration<double, std::milli>(BenchClock::now() - sent).count());
      std::this_thread::sleep_until(sent + std::chrono::milliseconds(8));
    }
    XTestFakeButtonEvent(d, 1, False, CurrentTime);
    XFlush(d);
    XCloseDisplay(d);
  });
  if (ms.size() < MOVES) {
    state.SkipWithError("the window did not follow the pointer");
    return;
  }
  std::sort(ms.begin(), ms.end());
  size_t i = 0;
  for (auto _ : state) state.SetIterationTime(ms.empty() ? 0 : ms[i++ % ms.size()] / 1000);
  if (ms.empty()) return;
  double sum = 0;
  for (double m : ms) sum += m;
  state.counters["mean_ms"] = sum / double(ms.size());
  state.counters["median_ms"] = ms[ms.size() / 2];
  state.counters["p95_ms"] = ms[ms.size() * 95 / 100];
  state.counters["max_ms"] = ms.back();
}

void BM_StrokeToScreen_SampleBook(benchmark::State& state) { stroke_to_screen(state, Book::Sample); }
void BM_StrokeToScreen_BusyPage(benchmark::State& state) { stroke_to_screen(state, Book::Busy); }
void BM_StrokeToScreen_BareImGuiWindow(benchmark::State& state) { stroke_to_screen(state, Book::Bare); }
BENCHMARK(BM_StrokeToScreen_SampleBook)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(120);
BENCHMARK(BM_StrokeToScreen_BusyPage)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(120);
BENCHMARK(BM_StrokeToScreen_BareImGuiWindow)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(120);

void fingerprint(benchmark::State& state, Book shape, bool frame_only) {
  testing::fresh_settings_dir();
  testing::HeadlessUi ui;
  EditorApp app = ui.make_app();
  app.install_project(book_of(shape), std::nullopt);
  ui.frame(app);  // fits and renders the page once
  ui.frame(app);
  size_t vertices = 0;
  for (int i = 0; i < ImGui::GetDrawData()->CmdListsCount; ++i)
    vertices += size_t(ImGui::GetDrawData()->CmdLists[i]->VtxBuffer.Size);
  for (auto _ : state) {
    if (frame_only) ui.frame(app);
    else benchmark::DoNotOptimize(picture_fingerprint(ImGui::GetDrawData()));
  }
  state.counters["vertices"] = double(vertices);
}

void BM_PictureFingerprint_SampleBook(benchmark::State& state) { fingerprint(state, Book::Sample, false); }
void BM_PictureFingerprint_BusyPage(benchmark::State& state) { fingerprint(state, Book::Busy, false); }
void BM_HeadlessFrame_SampleBook(benchmark::State& state) { fingerprint(state, Book::Sample, true); }
void BM_HeadlessFrame_BusyPage(benchmark::State& state) { fingerprint(state, Book::Busy, true); }
BENCHMARK(BM_PictureFingerprint_SampleBook)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PictureFingerprint_BusyPage)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HeadlessFrame_SampleBook)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HeadlessFrame_BusyPage)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace vx

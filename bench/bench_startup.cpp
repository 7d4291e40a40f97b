// Start-up and canvas frame costs of the program.
//
// WholeProcessStartup starts the program as a process of its own, in English and the CJK
// languages, beside a bare SDL2 + ImGui window process: what the user waits for, libraries
// included.
//
// StartupToFirstFrame runs the real shell in-process: from before the window system starts
// to the moment the first frame has been drawn and shown (the next frame begins), beside the
// same for a bare SDL2 + ImGui window that draws nothing of its own. Process creation and
// dynamic linking come before main() and are not counted here (WholeProcessStartup counts them). The window benchmarks need an X
// display (run under xvfb-run); without one they report an error and are skipped.
//
// CanvasFrame times one frame of the editor with a busy page fitted on the canvas: the update
// with every overlay, laid out and tessellated by ImGui, without a window (Headless), and in
// the real window including OpenGL drawing and the buffer swap (Window).
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include "bench/bench_busy_page.h"
#include "core/model/sample_books.h"
#include "imgui.h"
#include "ui/app/app_test_support.h"
#include "ui/app/editor_app.h"
#include "ui/app/prefs.h"
#include "ui/app/shell.h"
#include "ui/app/ui_fonts.h"
#include "core/export/font_set.h"

namespace vx {
namespace {

using BenchClock = std::chrono::steady_clock;

bool have_display(benchmark::State& state) {
  if (std::getenv("DISPLAY")) return true;
  state.SkipWithError("no X display: run under xvfb-run");
  return false;
}

ShellOptions window_options() {
  ShellOptions o;
  o.title = "Vexlen — Aerolark";
  return o;
}

// Seconds from the call to the start of the second frame, with `make_update` building the
// application inside the shell; also when the window was up and when the application was built.
struct StartupTimes {
  double window = 0, app = 0, first_frame = 0;
};

template <class MakeUpdate>
StartupTimes time_to_first_frame(MakeUpdate make_update) {
  auto t0 = BenchClock::now();
  auto since = [&] { return std::chrono::duration<double>(BenchClock::now() - t0).count(); };
  StartupTimes t;
  run_shell(window_options(), [&]() -> FrameUpdate {
    t.window = since();
    FrameUpdate inner = make_update();
    t.app = since();
    auto frames = std::make_shared<int>(0);
    return [&, inner, frames](ShellFrame& frame) {
      if ((*frames)++ == 1) {
        t.first_frame = since();
        frame.commands.close = true;
      }
      inner(frame);
    };
  });
  return t;
}

void run_startup(benchmark::State& state, const std::function<FrameUpdate()>& make_update) {
  StartupTimes sum;
  for (auto _ : state) {
    StartupTimes t = time_to_first_frame(make_update);
    state.SetIterationTime(t.first_frame);
    sum.window += t.window, sum.app += t.app, sum.first_frame += t.first_frame;
  }
  double n = static_cast<double>(state.iterations());
  state.counters["window_ms"] = 1000 * sum.window / n;
  state.counters["app_built_ms"] = 1000 * sum.app / n;
}

void BM_StartupToFirstFrame_Vexlen(benchmark::State& state) {
  if (!have_display(state)) return;
  run_startup(state, [] {
    AppStart start;
    start.textures = gl_texture_backend();
    auto app = std::make_shared<EditorApp>(EditorApp::create(start));
    return FrameUpdate([app](ShellFrame& f) { app->update(f); });
  });
}
BENCHMARK(BM_StartupToFirstFrame_Vexlen)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_StartupToFirstFrame_BareImGuiWindow(benchmark::State& state) {
  if (!have_display(state)) return;
  run_startup(state, [] { return FrameUpdate([](ShellFrame&) {}); });
}
BENCHMARK(BM_StartupToFirstFrame_BareImGuiWindow)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// ---- The whole process ----
//
// From before the process is made to the start of its second frame, as a user waits for the
// program: loading and relocating its shared libraries included. The program (linked as the
// program is, ended at its first shown frame) in English and in each CJK language, beside a bare
// SDL2 + ImGui window that links nothing else, all in turn in one run; medians of the runs.

long long monotonic_ns() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1000000000LL + t.tv_nsec;
}

std::filesystem::path beside_this_program(const char* name) {
  return std::filesystem::read_symlink("/proc/self/exe").parent_path() / name;
}

// Milliseconds from the spawn of `program` (with XDG_CONFIG_HOME at `config_home` when given)
// to the clock it printed; negative when it failed.
double spawn_to_first_frame_ms(const std::filesystem::path& program, const std::string& config_home) {
  int out[2];
  if (::pipe(out) != 0) return -1;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  std::vector<std::string> env_text;
  for (char** e = environ; *e; ++e)
    if (!std::string_view(*e).starts_with("XDG_CONFIG_HOME=")) env_text.emplace_back(*e);
  if (!config_home.empty()) env_text.push_back("XDG_CONFIG_HOME=" + config_home);
  std::vector<char*> envp;
  for (auto& e : env_text) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::string path = program.string();
  char* argv[] = {path.data(), nullptr};
  pid_t pid = 0;
  const long long started = monotonic_ns();
  const int spawned = posix_spawn(&pid, path.c_str(), &actions, nullptr, argv, envp.data());
  posix_spawn_file_actions_destroy(&actions);
  ::close(out[1]);
  std::string text;
  char buf[256];
  for (ssize_t n; (n = ::read(out[0], buf, sizeof buf)) > 0;) text.append(buf, size_t(n));
  ::close(out[0]);
  int status = 0;
  if (spawned != 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
    return -1;
  const long long shown = std::atoll(text.c_str());
  return shown > started ? double(shown - started) / 1e6 : -1;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

void BM_WholeProcessStartup(benchmark::State& state) {
  if (!have_display(state)) return;
  const auto program = beside_this_program("vx_first_frame_vexlen");
  const auto bare = beside_this_program("vx_first_frame_bare");
  // A settings folder per interface language, with nothing in it but that language: English,
  // and each language whose interface bakes its own CJK glyphs.
  const auto settings = std::filesystem::temp_directory_path() / ("vx-bench-startup-" + std::to_string(getpid()));
  constexpr std::pair<const char*, const char*> LANGS[] = {
      {"en", "english"}, {"ja", "japanese"}, {"zh", "chinese"}, {"zh-Hant", "traditional_chinese"}, {"ko", "korean"}};
  constexpr size_t N = std::size(LANGS);
  std::string homes[N];
  for (size_t i = 0; i < N; ++i) {
    homes[i] = (settings / LANGS[i].first).string();
    std::filesystem::create_directories(settings / LANGS[i].first / "Vexlen");
    AppPrefs prefs = AppPrefs::create_default();
    prefs.lang = LANGS[i].first;
    save_prefs_to(settings / LANGS[i].first / "Vexlen" / "prefs.json", prefs);
  }
  std::vector<double> bare_ms, lang_ms[N];
  for (auto _ : state) {
    const double b = spawn_to_first_frame_ms(bare, homes[0]);
    double total = b;
    bool failed = b < 0;
    for (size_t i = 0; i < N && !failed; ++i) {
      const double t = spawn_to_first_frame_ms(program, homes[i]);
      failed = t < 0;
      lang_ms[i].push_back(t);
      total += t;
    }
    if (failed) {
      state.SkipWithError("a start-up probe failed");
      break;
    }
    bare_ms.push_back(b);
    state.SetIterationTime(total / 1000);
  }
  std::filesystem::remove_all(settings);
  const double b = median(bare_ms);
  state.counters["bare_ms"] = b;
  for (size_t i = 0; i < N; ++i) {
    const double t = median(lang_ms[i]);
    state.counters[std::string(LANGS[i].second) + "_ms"] = t;
    state.counters[std::string(LANGS[i].second) + "_ratio"] = b > 0 ? t / b : 0;
  }
  state.counters["goal_ratio"] = 2;
}
BENCHMARK(BM_WholeProcessStartup)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(9);

// The sample's first page crowded with lettering, strokes and every guide.
ComicProject busy_book() {
  ComicProject book = build_aerolark_sample();
  ComicPage& page = book.pages[0];
  bench::crowd_page(page);
  page.bleed = 9;
  page.perspective.mode = PerspectiveMode::ThreePoint;
  page.perspective.symmetry = SymmetryMode::Quadrant;
  return book;
}

void setup_busy(EditorApp& app) {
  app.install_project(busy_book(), std::nullopt);
  app.show_grid = true;
  app.selected_element = app.project.pages[0].elements.back().id;
  app.drag = DragStroke{std::vector<StrokePoint>(200, StrokePoint{300, 300, 1})};
}

void BM_CanvasFrame_Headless(benchmark::State& state) {
  testing::fresh_settings_dir();
  testing::HeadlessUi ui;
  EditorApp app = ui.make_app();
  setup_busy(app);
  ui.frame(app);  // fits and renders the page once
  for (auto _ : state) ui.frame(app);
  state.counters["zoom"] = app.zoom;
}
BENCHMARK(BM_CanvasFrame_Headless)->Unit(benchmark::kMicrosecond);

void BM_CanvasFrame_Window(benchmark::State& state) {
  if (!have_display(state)) return;
  auto it = state.begin();
  std::optional<benchmark::State::StateIterator> end;  // made when timing starts
  run_shell(window_options(), [&]() -> FrameUpdate {
    AppStart start;
    start.textures = gl_texture_backend();
    auto app = std::make_shared<EditorApp>(EditorApp::create(start));
    setup_busy(*app);
    auto warm = std::make_shared<int>(0);
    auto done = std::make_shared<bool>(false);
    return [&, app, warm, done](ShellFrame& f) {
      app->update(f);
      f.commands.repaint_after = 0.0;
      if (*done) return;  // the close asked for ends the run on the next frame
      if ((*warm)++ < 3) return;  // fit and first render
      if (!end) end.emplace(state.end());
      if (!(it != *end)) {  // the benchmark's own loop test, once per frame
        f.commands.close = true;
        *done = true;
        return;
      }
      ++it;
    };
  });
}
BENCHMARK(BM_CanvasFrame_Window)->Unit(benchmark::kMicrosecond)->Iterations(300);

}  // namespace
}  // namespace vx

// The interface fonts' share of start-up, in steps: finding the CJK fonts through fontconfig,
// choosing among them, adding the three sizes and baking the atlas (as start-up does).
namespace vx {
namespace {

void interface_fonts(benchmark::State& state, int lang, const UiGlyphWants* wants = nullptr) {
  using Clock = std::chrono::steady_clock;
  double find = 0, choose = 0, add = 0, bake = 0;
  for (auto _ : state) {
    ImGuiContext* ctx = ImGui::CreateContext();
    auto t0 = Clock::now();
    auto candidates = system_cjk_font_candidates();
    auto t1 = Clock::now();
    UiGlyphRequest request{lang, wants, interface_cjk_group_faces(candidates)};
    auto files = interface_cjk_chain(request.group_faces, interface_cjk_group(lang));
    auto t2 = Clock::now();
    UiFonts fonts = add_interface_fonts(*ImGui::GetIO().Fonts, files, request);
    auto t3 = Clock::now();
    unsigned char* pixels = nullptr;
    int w = 0, h = 0;
    ImGui::GetIO().Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
    auto t4 = Clock::now();
    benchmark::DoNotOptimize(pixels);
    auto s = [](auto a, auto b) { return std::chrono::duration<double, std::milli>(b - a).count(); };
    find += s(t0, t1), choose += s(t1, t2), add += s(t2, t3), bake += s(t3, t4);
    state.counters["atlas_px"] = double(w) * h;
    state.counters["glyphs"] = double(fonts.body->Glyphs.Size + fonts.small->Glyphs.Size + fonts.heading->Glyphs.Size);
    ImGui::DestroyContext(ctx);
  }
  const double n = double(state.iterations());
  state.counters["find_ms"] = find / n;
  state.counters["choose_ms"] = choose / n;
  state.counters["add_ms"] = add / n;
  state.counters["bake_ms"] = bake / n;
}
// What start-up bakes in each kind of interface language: the English one is the reference.
void BM_InterfaceFonts_Latin(benchmark::State& state) { interface_fonts(state, 0); }
BENCHMARK(BM_InterfaceFonts_Latin)->Unit(benchmark::kMillisecond)->Iterations(5);
void BM_InterfaceFonts(benchmark::State& state) { interface_fonts(state, 1); }  // Chinese
BENCHMARK(BM_InterfaceFonts)->Unit(benchmark::kMillisecond)->Iterations(5);
void BM_InterfaceFonts_Japanese(benchmark::State& state) { interface_fonts(state, 3); }
BENCHMARK(BM_InterfaceFonts_Japanese)->Unit(benchmark::kMillisecond)->Iterations(5);
void BM_InterfaceFonts_Korean(benchmark::State& state) { interface_fonts(state, 4); }
BENCHMARK(BM_InterfaceFonts_Korean)->Unit(benchmark::kMillisecond)->Iterations(5);
// The bake between two frames when a Japanese book brings its characters (the hitch of adding
// glyphs while the program runs): a book of 300 ideographs and the hiragana.
void BM_InterfaceFonts_JapaneseBook(benchmark::State& state) {
  UiGlyphWants wants;
  std::string text;
  for (char32_t c = 0x4E00; c < 0x4E00 + 300 * 7; c += 7) append_utf8(text, c);  // ideographs
  for (char32_t c = 0x3041; c < 0x3094; ++c) append_utf8(text, c);              // hiragana
  wants.add(text, false);
  wants.add("陸と空の物語", true);
  interface_fonts(state, 3, &wants);
}
BENCHMARK(BM_InterfaceFonts_JapaneseBook)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
}  // namespace vx

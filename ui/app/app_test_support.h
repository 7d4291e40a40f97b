// ui/app/app_test_support.h: running EditorApp frames without a window, for the tests.
//
// ImGui runs headless once its font atlas is built and a display size is set: NewFrame,
// the update, Render, with no backend. Textures go to a recording backend, and the settings
// folder is a fresh one per test process.
//
// The harness every interface test shares:
// - HeadlessUi::frame() runs one frame; HeadlessUi::probe holds what the last frame drew
//   (label -> rectangle, disabled), and click("Save") presses the widget of that label.
// - frames_until_asleep() draws frames as the shell's loop would after input, until it sleeps.
// - FakeDesktop answers the file dialogs from queues and records what was asked; its
//   clipboard is two fields. FakeClock is the app's clock; advance() moves it.
// Keep helpers that only one area needs in that area's own test files.
#pragma once
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <future>
#include <map>
#include <string>
#include <vector>

#include "core/export/decode_image.h"
#include "imgui.h"
#include "ui/app/editor_app.h"
#include "ui/app/frame_schedule.h"
#include "ui/app/prefs.h"
#include "ui/app/widget_probe.h"

namespace vx::testing {

// XDG_CONFIG_HOME points at a folder of this process from before main() on, so that no
// test (nor the user's own settings) can be reached through the real settings folder: the
// system library reads the variable once, at its first use.
inline const std::filesystem::path TEST_CONFIG_HOME = [] {
  const char* tmp = std::getenv("VX_TEST_TMP");
  auto dir = std::filesystem::path(tmp ? tmp : "/tmp") / ("ui_config_" + std::to_string(getpid()));
  setenv("XDG_CONFIG_HOME", dir.c_str(), 1);
  return dir;
}();

// Empties the settings folder.
inline std::filesystem::path fresh_settings_dir() {
  std::filesystem::remove_all(TEST_CONFIG_HOME);
  std::filesystem::create_directories(TEST_CONFIG_HOME);
  return settings_dir();
}

// A folder of this process for the files a test makes, outside the settings folder.
inline std::filesystem::path test_files_dir() {
  const char* tmp = std::getenv("VX_TEST_TMP");
  auto dir = std::filesystem::path(tmp ? tmp : "/tmp") / ("ui_files_" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  return dir;
}

inline void write_file(const std::filesystem::path& path, const std::string& text) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

// Keeps each live texture's pixels, as the device would, so tests can read what is shown.
struct RecordingTextures {
  std::vector<std::string> uploads;  // names, in order
  size_t updates = 0;                // rectangles written into textures
  int live = 0;
  uintptr_t next_id = 1;
  struct Pixels {
    uint32_t width = 0, height = 0;
    std::vector<uint8_t> rgba;
  };
  std::map<TextureId, Pixels> pixels;

  TextureBackend backend() {
    TextureBackend b;
    b.upload = [this](std::string_view name, uint32_t w, uint32_t h, std::span<const uint8_t> rgba) -> TextureId {
      uploads.emplace_back(name);
      ++live;
      auto id = reinterpret_cast<TextureId>(next_id++);
      pixels[id] = Pixels{w, h, std::vector<uint8_t>(rgba.begin(), rgba.end())};
      return id;
    };
    b.release = [this](TextureId id) {
      --live;
      pixels.erase(id);
    };
    b.update = [this](TextureId id, uint32_t x, uint32_t y, uint32_t w, uint32_t h, std::span<const uint8_t> rgba) {
      auto it = pixels.find(id);
      if (it == pixels.end() || x + w > it->second.width || y + h > it->second.height ||
          rgba.size() != size_t(w) * h * 4)
        return false;
      for (uint32_t row = 0; row < h; ++row)
        std::copy_n(rgba.data() + size_t(row) * w * 4, size_t(w) * 4,
                    it->second.rgba.data() + (size_t(y + row) * it->second.width + x) * 4);
      ++updates;
      return true;
    };
    return b;
  }
};

// Waits until the page worker has rendered everything asked of it; the next request for a
// page takes its answer.
inline void wait_for_page_renders(EditorApp& app) { app.page_renders.wait_idle(); }

// File dialogs answered from queues (an empty queue answers "cancelled"), requests kept.
struct FakeDesktop {
  std::deque<std::optional<std::filesystem::path>> open_answers, save_answers, folder_answers;
  std::vector<FileDialogRequest> open_requests, save_requests;
  int folder_requests = 0;
  std::vector<std::filesystem::path> folder_starts;  // the start folder of each folder pick
  std::optional<ClipboardImage> clipboard_image;
  std::optional<std::string> clipboard_text;

  Desktop desktop() {
    Desktop d;
    auto next = [](std::deque<std::optional<std::filesystem::path>>& q) {
      if (q.empty()) return std::optional<std::filesystem::path>();
      auto answer = q.front();
      q.pop_front();
      return answer;
    };
    d.open_file = [this, next](const FileDialogRequest& r) {
      open_requests.push_back(r);
      return next(open_answers);
    };
    d.save_file = [this, next](const FileDialogRequest& r) {
      save_requests.push_back(r);
      return next(save_answers);
    };
    d.pick_folder = [this, next](const FileDialogRequest& r) {
      ++folder_requests;
      folder_starts.push_back(r.start_folder);
      return next(folder_answers);
    };
    d.clipboard_image = [this] { return clipboard_image; };
    d.clipboard_text = [this] { return clipboard_text; };
    return d;
  }
};

// The app's clock, moved only by the test.
struct FakeClock {
  Clock::time_point t = Clock::time_point{} + std::chrono::hours(1);
  void advance(double seconds) {
    t += std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
  }
  std::function<Clock::time_point()> fn() {
    return [this] { return t; };
  }
};

// One ImGui context per test, destroyed after the app that draws into it.
class HeadlessUi {
 public:
  HeadlessUi() {
    active_widget_probe() = &probe;
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.DisplaySize = ImVec2(1440, 900);
    io.DeltaTime = 1.0f / 60.0f;
  }
  ~HeadlessUi() {
    ImGui::DestroyContext();
    active_widget_probe() = nullptr;
  }
  HeadlessUi(const HeadlessUi&) = delete;
  HeadlessUi& operator=(const HeadlessUi&) = delete;

  // The app as start-up makes it, without system CJK fonts (they only slow the atlas down).
  EditorApp make_app(AppStart start = {}) {
    start.textures = textures.backend();
    start.desktop = desktop.desktop();
    if (!start.clock) start.clock = clock.fn();
    if (!start.cjk_candidates) start.cjk_candidates.emplace();
    EditorApp app = EditorApp::create(start);
    // A frame that asks for a page shows it: tests of the waiting itself set a wait.
    app.page_render_wait.reset();
    app.job_wait.reset();  // likewise an import: tests of the waiting set a wait
    unsigned char* pixels;
    int w, h;
    ImGui::GetIO().Fonts->GetTexDataAsAlpha8(&pixels, &w, &h);
    return app;
  }

  // One frame: the shell's input in `frame`, the pointer button as given.
  ShellFrame frame(EditorApp& app, ShellFrame frame = {}, bool mouse_down = false) {
    ImGui::GetIO().MouseDown[0] = mouse_down;
    return frame_keeping_buttons(app, std::move(frame));
  }

  // Presses the widget the last frame drew with this label: pointer over it, down, up (three
  // frames). False when no such widget was drawn, or it was disabled. Runs a frame first when
  // nothing has been drawn yet.
  bool click(EditorApp& app, std::string_view label, int button = 0) {
    if (probe.widgets.empty()) frame(app);
    const ProbedWidget* w = probe.find(label);
    if (!w || w->disabled) return false;
    ImGuiIO& io = ImGui::GetIO();
    io.MousePos = w->center();
    frame(app);
    io.MouseDown[button] = true;
    frame_keeping_buttons(app);
    io.MouseDown[button] = false;
    frame_keeping_buttons(app);
    return true;
  }

  // One frame that leaves the pointer buttons as the test set them.
  ShellFrame frame_keeping_buttons(EditorApp& app, ShellFrame frame = {}) {
    probe.widgets.clear();
    ImGui::NewFrame();
    app.update(frame);
    if (after_update) after_update();
    ImGui::Render();
    if (frame.commands.rebuild_fonts) {  // as the shell does between frames
      frame.commands.rebuild_fonts();
      unsigned char* pixels;
      int w, h;
      ImGui::GetIO().Fonts->GetTexDataAsAlpha8(&pixels, &w, &h);
    }
    return frame;
  }

  // The frames the shell's loop draws after input arrived, until it would sleep: the first at
  // once, the others a display frame (1/60 s of the clock) apart. `input` runs before each
  // frame. The count of frames drawn, at most `limit`.
  int frames_until_asleep(EditorApp& app, int limit = 120, const std::function<void(int)>& input = {}) {
    FrameSchedule schedule;
    int drawn = 0;
    while (drawn < limit && schedule.next_frame()) {
      if (drawn) clock.advance(1.0 / 60.0);
      if (input) input(drawn);
      ShellFrame f = frame_keeping_buttons(app);
      ++drawn;
      schedule.frame_drawn(clock.t, picture_fingerprint(ImGui::GetDrawData(), textures.uploads.size()),
                           f.commands.in_motion || ImGui::IsAnyMouseDown() || toolkit_settling());
      if (f.commands.repaint_after && !(*f.commands.repaint_after > 0)) schedule.draw_at_once();
    }
    return drawn;
  }

  // Types text into whatever has the keyboard focus, in one frame.
  void type_text(EditorApp& app, const char* utf8) {
    ImGui::GetIO().AddInputCharactersUTF8(utf8);
    frame_keeping_buttons(app);
  }

  static ShellFrame keys(std::vector<KeyPress> presses) {
    ShellFrame f;
    f.key_presses = std::move(presses);
    return f;
  }

  RecordingTextures textures;
  FakeDesktop desktop;
  FakeClock clock;
  WidgetProbe probe;
  std::function<void()> after_update;  // extra widgets drawn after the update
};

inline KeyPress key(int code, bool ctrl = false, bool shift = false) { return KeyPress{code, ctrl, shift}; }

// Holds the reference picture's decoding on its worker until the test sets `release`; the frame
// does not wait for the answer.
inline void hold_reference_decoding(EditorApp& app, std::promise<void>& release) {
  app.picture_decoders.reference = [released = release.get_future().share()](std::span<const uint8_t> bytes) {
    released.wait();
    return decode_picture_bytes(bytes);
  };
  app.job_wait = std::chrono::milliseconds(0);
}

}  // namespace vx::testing

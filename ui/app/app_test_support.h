// ui/app/app_test_support.h: running EditorApp frames without a window, for the tests.
//
// ImGui runs headless once its font atlas is built and a display size is set: NewFrame,
// the update, Render, with no backend. Textures go to a recording backend, and the settings
// folder is a fresh one per test process.
#pragma once
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "imgui.h"
#include "ui/app/editor_app.h"
#include "ui/app/prefs.h"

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

struct RecordingTextures {
  std::vector<std::string> uploads;  // names, in order
  int live = 0;
  uintptr_t next_id = 1;

  TextureBackend backend() {
    TextureBackend b;
    b.upload = [this](std::string_view name, uint32_t, uint32_t, std::span<const uint8_t>) -> TextureId {
      uploads.emplace_back(name);
      ++live;
      return reinterpret_cast<TextureId>(next_id++);
    };
    b.release = [this](TextureId) { --live; };
    return b;
  }
};

// One ImGui context per test, destroyed after the app that draws into it.
class HeadlessUi {
 public:
  HeadlessUi() {
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.DisplaySize = ImVec2(1440, 900);
    io.DeltaTime = 1.0f / 60.0f;
  }
  ~HeadlessUi() { ImGui::DestroyContext(); }
  HeadlessUi(const HeadlessUi&) = delete;
  HeadlessUi& operator=(const HeadlessUi&) = delete;

  // The app as start-up makes it, without system CJK fonts (they only slow the atlas down).
  EditorApp make_app(AppStart start = {}) {
    start.textures = textures.backend();
    if (!start.cjk_candidates) start.cjk_candidates.emplace();
    EditorApp app = EditorApp::create(start);
    unsigned char* pixels;
    int w, h;
    ImGui::GetIO().Fonts->GetTexDataAsAlpha8(&pixels, &w, &h);
    return app;
  }

  // One frame: the shell's input in `frame`, the pointer button as given.
  ShellFrame frame(EditorApp& app, ShellFrame frame = {}, bool mouse_down = false) {
    ImGuiIO& io = ImGui::GetIO();
    io.MouseDown[0] = mouse_down;
    ImGui::NewFrame();
    app.update(frame);
    if (after_update) after_update();
    ImGui::Render();
    return frame;
  }

  static ShellFrame keys(std::vector<KeyPress> presses) {
    ShellFrame f;
    f.key_presses = std::move(presses);
    return f;
  }

  RecordingTextures textures;
  std::function<void()> after_update;  // extra widgets drawn after the update
};

inline KeyPress key(int code, bool ctrl = false, bool shift = false) { return KeyPress{code, ctrl, shift}; }

}  // namespace vx::testing

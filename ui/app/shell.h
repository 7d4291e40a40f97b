// ui/app/shell.h: the window, its OpenGL context and the event loop around ImGui.
//
// A thin seam over SDL2 + OpenGL 3 + Dear ImGui: it opens one window, calls the application's
// per-frame update, and carries out the viewport commands the update leaves behind. The loop
// is reactive (ui/app/frame_schedule.h): it draws input at once, draws at the display's rate
// while anything is in motion, and sleeps in SDL_WaitEventTimeout once two frames in a row
// draw the same picture, so an idle program uses no CPU.
#pragma once
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ui/app/keys.h"
#include "ui/app/textures.h"

namespace vx {

struct ShellImage {
  uint32_t width = 0, height = 0;
  std::vector<uint8_t> rgba;  // straight RGBA8, top row first
};

struct ShellOptions {
  std::string title;
  int width = 1440, height = 900;          // logical points
  int min_width = 1080, min_height = 680;
  std::optional<ShellImage> icon;          // none keeps the system's default icon
};

// What the update may ask of the window; read after each update.
struct ViewportCommands {
  std::optional<std::string> set_title;
  bool close = false;         // ask to close: the next frame sees a close request, which it may refuse
  bool cancel_close = false;  // refuse this frame's close request
  bool screenshot = false;    // deliver the next drawn frame's pixels
  std::optional<double> repaint_after;  // seconds until another frame is wanted (0: at once)
  bool in_motion = false;               // something still moves: the next frame at the display's rate
  bool crosshair_cursor = false;        // show a crosshair instead of the toolkit's cursor
  // Run after this frame is shown, before the next begins (the atlas may not change inside a
  // frame): rebuilds the font atlas, which the shell then uploads again.
  std::function<void()> rebuild_fonts;
};

// One frame's input from the shell, and the commands for it.
struct ShellFrame {
  bool close_requested = false;                      // the window's close button was pressed
  std::vector<std::filesystem::path> dropped_files;  // dropped onto the window this frame
  std::vector<KeyPress> key_presses;                 // key-down events since the last frame
  std::optional<ShellImage> screenshot;              // arrived from an earlier request
  std::optional<float> pen_pressure;                 // 0..1 when the newest motion came from a pen
  ViewportCommands commands;
};

// What a frame's close request and commands make of the window: it ends now (a close request
// nobody refused), or the program's own close command comes back as the next frame's close
// request, so that it passes the same unsaved-changes check as the close button.
struct CloseOutcome {
  bool end_now = false;
  bool request_next_frame = false;
  bool operator==(const CloseOutcome&) const = default;
};
CloseOutcome close_outcome(bool close_requested, const ViewportCommands& commands);

using FrameUpdate = std::function<void(ShellFrame&)>;
// Called once after the window and ImGui exist (fonts may be added to the atlas here).
using AppCreator = std::function<FrameUpdate()>;

// What the loop has done so far, for benchmarks: read from any thread.
struct ShellCounters {
  std::atomic<uint64_t> wakeups{0};  // returns from a sleep, with or without an event
  std::atomic<uint64_t> frames{0};   // frames drawn and shown
};
ShellCounters& shell_counters();

// Textures in the window's OpenGL context; use only while run_shell runs, on its thread.
TextureBackend gl_texture_backend();

// Runs until the window closes. Returns 0, or 1 with the reason on stderr when no window or
// OpenGL context could be made.
int run_shell(const ShellOptions& options, const AppCreator& create);

}  // namespace vx

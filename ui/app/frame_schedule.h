// ui/app/frame_schedule.h: when the shell draws its next frame, and when it may sleep.
//
// Input is drawn at once. While anything is in motion (a held button, a focus request or a
// menu the toolkit has not finished opening, an animation, a worker the app waits on) frames
// follow at the display's rate, so that a stroke sampled once per frame sees the pointer as
// a display drawing continuously would. Once two frames in a row draw the same picture the
// loop sleeps until the next event or the time a timer asked for.
//
// Waking the loop, for the rest of the program:
// - on the interface thread, `ViewportCommands::repaint_after` (seconds; 0: at once) and
//   `ViewportCommands::in_motion` (draw the next frame at the display's rate);
// - from any other thread, `WakeLink::wake` (ui/app/worker_channel.h), which pushes an SDL
//   event: any event is input, so the next frame is drawn at once.
// Texture pixels are part of the picture: every upload through gl_texture_backend counts in
// the frame's fingerprint (texture_changes in ui/app/shell.cpp), and so must any other way of
// changing a texture's pixels.
#pragma once
#include <chrono>
#include <cstdint>
#include <optional>

struct ImDrawData;

namespace vx {

class FrameSchedule {
 public:
  using Clock = std::chrono::steady_clock;

  explicit FrameSchedule(Clock::duration period = std::chrono::microseconds(16667)) : period_(period) {}

  // The display's frame time (a refresh rate of 0 or less keeps 60 Hz).
  void set_refresh_rate(int hz);
  Clock::duration period() const { return period_; }

  void draw_at_once() { at_once_ = true; }      // input, or a frame asked for now
  void wake_at(Clock::time_point t);             // a timer: a frame at t, at the latest
  // After each drawn frame: when it began, a fingerprint of what it drew, and whether the
  // interface is in motion.
  void frame_drawn(Clock::time_point started, uint64_t picture, bool in_motion);

  // When the next frame is due; none: sleep until an event.
  std::optional<Clock::time_point> next_frame() const;
  bool due(Clock::time_point now) const;

 private:
  Clock::duration period_;
  bool at_once_ = true;  // the first frame
  bool settled_ = false;
  Clock::time_point last_start_{};
  std::optional<Clock::time_point> timer_;
  std::optional<uint64_t> last_picture_;
};

// A fingerprint of a frame's picture: its draw lists (vertices, indices, commands with their
// clip rectangles and textures). Equal pictures give equal values; `salt` adds what the lists
// do not show (texture contents uploaded during the frame).
uint64_t picture_fingerprint(const ImDrawData* data, uint64_t salt = 0);

// Whether the toolkit itself still needs frames to finish something it began: a window or
// popup that appears after a hidden first frame or is still fitting its size, a button let go
// in this frame, or a keyboard focus request not yet honoured.
bool toolkit_settling();

}  // namespace vx

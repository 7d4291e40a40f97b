// ui/app/screenshot_tour.h: "--smoke-screenshots DIR": six prepared views, a PNG of each.
#pragma once

namespace vx {

struct EditorApp;
struct ShellFrame;

// The frame's step 6, only while the tour runs.
void tour_step(EditorApp& app, ShellFrame& frame);

}  // namespace vx

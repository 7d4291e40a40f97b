// ui/app/screenshot_tour.h: "--smoke-screenshots DIR": six prepared views, a PNG of each.
#pragma once
#include <cstdint>
#include <filesystem>
#include <span>

namespace vx {

struct EditorApp;
struct ShellFrame;

// The file of each view, in the order they are taken.
inline constexpr const char* SMOKE_SCREENSHOT_FILES[6] = {
    "01_vexlen_ostrane_charcoal.png", "02_vexlen_harbor_lefthand_fill.png", "03_vexlen_333_layouts.png",
    "04_vexlen_300_balloons.png",     "05_vexlen_bookshelf_library.png",    "06_vexlen_export_modal.png"};

// Frames a requested screenshot may take to arrive before the tour goes on without it.
inline constexpr uint32_t MAX_SCREENSHOT_WAIT_FRAMES = 120;

// The frame's step 6, only while the tour runs: waits, asks for a screenshot, writes it and
// prepares the next view; after the last one it closes the program.
void tour_step(EditorApp& app, ShellFrame& frame);

// Straight RGBA8 rows, top first, as a PNG file. False when it cannot be written.
bool write_rgba_png(const std::filesystem::path& path, uint32_t width, uint32_t height,
                    std::span<const uint8_t> rgba);

}  // namespace vx

// ui/canvas/canvas_view.h: the canvas: the current page with zoom, pan and fit, and the
// overlays painted over it (reference picture, bleed, grid, symmetry and perspective guides,
// overflow marks, the gesture in progress, selection handles).
#pragma once
#include "ui/app/shell.h"
#include "ui/app/theme.h"
#include "ui/app/translation.h"
#include "ui/canvas/canvas_geometry.h"

struct ImDrawList;

namespace vx {

struct EditorApp;
struct ComicPage;

struct CanvasColors {
  UiColor accent;  // vanishing points, lasso, selection, resize handles
  UiColor coral;   // bleed line
  UiColor teal;    // reference outline, tail handle
  UiColor error;   // overflow outline
};

// Fixed overlay colours, the same in both themes.
inline constexpr UiColor PAGE_SHADOW_COLOR{0, 0, 0, 110};
inline constexpr UiColor GRID_COLOR{242, 162, 27, 45};
inline constexpr UiColor SYMMETRY_COLOR{103, 163, 154, 180};
inline constexpr UiColor MASK_PREVIEW_COLOR{220, 80, 120, 160};
inline constexpr UiColor ERASER_PREVIEW_COLOR{255, 255, 255, 190};

// Draws the canvas into the current window, which the frame update made the central area.
// Drawn before this frame's input is handled, so a gesture shows as the last frame left it.
void canvas_ui(EditorApp& app, ViewportCommands& commands, const CanvasColors& colors, UiLanguage lang);

// Paint steps 3 to 10 over a page already placed at `page_rect`; exposed for the benchmark.
void paint_canvas_overlays(EditorApp& app, ImDrawList* dl, const ComicPage& page, const ScreenRect& page_rect,
                           const CanvasColors& colors);

}  // namespace vx

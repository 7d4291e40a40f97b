// ui/app/panels.h: side, top and bottom panels and the central area around the canvas.
//
// ImGui 1.86 has windows but no panels that share out the main window. Here each panel is a
// borderless, fixed window over a strip cut from what the panels before it left, as the
// frame update adds them: top and bottom strips span the space left, side strips run
// between the top and bottom strips added before them, and the central area takes the rest.
#pragma once
#include <optional>

#include "imgui.h"
#include "ui/app/theme.h"

namespace vx {

enum class PanelSide { Top, Bottom, Left, Right };

struct PanelOptions {
  const char* id;                   // a fixed window id of its own
  PanelSide side;
  std::optional<float> size;        // points across the strip; none: from its contents
  float min_size = 0;               // for a panel sized by its contents
  float margin_x = 0, margin_y = 0;  // inner margin: left and right, top and bottom
  UiColor fill;
  UiColor separator;                // the line on the panel's inner edge
};

struct PanelRect {
  ImVec2 min, max;
  float width() const { return max.x - min.x; }
  float height() const { return max.y - min.y; }
};

class PanelLayout {
 public:
  explicit PanelLayout(PanelRect whole) : left_(whole) {}

  // Cuts the strip and opens its window; the caller draws the contents, then end_panel().
  void begin_panel(const PanelOptions& options);
  void end_panel();
  // The rest of the space, with no margin; end with end_panel().
  PanelRect begin_central(const char* id, UiColor fill);

  PanelRect remaining() const { return left_; }

 private:
  PanelRect left_;
  PanelOptions open_{};
  PanelRect open_rect_{};
  bool open_is_central_ = false;
};

}  // namespace vx

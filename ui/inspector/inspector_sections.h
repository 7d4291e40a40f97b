// ui/inspector/inspector_sections.h: the section bodies of the inspector's tabs and the
// requests they raise, which the inspector carries out after the cards.
#pragma once
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/model/layer.h"
#include "core/model/uuid.h"
#include "ui/app/theme.h"
#include "ui/app/translation.h"
#include "ui/inspector/inspector_widgets.h"

namespace vx {

struct EditorApp;

// What every section gets.
struct SectionContext {
  EditorApp& app;
  const ThemePalette& pal;
  UiLanguage lang;
  bool editable;  // false on a protected book
};

// ---- Layers tab ----

struct LayerRequests {
  std::optional<LayerKind> add_kind;
  bool duplicate = false, clear = false, merge_down = false;
  std::optional<std::pair<size_t, size_t>> swap;  // (row, neighbour)
  std::optional<size_t> remove;                   // row index
};

void layers_section(SectionContext& ctx, SectionEdit& edit, LayerRequests& req);
void carry_out_layer_requests(EditorApp& app, const LayerRequests& req, SectionEdit& edit);

// ---- Brush tab: application state, never the book ----

// Each sets `brush_changed` when the brush changed; the inspector saves it at the frame's end.
void brush_section(SectionContext& ctx, bool& brush_changed);
void bucket_shape_section(SectionContext& ctx);
void ink_color_section(SectionContext& ctx, bool& brush_changed);

// ---- Panels tab ----

struct LinkRequest {
  Uuid element;
  std::optional<Uuid> target;  // none: unlink
};

struct PanelsTabRequests {
  std::optional<Uuid> delete_element;
  std::optional<Uuid> delete_panel;
  std::optional<LinkRequest> link_balloon;
  std::optional<Uuid> apply_style;
  bool open_layouts = false;
  bool import_font = false;
  std::optional<Uuid> import_art_into_panel;
  bool load_reference_image = false;
};

// A balloon the selected one can be linked to.
struct LinkTarget {
  Uuid id;
  std::string label;  // the first 18 characters of its text
};

// The balloons of the current page that `selected` may join: other unlocked balloons
// without a catalogue picture, in list order.
std::vector<LinkTarget> link_targets(const EditorApp& app, const Uuid& selected);
// The first `n` characters (UTF-8 code points) of the text.
std::string first_characters(std::string_view text, size_t n);

void panels_tab_sections(SectionContext& ctx, SectionEdit& edit, PanelsTabRequests& req);
void lettering_section(SectionContext& ctx, SectionEdit& edit, PanelsTabRequests& req,
                       const std::vector<LinkTarget>& targets);
void panel_section(SectionContext& ctx, SectionEdit& edit, PanelsTabRequests& req);
void page_size_section(SectionContext& ctx, SectionEdit& edit, PanelsTabRequests& req);
void reference_section(SectionContext& ctx, SectionEdit& edit, PanelsTabRequests& req);
void carry_out_panels_requests(EditorApp& app, const PanelsTabRequests& req, SectionEdit& edit);

// ---- Guide tab ----

void guides_section(SectionContext& ctx, SectionEdit& edit);

// Largest picture or font file the inspector reads.
inline constexpr uint64_t MAX_INSPECTOR_FILE_BYTES = uint64_t(1) << 30;

}  // namespace vx

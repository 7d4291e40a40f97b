// core/model/layer.h: a drawing layer of a page (strokes, fills, mask, stored picture).
#pragma once
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/model/cow_vector.h"
#include "core/model/json_table.h"
#include "core/model/shared_text.h"
#include "core/model/stroke.h"
#include "core/model/uuid.h"

namespace vx {

// ---- Enumerations ----

enum class LayerKind { Sketch, Ink, Color, Lettering };
constexpr std::pair<LayerKind, std::string_view> LAYER_KIND_NAMES[] = {
    {LayerKind::Sketch, "sketch"}, {LayerKind::Ink, "ink"}, {LayerKind::Color, "color"},
    {LayerKind::Lettering, "lettering"}};
constexpr auto json_enum_names(const LayerKind*) { return std::span(LAYER_KIND_NAMES); }

// The kind as a layer name starts: "Sketch", "Ink", "Color", "Lettering".
std::string_view layer_kind_label(LayerKind kind);

// Carried out by the rasteriser's mode of the same name; Normal is source-over.
enum class BlendMode { Normal, Multiply, Screen, Overlay, Darken, Lighten };
constexpr std::pair<BlendMode, std::string_view> BLEND_MODE_NAMES[] = {
    {BlendMode::Normal, "normal"},   {BlendMode::Multiply, "multiply"}, {BlendMode::Screen, "screen"},
    {BlendMode::Overlay, "overlay"}, {BlendMode::Darken, "darken"},     {BlendMode::Lighten, "lighten"}};
constexpr auto json_enum_names(const BlendMode*) { return std::span(BLEND_MODE_NAMES); }

// ---- Record ----

struct ComicLayer {
  Uuid id;
  std::string name;
  LayerKind kind = LayerKind::Sketch;
  bool is_visible = true;       // hidden: not drawn, bounds no fills
  bool is_locked = false;       // nothing is drawn or filled on it
  double opacity = 1.0;         // stored as read; composited clamped to 0..1
  BlendMode blend_mode = BlendMode::Normal;
  bool panel_clip = false;      // shown only inside the page's panels
  bool clip_to_below = false;   // shown only where the layer below has paint
  bool mask_disabled = false;
  bool mask_inverted = false;   // mask strokes reveal instead of hide
  // Shared with the layer's copies (undo snapshots) until changed.
  CowVector<VectorStroke> mask_strokes;
  CowVector<VectorStroke> strokes;     // drawing order
  CowVector<ColorPatch> patches;       // order made
  std::optional<SharedText> drawing_png_b64;  // flattened picture, stretched over the page

  static ComicLayer create(std::string name, LayerKind kind);
  // New id, " Copy" appended, unlocked; strokes and fills keep their ids.
  ComicLayer duplicate() const;
  bool operator==(const ComicLayer&) const = default;
};

// Drawing opacity: clamped to 0..1, not-a-number gives 0.
double drawn_opacity(const ComicLayer& layer);

// ---- JSON key table ----

template <class V, RecordOf<ComicLayer> L> void json_fields(V& v, L& l) {
  v.required("id", l.id);
  v.required("name", l.name);
  v.required("kind", l.kind);
  v.defaulted("isVisible", l.is_visible, true);
  v.defaulted("isLocked", l.is_locked, false);
  v.defaulted("opacity", l.opacity, 1.0);
  v.defaulted("blendMode", l.blend_mode, BlendMode::Normal);
  v.defaulted("panelClip", l.panel_clip, false);
  v.defaulted("clipToBelow", l.clip_to_below, false);
  v.defaulted("maskDisabled", l.mask_disabled, false);
  v.defaulted("maskInverted", l.mask_inverted, false);
  v.defaulted("maskStrokes", l.mask_strokes, std::vector<VectorStroke>{});
  v.defaulted("strokes", l.strokes, std::vector<VectorStroke>{});
  v.defaulted("patches", l.patches, std::vector<ColorPatch>{});
  v.optional_tail("drawingPngB64", l.drawing_png_b64);
}
constexpr const char* json_record_name(const ComicLayer*) { return "ComicLayer"; }

}  // namespace vx

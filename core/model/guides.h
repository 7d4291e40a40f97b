// core/model/guides.h: a page's perspective/symmetry guides and its reference (tracing) picture.
#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <utility>

#include "core/model/geometry.h"
#include "core/model/json_table.h"
#include "core/model/shared_text.h"

namespace vx {

// ---- Enumerations ----

enum class PerspectiveMode { Off, OnePoint, TwoPoint, ThreePoint, Isometric, Fisheye };
constexpr std::pair<PerspectiveMode, std::string_view> PERSPECTIVE_MODE_NAMES[] = {
    {PerspectiveMode::Off, "off"},           {PerspectiveMode::OnePoint, "onePoint"},
    {PerspectiveMode::TwoPoint, "twoPoint"}, {PerspectiveMode::ThreePoint, "threePoint"},
    {PerspectiveMode::Isometric, "isometric"}, {PerspectiveMode::Fisheye, "fisheye"}};
constexpr auto json_enum_names(const PerspectiveMode*) { return std::span(PERSPECTIVE_MODE_NAMES); }

enum class SymmetryMode { Off, VerticalMirror, HorizontalMirror, Quadrant };
constexpr std::pair<SymmetryMode, std::string_view> SYMMETRY_MODE_NAMES[] = {
    {SymmetryMode::Off, "off"}, {SymmetryMode::VerticalMirror, "verticalMirror"},
    {SymmetryMode::HorizontalMirror, "horizontalMirror"}, {SymmetryMode::Quadrant, "quadrant"}};
constexpr auto json_enum_names(const SymmetryMode*) { return std::span(SYMMETRY_MODE_NAMES); }

enum class GuideCorner { TopLeft, TopRight, BottomLeft, BottomRight, FullPage };
constexpr std::pair<GuideCorner, std::string_view> GUIDE_CORNER_NAMES[] = {
    {GuideCorner::TopLeft, "topLeft"},         {GuideCorner::TopRight, "topRight"},
    {GuideCorner::BottomLeft, "bottomLeft"},   {GuideCorner::BottomRight, "bottomRight"},
    {GuideCorner::FullPage, "fullPage"}};
constexpr auto json_enum_names(const GuideCorner*) { return std::span(GUIDE_CORNER_NAMES); }

// ---- Records ----

struct PerspectiveConfig {
  PerspectiveMode mode = PerspectiveMode::Off;
  CanvasPoint vp1{530, 560};  // also the fisheye centre
  CanvasPoint vp2{160, 560};
  CanvasPoint vp3{384, 120};  // all three are stored whatever the mode uses
  bool snap_enabled = false;  // page default; a stored object without the key reads true
  uint64_t ray_count = 24;    // as stored: loop over guide_ray_count() instead
  SymmetryMode symmetry = SymmetryMode::Off;

  // What a new page, or a page read without "perspective", gets.
  static PerspectiveConfig create_default();
  bool operator==(const PerspectiveConfig&) const = default;
};

struct ReferenceGuide {
  bool enabled = false;
  GuideCorner corner = GuideCorner::TopRight;
  double opacity = 0.36;  // 0..1 when shown; stored as read
  double scale = 0.38;    // corner placement as a fraction of the page's width and height
  std::optional<SharedText> image_b64;  // base64 of the picture file

  // What a new page, or a page read without "referenceGuide", gets.
  static ReferenceGuide create_default();
  bool operator==(const ReferenceGuide&) const = default;
};

// ---- Bounded use of stored values ----

// Stored counts are kept as read; code that loops over guide rays takes this instead.
inline constexpr uint64_t MAX_GUIDE_RAYS = 720;
uint32_t guide_ray_count(const PerspectiveConfig& p);  // 0..MAX_GUIDE_RAYS

// ---- JSON key tables ----

template <class V, RecordOf<PerspectiveConfig> P> void json_fields(V& v, P& p) {
  v.required("mode", p.mode);
  v.required("vp1", p.vp1);
  v.required("vp2", p.vp2);
  v.required("vp3", p.vp3);
  v.defaulted("snapEnabled", p.snap_enabled, true);
  v.defaulted("rayCount", p.ray_count, uint64_t{24});
  v.defaulted("symmetry", p.symmetry, SymmetryMode::Off);
}
constexpr const char* json_record_name(const PerspectiveConfig*) { return "PerspectiveConfig"; }

template <class V, RecordOf<ReferenceGuide> G> void json_fields(V& v, G& g) {
  v.required("enabled", g.enabled);
  v.required("corner", g.corner);
  v.required("opacity", g.opacity);
  v.required("scale", g.scale);
  v.optional_tail("imageB64", g.image_b64);
}
constexpr const char* json_record_name(const ReferenceGuide*) { return "ReferenceGuide"; }

}  // namespace vx

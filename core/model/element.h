// core/model/element.h: lettering elements (balloons, captions, sound effects, plain text).
#pragma once
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "core/model/geometry.h"
#include "core/model/json_table.h"
#include "core/model/uuid.h"

namespace vx {

// ---- Enumerations ----

enum class ElementKind { Balloon, Caption, SoundEffect, PlainText };
constexpr std::pair<ElementKind, std::string_view> ELEMENT_KIND_NAMES[] = {
    {ElementKind::Balloon, "balloon"}, {ElementKind::Caption, "caption"},
    {ElementKind::SoundEffect, "soundEffect"}, {ElementKind::PlainText, "plainText"}};
constexpr auto json_enum_names(const ElementKind*) { return std::span(ELEMENT_KIND_NAMES); }

enum class BalloonShape { Oval, Rounded, SpikyBurst, CurvyBurst, Wavy, ArrowCallout };
constexpr std::pair<BalloonShape, std::string_view> BALLOON_SHAPE_NAMES[] = {
    {BalloonShape::Oval, "oval"},           {BalloonShape::Rounded, "rounded"},
    {BalloonShape::SpikyBurst, "spikyBurst"}, {BalloonShape::CurvyBurst, "curvyBurst"},
    {BalloonShape::Wavy, "wavy"},           {BalloonShape::ArrowCallout, "arrowCallout"}};
constexpr auto json_enum_names(const BalloonShape*) { return std::span(BALLOON_SHAPE_NAMES); }

// ---- Records ----

// Member initialisers are the file's defaults (font name empty); create_default() is the
// inspector's starting point and names the lettering font.
struct LetterOptions {
  bool vertical = false;   // vertical columns
  std::string font_name;   // resolved by the font set
  bool italic = false;     // stored and copied; not drawn
  double border = 2.5;     // outline thickness, page units
  bool dashed = false;     // stored and copied; not drawn
  double padding = 12.0;   // stored and copied; not drawn
  double bend = 0.0;       // stored and copied; not drawn

  static LetterOptions create_default();  // font "RedHatText"
  bool operator==(const LetterOptions&) const = default;
};

struct ComicElement {
  Uuid id;
  ElementKind kind = ElementKind::Balloon;
  CanvasRect frame;             // page units, top-left origin
  std::string text;             // '\n' separates hard lines
  std::string fill_hex = "#FFFFFF";
  std::string stroke_hex = "#17263C";
  std::string text_hex = "#17263C";
  double font_size = 20.0;                // page units
  double line_height_multiplier = 1.15;   // of font_size
  double rotation_degrees = 0.0;          // about the frame centre
  bool is_locked = false;
  BalloonShape balloon_shape = BalloonShape::Oval;  // kept by every kind, drawn for balloons
  std::optional<LetterOptions> typography;
  std::optional<Uuid> join_id;    // shared by a joined balloon group
  std::optional<Uuid> script_id;  // the ScriptBeat this element letters
  std::optional<CanvasPoint> tail;  // tail tip, absolute page point
  bool hides_tail = false;          // no tail drawn even when `tail` is set
  std::optional<std::string> bubble_asset_id;  // a BALLOON_ASSETS id, not checked

  // A new element of the kind centred on (x, y), with the kind's text, colours and font.
  static ComicElement create(ElementKind kind, double x, double y);
  // A balloon centred on (x, y) showing a catalogue picture; the id is not looked up.
  static ComicElement from_balloon_asset(std::string_view asset_id, double x, double y);
  bool operator==(const ComicElement&) const = default;
};

// ---- JSON key tables ----

template <class V, RecordOf<LetterOptions> L> void json_fields(V& v, L& l) {
  v.defaulted("vertical", l.vertical, false);
  v.defaulted("fontName", l.font_name, "");
  v.defaulted("italic", l.italic, false);
  v.defaulted("border", l.border, 2.5);
  v.defaulted("dashed", l.dashed, false);
  v.defaulted("padding", l.padding, 12.0);
  v.defaulted("bend", l.bend, 0.0);
}
constexpr const char* json_record_name(const LetterOptions*) { return "LetterOptions"; }

template <class V, RecordOf<ComicElement> E> void json_fields(V& v, E& e) {
  v.required("id", e.id);
  v.required("kind", e.kind);
  v.required("frame", e.frame);
  v.required("text", e.text);
  v.defaulted("fillHex", e.fill_hex, "#FFFFFF");
  v.defaulted("strokeHex", e.stroke_hex, "#17263C");
  v.defaulted("textHex", e.text_hex, "#17263C");
  v.defaulted("fontSize", e.font_size, 20.0);
  v.defaulted("lineHeightMultiplier", e.line_height_multiplier, 1.15);
  v.defaulted("rotationDegrees", e.rotation_degrees, 0.0);
  v.defaulted("isLocked", e.is_locked, false);
  v.defaulted("balloonShape", e.balloon_shape, BalloonShape::Oval);
  v.optional_tail("typography", e.typography);
  v.optional_tail("joinId", e.join_id);
  v.optional_tail("scriptId", e.script_id);
  v.optional_tail("tail", e.tail);
  v.defaulted("hidesTail", e.hides_tail, false);
  v.optional_tail("bubbleAssetId", e.bubble_asset_id);
}
constexpr const char* json_record_name(const ComicElement*) { return "ComicElement"; }

}  // namespace vx

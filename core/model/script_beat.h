// core/model/script_beat.h: one line of a book's script; elements link to it by id.
#pragma once
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "core/model/json_table.h"
#include "core/model/uuid.h"

namespace vx {

enum class BeatType { Scene, Panel, Dialogue, Caption, SoundEffect };
constexpr std::pair<BeatType, std::string_view> BEAT_TYPE_NAMES[] = {
    {BeatType::Scene, "scene"},     {BeatType::Panel, "panel"},
    {BeatType::Dialogue, "dialogue"}, {BeatType::Caption, "caption"},
    {BeatType::SoundEffect, "soundEffect"}};
constexpr auto json_enum_names(const BeatType*) { return std::span(BEAT_TYPE_NAMES); }

struct ScriptBeat {
  Uuid id;  // elements point here through their scriptId
  BeatType type = BeatType::Scene;
  std::optional<std::string> speaker;  // set for dialogue
  std::string content;                 // may hold line breaks
  bool is_placed = false;              // some page holds a linked element

  static ScriptBeat create(BeatType type, std::optional<std::string> speaker, std::string content);
  bool operator==(const ScriptBeat&) const = default;
};

// The speaker may be left off an array form too, so a short array reports content missing.
template <class V, RecordOf<ScriptBeat> B> void json_fields(V& v, B& b) {
  v.required("id", b.id);
  v.required("type", b.type);
  v.optional_tail("speaker", b.speaker);
  v.required("content", b.content);
  v.defaulted("isPlaced", b.is_placed, false);
}
constexpr const char* json_record_name(const ScriptBeat*) { return "ScriptBeat"; }

}  // namespace vx

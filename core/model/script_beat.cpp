/*
 * Fills a new beat in member order, with a fresh id and not placed.
 */
#include "core/model/script_beat.h"

namespace vx {

ScriptBeat ScriptBeat::create(BeatType type, std::optional<std::string> speaker, std::string content) {
  return ScriptBeat{Uuid::create(), type, std::move(speaker), std::move(content), false};
}

}  // namespace vx

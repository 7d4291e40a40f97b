// core/model/script_ops.h: the script's ties to the pages. The operations themselves are
// members of ComicProject (project.h): import_script_text, place_beat, sync_beat_text, all
// defined in script_ops.cpp.
//
// Script text, one beat per line (blank lines, "#" comments and "PAGE ..." lines skipped):
//   SCENE: heading   PANEL: description   SFX: sound   CAPTION: narration
//   Name: spoken line (a name of 1 to 24 bytes)       anything else: a panel description
#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "core/model/element.h"
#include "core/model/script_beat.h"

namespace vx {

// The element a placed beat becomes: dialogue a balloon, a sound effect a sound effect,
// everything else a caption.
ElementKind element_kind_for_beat(BeatType type);

// One line of script text read as a beat (type, speaker, content), or none for a line that
// gives no beat.
struct ScriptLine {
  BeatType type = BeatType::Panel;
  std::optional<std::string> speaker;
  std::string content;
  bool operator==(const ScriptLine&) const = default;
};
std::optional<ScriptLine> parse_script_line(std::string_view line);

}  // namespace vx

// ui/windows/script_drawer.h: the script drawer's pieces that tests reach directly.
#pragma once
#include <string>
#include <vector>

#include "core/model/script_beat.h"

namespace vx {

struct EditorApp;

// "SCENE #n" and "PANEL #n" numbered apart in list order; "DIALOGUE", "CAPTION", "SFX".
std::vector<std::string> beat_labels(const std::vector<ScriptBeat>& script);

// Brings the beat's linked elements up to its text and marks the book changed, and every
// page whose lettering that changed.
void sync_beat_and_mark(EditorApp& app, const Uuid& beat_id);

}  // namespace vx

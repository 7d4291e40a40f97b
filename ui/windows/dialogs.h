// ui/windows/dialogs.h: the quick guide, what's new, and the unsaved-changes prompt.
//
// The frame update draws them after the other windows. The prompt stands between the user
// and a new book, an opened book or the program's end while the book has unsaved changes
// (EditorApp::may_replace_book and the close request put the action there); each of its
// buttons clears the action, so it never outlives a click.
#pragma once
#include <filesystem>
#include <string_view>
#include <vector>

#include "ui/app/keys.h"

#include "ui/app/theme.h"
#include "ui/app/translation.h"

namespace vx {

struct EditorApp;
struct ViewportCommands;

// One tip of the guide: the title is English in every language, the body follows `tr`.
struct GuideTip {
  std::string_view title;
  std::string_view body;
};

// The six tips, bodies in `lang`.
std::vector<GuideTip> guide_tips(UiLanguage lang);
// The indices of the tips the filter lets through: all for a filter that is blank, else
// those whose title or body holds the trimmed filter, compared in lower case.
std::vector<size_t> visible_guide_tips(const std::vector<GuideTip>& tips, std::string_view filter);

void guide_window(EditorApp& app, const ThemePalette& pal, UiLanguage lang);
void whats_new_window(EditorApp& app, const ThemePalette& pal, UiLanguage lang);
// Shown while an action waits behind it; also drawn in reader mode. Buttons "Save##unsaved",
// "Don't Save##unsaved", "Cancel##unsaved" (the visible text follows the language). Modal:
// above every other window, and the rest of the interface takes no pointer input meanwhile.
void unsaved_changes_prompt(EditorApp& app, ViewportCommands& commands, const ThemePalette& pal, UiLanguage lang);
// The keyboard and drop side of the prompt's modality, before the frame's shortcuts: while an
// action waits, Escape answers Cancel and every key press and dropped file of the frame is
// taken. True while the prompt is up (before Escape).
bool unsaved_prompt_takes_input(EditorApp& app, KeyPresses& keys, std::vector<std::filesystem::path>& dropped);

}  // namespace vx

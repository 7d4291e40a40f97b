// ui/app/chrome.h: the editor's chrome around the canvas: top bar, tool rail, page strip,
// status line with the zoom menu, and the recovery banner. Each draws into the panel the
// frame update opened for it.
#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "ui/app/theme.h"
#include "ui/app/translation.h"

namespace vx {

struct EditorApp;
struct ViewportCommands;

void top_bar_ui(EditorApp& app, const ThemePalette& pal, UiLanguage lang);
void recovery_banner_ui(EditorApp& app, const ThemePalette& pal, UiLanguage lang);
void tool_rail_ui(EditorApp& app, const ThemePalette& pal, UiLanguage lang);
void page_strip_ui(EditorApp& app, const ThemePalette& pal, UiLanguage lang);
void status_line_ui(EditorApp& app, ViewportCommands& commands, const ThemePalette& pal, UiLanguage lang);

// The language combo box of the top bar, in `UiLanguage` order; shown as they stand.
inline constexpr std::string_view LANGUAGE_SHORT_LABELS[9] = {"EN", "简", "繁", "日", "한",
                                                             "DE", "FR", "ES", "PT"};
inline constexpr std::string_view LANGUAGE_DISPLAY_NAMES[9] = {
    "English", "简体中文", "繁體中文", "日本語", "한국어", "Deutsch", "Français", "Español", "Português (BR)"};

// The zoom menu's items, drawn into an open menu or popup; shared by the status line and
// the canvas context menu.
void zoom_menu_items(EditorApp& app, UiLanguage lang);

// ---- Recovery draft ----

// The banner offers EditorApp::recovery.offered, the newest first (drafts.h).
// Installs the offered draft as an unsaved book without a file, once the book worker has read
// it; one that cannot be read leaves the open book and shows the reader's error in the status
// line. Either way the banner moves on
// to the next draft, or goes; without a draft offered (dismissed meanwhile) nothing happens.
// Call once EditorApp::may_replace_book allowed it (the unsaved-changes prompt does for
// PendingAction::RestoreDraft).
void restore_recovery_draft(EditorApp& app);

// ---- Texts of the status line ----

// "{}%" of round(zoom x 100), half away from zero; saturating, not-a-number 0.
std::string zoom_label(float zoom);
// "{page} · Layer: {layer} · {w}×{h} px[ · Manga RTL]"; none without a current page.
std::optional<std::string> page_line(const EditorApp& app);

}  // namespace vx

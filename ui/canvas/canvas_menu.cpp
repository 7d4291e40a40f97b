/*
 * Fills a popup that is already open: the plain entries go through one helper that ties a click to
 * closing the popup, while the zoom submenu takes its items from zoom_menu_items.
 */
#include "ui/canvas/canvas_menu.h"

#include <string>

#include "imgui.h"
#include "ui/app/chrome.h"
#include "ui/app/editor_app.h"
#include "ui/app/widget_probe.h"

namespace vx {

namespace {

bool entry(UiLanguage lang, const char* en, const char* zh) {
  std::string label(tr(lang, en, zh));
  if (!probed_button(label.c_str())) return false;
  ImGui::CloseCurrentPopup();
  return true;
}

}  // namespace

void canvas_context_menu_ui(EditorApp& app, UiLanguage lang) {
  // Where the menu was opened is not used: the add actions place the element themselves.
  if (entry(lang, "+ Speech Balloon", "+ 对白气泡")) app.add_element(ElementKind::Balloon);
  if (entry(lang, "+ 300 Balloons Library...", "+ 浏览 300 款气泡库...")) app.show_balloons = true;
  if (entry(lang, "+ Caption Box", "+ 旁白框")) app.add_element(ElementKind::Caption);
  if (entry(lang, "+ Sound Effect", "+ 3D拟声字效")) app.add_element(ElementKind::SoundEffect);
  if (entry(lang, "+ Plain Text", "+ 纯文本")) app.add_element(ElementKind::PlainText);
  if (entry(lang, "Paste Image / Text (Ctrl+V)", "粘贴剪贴板图片或文本 (Ctrl+V)")) app.paste_clipboard();
  ImGui::Separator();
  // ImGui takes the id only from ### onward, so the submenu keeps its identity when the language
  // changes the visible word.
  std::string zoom = std::string(tr(lang, "Zoom", "画布缩放")) + "###canvas_zoom";
  bool open = ImGui::BeginMenu(zoom.c_str());
  probe_item(zoom);
  // EndMenu may be called only when BeginMenu returned true.
  if (open) {
    zoom_menu_items(app, lang);
    ImGui::EndMenu();
  }
}

}  // namespace vx

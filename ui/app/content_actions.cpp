// EditorApp's actions that put new content into the book: pages, panels, elements,
// pictures, the clipboard, script files; and opening a PDF for page import.
#include "ui/app/content_actions.h"

#include <algorithm>

#include "ui/app/editor_app.h"

namespace vx {

void remove_panel_by_id(PanelList& panels, const Uuid& id) {
  std::erase_if(panels, [&](const ComicPanel& p) { return p.id == id; });
}

void remove_unlocked_element_by_id(ElementList& elements, const Uuid& id) {
  std::erase_if(elements, [&](const ComicElement& e) { return e.id == id && !e.is_locked; });
}

void EditorApp::add_page() {}
void EditorApp::add_element(ElementKind) {}
void EditorApp::add_panel() {}
void EditorApp::import_art_dialog(std::optional<Uuid>) {}
void EditorApp::import_art(const std::filesystem::path&, std::optional<Uuid>) {}
void EditorApp::open_pdf_import(const std::filesystem::path&) {}
void EditorApp::paste_clipboard() {}
void EditorApp::import_script_dialog() {}

}  // namespace vx

#include "ui/canvas/text_editor.h"

#include <algorithm>

#include <SDL_scancode.h>

#include "imgui.h"
#include "imgui_internal.h"  // GetActiveID
#include "imgui_stdlib.h"
#include "ui/app/editor_app.h"

namespace vx {

ScreenRect inline_editor_box(const CanvasRect& frame, const ScreenRect& page_rect, float zoom) {
  Vec2 min = page_to_screen(page_rect, zoom, {float(frame.origin.x), float(frame.origin.y)});
  Vec2 size{std::max(zoom * float(frame.size.width), 160.0f), std::max(zoom * float(frame.size.height), 70.0f)};
  return {min, min + size};
}

// Focus puts the caret at the start; the typing goes on after the text instead.
static int caret_to_end_once(ImGuiInputTextCallbackData* data) {
  bool* pending = static_cast<bool*>(data->UserData);
  if (*pending) {
    data->CursorPos = data->SelectionStart = data->SelectionEnd = data->BufTextLen;
    *pending = false;
  }
  return 0;
}

// The toolkit gives a field the keyboard a frame after it is asked to, and drops the characters
// of the frames in between: after a quick double-click the first letters would be lost. Until
// the field holds the keyboard they are kept, then handed to it in order.
static void hand_typed_ahead_to_field(InlineEdit& edit) {
  if (edit.typed_ahead.empty()) return;
  ImVector<ImWchar>& queue = ImGui::GetIO().InputQueueCharacters;
  ImVector<ImWchar> merged;
  for (uint32_t c : edit.typed_ahead) merged.push_back(static_cast<ImWchar>(c));
  for (ImWchar c : queue) merged.push_back(c);
  queue.swap(merged);
  edit.typed_ahead.clear();
}

static void keep_typed_ahead(InlineEdit& edit) {
  ImGuiIO& io = ImGui::GetIO();
  for (ImWchar c : io.InputQueueCharacters) edit.typed_ahead.push_back(c);
  io.InputQueueCharacters.resize(0);
  // Return is a key, not a character, to the toolkit; the multi-line field takes it as one.
  for (int key : {SDL_SCANCODE_RETURN, SDL_SCANCODE_KP_ENTER})
    if (ImGui::IsKeyPressed(key)) edit.typed_ahead.push_back('\n');
}

static ComicElement* edited_element(EditorApp& app) {
  if (!app.inline_edit.element_id || app.current_page >= app.project.pages.size()) return nullptr;
  auto& elements = app.project.pages[app.current_page].elements;
  auto it = std::find_if(elements.begin(), elements.end(),
                         [&](const ComicElement& e) { return e.id == *app.inline_edit.element_id; });
  return it == elements.end() ? nullptr : &*it;
}

InlineEditOutcome inline_text_editor(EditorApp& app, const ScreenRect& page_rect, float zoom) {
  InlineEditOutcome out;
  InlineEdit& edit = app.inline_edit;
  if (!edit.active) return out;
  ComicElement* element = edited_element(app);
  if (!element) {
    edit.active = false;
    out.ended = true;
    return out;
  }
  // The toolkit's field reverts its text on Escape; the key is caught before the field sees it
  // and the field is not drawn again, so what was typed stays.
  if (ImGui::IsKeyPressed(SDL_SCANCODE_ESCAPE, false)) {
    edit.active = false;
    out.ended = true;
    return out;
  }

  ScreenRect box = inline_editor_box(element->frame, page_rect, zoom);
  ImGui::SetNextWindowPos({box.min.x, box.min.y});
  if (edit.focus_requested) ImGui::SetNextWindowFocus();
  constexpr ImGuiWindowFlags FLAGS = ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize |
                                     ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoCollapse |
                                     ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_AlwaysAutoResize |
                                     ImGuiWindowFlags_NoScrollbar;
  ImGui::Begin("inline_comic_edit", nullptr, FLAGS);
  const ImGuiID caret_key = ImGui::GetID("##caret_to_end");
  bool caret_pending = ImGui::GetStateStorage()->GetBool(caret_key, false);
  if (edit.focus_requested) {
    ImGui::SetKeyboardFocusHere();
    edit.focus_requested = false;
    edit.frames_to_focus = 3;
    edit.typed_ahead.clear();
    caret_pending = true;
  }
  ImGui::PushID(element->id.to_string().c_str());
  // The field drops the characters of the frame in which it takes the keyboard, too: they
  // are handed over in the frame after, when it already holds it.
  const bool waiting = edit.frames_to_focus > 0;
  if (waiting && ImGui::GetActiveID() == ImGui::GetID("##inline_text")) {
    hand_typed_ahead_to_field(edit);
    edit.frames_to_focus = 0;
  } else if (waiting) {
    keep_typed_ahead(edit);
  }
  out.changed = ImGui::InputTextMultiline("##inline_text", &element->text, {box.width(), box.height()},
                                          ImGuiInputTextFlags_CallbackAlways, caret_to_end_once, &caret_pending);
  ImGui::GetStateStorage()->SetBool(caret_key, caret_pending);
  bool lost_focus = ImGui::IsItemDeactivated(), has_focus = ImGui::IsItemActive();
  if (edit.frames_to_focus > 0 && !has_focus && --edit.frames_to_focus == 0)
    edit.typed_ahead.clear();  // the field never took the keyboard
  ImGui::PopID();
  ImGui::End();

  if (out.changed) app.mark_changed();
  const ImGuiIO& io = ImGui::GetIO();
  // A click elsewhere ends editing; a middle-button press pans the canvas under the box, and
  // the field takes the keyboard back when the button goes up.
  if (lost_focus && (io.MouseClicked[0] || io.MouseClicked[1])) {
    edit.active = false;
    out.ended = true;
  } else if (!has_focus && io.MouseReleased[2]) {
    edit.focus_requested = true;
  }
  return out;
}

}  // namespace vx

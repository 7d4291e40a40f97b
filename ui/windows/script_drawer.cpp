// The script drawer: beats written, numbered, imported, synced and placed.
#include "ui/windows/script_drawer.h"

#include <algorithm>
#include <optional>

#include <fmt/format.h>

#include "core/model/unicode_text.h"
#include "imgui.h"
#include "imgui_stdlib.h"
#include "ui/app/editor_app.h"
#include "ui/app/widget_probe.h"
#include "ui/windows/library_windows.h"
#include "ui/windows/window_widgets.h"

namespace vx {

// Gives exactly one label per beat, because the drawer uses the same index for labels and script;
// a new beat type needs its own case here or the later labels shift. The counters start again on
// each call, so deleting the first scene turns "SCENE #2" into "SCENE #1".
std::vector<std::string> beat_labels(const std::vector<ScriptBeat>& script) {
  std::vector<std::string> labels;
  labels.reserve(script.size());
  size_t scenes = 0, panels = 0;
  for (const auto& beat : script) {
    switch (beat.type) {
      case BeatType::Scene: labels.push_back(fmt::format("SCENE #{}", ++scenes)); break;
      case BeatType::Panel: labels.push_back(fmt::format("PANEL #{}", ++panels)); break;
      case BeatType::Dialogue: labels.emplace_back("DIALOGUE"); break;
      case BeatType::Caption: labels.emplace_back("CAPTION"); break;
      case BeatType::SoundEffect: labels.emplace_back("SFX"); break;
    }
  }
  return labels;
}

void sync_beat_and_mark(EditorApp& app, const Uuid& beat_id) {
  auto beat = std::find_if(app.project.script.begin(), app.project.script.end(),
                           [&](const ScriptBeat& b) { return b.id == beat_id; });
  // The pages whose linked lettering will take a new text: each needs a new picture, not
  // only the page being edited.
  std::vector<size_t> touched;
  if (beat != app.project.script.end()) {
    for (size_t i = 0; i < app.project.pages.size(); ++i) {
      const auto& elements = app.project.pages[i].elements;
      if (std::any_of(elements.begin(), elements.end(), [&](const ComicElement& e) {
            // Locked elements and those already showing the text are passed over, so a page with
            // nothing to update is not marked.
            return e.script_id == beat_id && !e.is_locked && e.text != beat->content;
          }))
        touched.push_back(i);
    }
  }
  // Must follow the scan above: once the texts are copied, no element differs from the beat and no
  // page would be found.
  app.project.sync_beat_text(beat_id);
  app.mark_book_changed();
  for (size_t i : touched) app.mark_page_changed(i);
}

namespace {

// What the beat list asked for this frame; a later request of a kind replaces an earlier one.
struct BeatRequests {
  // Place and sync name their beat by id, but remove is a position in the script, good only until
  // the script next changes length.
  std::optional<Uuid> place, sync;
  std::optional<size_t> remove;
};

// Adds up what beat_card lays out: two margins of 6, one framed row, the gap and a two-line text
// field. With a line height of 14, frame padding of 3 and spacing of 4 that is 6 + 20 + 4 + 28 + 6
// + 6 = 70. The list's clipper relies on it, so a change to the card's rows or margins must be
// made here too.
float card_height() {
  const ImGuiStyle& s = ImGui::GetStyle();
  return 6 + ImGui::GetFrameHeight() + s.ItemSpacing.y + ImGui::GetTextLineHeight() * 2 + s.FramePadding.y * 2 + 6;
}

void beat_card(EditorApp& app, const ThemePalette& pal, UiLanguage lang, bool editable, size_t index,
               const std::string& label, BeatRequests& req) {
  ScriptBeat& beat = app.project.script[index];
  // Keeps "card", "##speaker" and "##content" distinct from the same ids on other cards.
  ImGui::PushID(static_cast<int>(index));
  begin_card("card", ImVec2(-1, card_height()), pal.panel, beat.is_placed ? pal.teal : pal.border, 6, 6);
  sized_text(app.ui_fonts, 10.5f, label, pal.accent);
  // Tests for a speaker being present, not for its text: an empty name keeps its field and can be
  // filled in again.
  if (beat.speaker) {
    ImGui::SameLine();
    ImGui::SetNextItemWidth(88);
    ImGui::BeginDisabled(!editable);
    if (ImGui::InputText("##speaker", &*beat.speaker)) app.mark_changed();
    probe_item(fmt::format("speaker##{}", index));
    ImGui::EndDisabled();
  }
  // A read-only book loses these buttons altogether, while its text fields stay visible but
  // disabled.
  if (editable) {
    ImGui::SameLine();
    // The index in the label is not needed for the toolkit's id, which PushID already separates;
    // it gives each button its own name in the probe.
    if (probed_small_button(fmt::format("×##delete{}", index).c_str())) req.remove = index;
    if (beat.is_placed) {
      ImGui::SameLine();
      if (probed_small_button(fmt::format("{}##sync{}", tr(lang, "Sync", "同步"), index).c_str()))
        req.sync = beat.id;
    }
    ImGui::SameLine();
    if (probed_small_button(fmt::format("{}##place{}", tr(lang, "Place", "放置"), index).c_str()))
      req.place = beat.id;
  }
  ImGui::BeginDisabled(!editable);
  // Linked lettering follows the text while it is typed.
  if (ImGui::InputTextMultiline("##content", &beat.content,
                                ImVec2(-1, ImGui::GetTextLineHeight() * 2 + ImGui::GetStyle().FramePadding.y * 2)))
    req.sync = beat.id;
  probe_item(fmt::format("content##{}", index));
  ImGui::EndDisabled();
  end_card();
  ImGui::PopID();
}

// Runs after the list is drawn, so no card is laid out from a script that changed halfway. Removal
// comes last because it shifts the positions of later beats. Placing and removing save an undo
// step before they change anything; syncing saves none, so typing in a beat does not add a step
// per keystroke.
void carry_out(EditorApp& app, UiLanguage lang, const BeatRequests& req) {
  if (req.place) {
    app.push_undo();
    if (auto placed = app.project.place_beat(*req.place, app.current_page)) {
      app.selected_element = *placed;
      app.mark_changed();
      app.set_status(tr(lang, "Placed script beat onto page", "已将台词放置到当前页"));
    }
  }
  if (req.sync) sync_beat_and_mark(app, *req.sync);
  if (req.remove && *req.remove < app.project.script.size()) {
    app.push_undo();
    app.project.script.erase(app.project.script.begin() + static_cast<std::ptrdiff_t>(*req.remove));
    app.mark_changed();
  }
}

// A hint over an empty multi-line field (the toolkit's hint is for single lines only).
void draw_hint_if_empty(const std::string& text, const char* hint) {
  // Asks about the last item submitted, so the call has to follow its field before any other
  // widget. The hint goes straight to the draw list and takes no room in the layout.
  if (!text.empty() || ImGui::IsItemActive()) return;
  ImVec2 at = ImGui::GetItemRectMin();
  at.x += ImGui::GetStyle().FramePadding.x;
  at.y += ImGui::GetStyle().FramePadding.y;
  ImGui::GetWindowDrawList()->AddText(at, ImGui::GetColorU32(ImGuiCol_TextDisabled), hint);
}

void new_line_editor(EditorApp& app, UiLanguage lang, bool editable) {
  ImGui::BeginDisabled(!editable);
  static constexpr std::pair<const char*, BeatType> TYPES[] = {
      {"Dlg", BeatType::Dialogue}, {"Cap", BeatType::Caption}, {"SFX##new", BeatType::SoundEffect},
      {"Pnl", BeatType::Panel}};
  for (size_t i = 0; i < std::size(TYPES); ++i) {
    if (i) ImGui::SameLine();
    auto [label, type] = TYPES[i];
    // The width is measured without the part after "##", so "SFX##new" is only as wide as "SFX".
    if (probed_selectable(label, app.new_beat_type == type, 0, ImVec2(ImGui::CalcTextSize(label, nullptr, true).x, 0)))
      app.new_beat_type = type;
  }
  if (app.new_beat_type == BeatType::Dialogue) {
    ImGui::AlignTextToFramePadding();
    ImGui::TextUnformatted(trc(lang, "Speaker:", "角色:"));
    ImGui::SameLine();
    ImGui::SetNextItemWidth(-1);
    ImGui::InputText("##new_speaker", &app.new_beat_speaker);
    probe_item("##new_speaker");
  }
  ImGui::InputTextMultiline("##new_text", &app.new_beat_text,
                            ImVec2(-1, ImGui::GetTextLineHeight() * 2 + ImGui::GetStyle().FramePadding.y * 2));
  probe_item("##new_text");
  draw_hint_if_empty(app.new_beat_text, trc(lang, "New script line...", "输入新的一行剧本或台词..."));
  if (probed_button(trc(lang, "+ Add to Script", "+ 添加到剧本"))) {
    // This is a view, so the text is copied into the new beat before new_beat_text is cleared.
    std::string_view text = trim_unicode(app.new_beat_text);
    if (!text.empty()) {
      std::optional<std::string> speaker;
      // Other types get no speaker even if a name is still in the buffer; a dialogue line gets one
      // even when it is empty.
      if (app.new_beat_type == BeatType::Dialogue) speaker = app.new_beat_speaker;
      app.push_undo();
      app.project.script.push_back(ScriptBeat::create(app.new_beat_type, std::move(speaker), std::string(text)));
      app.new_beat_text.clear();
      app.mark_changed();
    }
  }
  ImGui::EndDisabled();
}

}  // namespace

// Draws the heading, the list of beats and the editor for a new line, in that order. The close
// button works for read-only books too.
void script_drawer_ui(EditorApp& app, const ThemePalette& pal, UiLanguage lang, bool book_editable) {
  colored_text(tr(lang, "SCRIPT DRAWER", "漫画剧本与联动放置"), pal.accent);
  ImGui::SameLine();
  ImGui::BeginGroup();
  if (probed_small_button("×##drawer")) app.show_script_drawer = false;
  if (book_editable) {
    ImGui::SameLine();
    if (probed_small_button(trc(lang, "Import .txt", "导入TXT"))) app.import_script_dialog();
  }
  ImGui::EndGroup();
  ImGui::PushTextWrapPos(0);
  sized_text(app.ui_fonts, 11, tr(lang, "Auto-numbered beats. Click Place to drop a linked balloon onto your page.",
                                  "自动编号剧本：点击「放置」即可瞬间生成联动对白气泡。"),
             pal.muted_text);
  ImGui::PopTextWrapPos();
  spaced_separator();

  // The cards share one height, so only the visible ones are laid out.
  const std::vector<std::string> labels = beat_labels(app.project.script);
  const float row = card_height() + ImGui::GetStyle().ItemSpacing.y;  // 4 points between cards
  // Seven rows of 74 would need 518 and are cut to 460, after which the list scrolls. The lower
  // bound matters for an empty script: a child height of 0 means "fill the remaining space" to the
  // toolkit.
  const float list_height = std::clamp(row * static_cast<float>(labels.size()), 1.0f, 460.0f);
  BeatRequests req;
  if (ImGui::BeginChild("beats", ImVec2(0, list_height))) {
    ImGuiListClipper clipper;
    clipper.Begin(static_cast<int>(labels.size()), row);
    while (clipper.Step())
      for (int i = clipper.DisplayStart; i < clipper.DisplayEnd; ++i)
        beat_card(app, pal, lang, book_editable, static_cast<size_t>(i), labels[static_cast<size_t>(i)], req);
  }
  ImGui::EndChild();
  carry_out(app, lang, req);

  spaced_separator();
  new_line_editor(app, lang, book_editable);
}

}  // namespace vx

// The quick guide, what's new, and the unsaved-changes prompt.
#include "ui/windows/dialogs.h"

#include <fmt/format.h>

#include "core/model/unicode_text.h"
#include "imgui.h"
#include "imgui_internal.h"  // the popup stack, to close a prompt answered by a key
#include "ui/app/chrome.h"
#include "ui/app/editor_app.h"
#include "ui/app/widget_probe.h"
#include "ui/windows/bookshelf.h"

namespace vx {

namespace {

// ImGui 1.86 edits char buffers; this grows the string as the user types.
bool input_string(const char* label, std::string& text) {
  auto grow = [](ImGuiInputTextCallbackData* data) {
    if (data->EventFlag == ImGuiInputTextFlags_CallbackResize) {
      auto* s = static_cast<std::string*>(data->UserData);
      s->resize(static_cast<size_t>(data->BufTextLen));
      data->Buf = s->data();
    }
    return 0;
  };
  bool changed = ImGui::InputText(label, text.data(), text.capacity() + 1, ImGuiInputTextFlags_CallbackResize,
                                  grow, &text);
  probe_item(label);
  return changed;
}

// Centred on the main viewport, so that tests and users find it in one place. A window that
// sizes itself to its contents learns its size only after its first frame: it is held at the
// centre (ImGuiCond_Always) rather than placed once.
void centre_next_window(ImGuiCond cond) {
  const ImGuiViewport* vp = ImGui::GetMainViewport();
  ImGui::SetNextWindowPos(ImVec2(vp->WorkPos.x + vp->WorkSize.x / 2, vp->WorkPos.y + vp->WorkSize.y / 2), cond,
                          ImVec2(0.5f, 0.5f));
}

ImVec4 colour(UiColor c) { return ImGui::ColorConvertU32ToFloat4(c.packed()); }

void guide_filter_row(EditorApp& app, UiLanguage lang) {
  ImGui::AlignTextToFramePadding();
  ImGui::TextUnformatted(tr(lang, "Filter:", "搜索指南:").data());
  ImGui::SameLine();
  ImGui::SetNextItemWidth(-1);
  input_string("##guide_filter", app.guide_filter);
}

void guide_tips_list(const std::vector<GuideTip>& tips, std::string_view filter, UiColor accent) {
  float height = std::min(330.0f, ImGui::GetContentRegionAvail().y);
  ImGui::BeginChild("##guide_tips", ImVec2(0, std::max(height, 1.0f)));
  ImGui::PushTextWrapPos(0.0f);
  for (size_t i : visible_guide_tips(tips, filter)) {
    ImGui::PushStyleColor(ImGuiCol_Text, colour(accent));
    ImGui::TextUnformatted(tips[i].title.data(), tips[i].title.data() + tips[i].title.size());
    ImGui::PopStyleColor();
    probe_item(tips[i].title);
    ImGui::TextUnformatted(tips[i].body.data(), tips[i].body.data() + tips[i].body.size());
    ImGui::Dummy(ImVec2(0, 6));
  }
  ImGui::PopTextWrapPos();
  ImGui::EndChild();
}

void guide_window_contents(EditorApp& app, const ThemePalette& pal, UiLanguage lang) {
  guide_filter_row(app, lang);
  ImGui::Separator();
  ImGui::Dummy(ImVec2(0, 6));
  guide_tips_list(guide_tips(lang), app.guide_filter, pal.accent);
}

constexpr std::pair<std::string_view, std::string_view> WHATS_NEW_ITEMS[] = {
    {"• Cross-layer Paint Bucket (respects Inks & Panel borders with zero white edge fringe)",
     "• 跨图层闭口油漆桶：直接识别上层墨线与分镜框边界，自动消白边"},
    {"• Left-Handed Mode (Tools L/R), Working Eyedropper (I), Lasso (L), Mask Brush (K) & Symmetry",
     "• 左撇子左右手工具栏一键切换、真取色吸管(I)、套索(L)、蒙版画笔(K)与对称尺"},
    {"• Isometric 30° & Fisheye Perspective + Reference Tracing Window + Clip to Below",
     "• 等距 30° & 鱼眼透视、半透明描摹参考窗与向下剪贴蒙版"},
    {"• Vertical Manga Typography, Manga RTL order, 2-UP Spread, Multi-Balloon Bridges & +TTF Import",
     "• 日/中文竖排文字、Manga RTL 翻页、阅读器双页对开、连体气泡与 .ttf/.otf 导入"},
    {"• Vector SVG, Single Panel Crop, Webtoon Slices, Layered PSD, My Comics Bookshelf & Harbor Sample",
     "• SVG 矢量/单格裁剪/Webtoon切片/分层PSD导出、我的书架与4页《The Last Delivery》"},
};

void whats_new_window_contents(EditorApp& app, UiLanguage lang) {
  ImGui::Dummy(ImVec2(450, 0));  // the body's minimum width
  for (auto [en, zh] : WHATS_NEW_ITEMS) {
    std::string_view line = tr(lang, en, zh);
    ImGui::TextUnformatted(line.data(), line.data() + line.size());
  }
  ImGui::Dummy(ImVec2(0, 6));
  std::string got_it = fmt::format("{}##whats_new_got_it", tr(lang, "Got It", "知道了"));
  if (probed_button(got_it.c_str())) app.show_whats_new = false;
}

// A modal that is no longer drawn still blocks every other window while it stays open, so a
// prompt answered outside its buttons (Escape, a signal) is closed here, outside every window,
// where it was opened. Only the "###" part of its title makes its id.
void close_answered_prompt() {
  ImGuiContext& g = *ImGui::GetCurrentContext();
  const ImGuiID id = ImGui::GetID("###unsaved_changes");
  for (int n = 0; n < g.OpenPopupStack.Size; ++n)
    if (g.OpenPopupStack[n].PopupId == id) {
      ImGui::ClosePopupToLevel(n, true);
      return;
    }
}

void carry_out(EditorApp& app, PendingAction action, std::optional<std::filesystem::path> open_path,
               ViewportCommands& commands) {
  switch (action) {
    case PendingAction::NewBlankComic: app.new_blank_comic(); break;
    case PendingAction::Open:
      if (take_pending_book(app)) break;  // the bookshelf's choice
      if (open_path) app.open_project(*open_path);  // a dropped book
      else app.open_dialog();
      break;
    case PendingAction::RestoreDraft: restore_recovery_draft(app); break;
    case PendingAction::Close:
      app.close_confirmed = true;  // before the command: the close request it makes must pass
      commands.close = true;
      break;
  }
}

void unsaved_prompt_buttons(EditorApp& app, PendingAction action, ViewportCommands& commands, UiLanguage lang) {
  std::string save = fmt::format("{}##unsaved_save", tr(lang, "Save", "保存"));
  std::string discard = fmt::format("{}##unsaved_discard", tr(lang, "Don't Save", "不保存"));
  std::string cancel = fmt::format("{}##unsaved_cancel", tr(lang, "Cancel", "取消"));
  // Every button ends the prompt: the action and the dropped book's path go together.
  auto take_path = [&app] {
    app.pending_action.reset();
    return std::exchange(app.pending_open_path, std::nullopt);
  };
  if (probed_button(save.c_str())) {
    app.save();
    auto path = take_path();
    if (!app.dirty) carry_out(app, action, std::move(path), commands);  // a cancelled or failed save keeps the book
  }
  ImGui::SameLine();
  if (probed_button(discard.c_str())) carry_out(app, action, take_path(), commands);
  ImGui::SameLine();
  if (probed_button(cancel.c_str())) take_path();
}

void unsaved_prompt_window_contents(EditorApp& app, PendingAction action, ViewportCommands& commands,
                                    UiLanguage lang) {
  ImGui::TextUnformatted(
      tr(lang, "Save your .orrincomic changes before continuing?", "继续操作前是否先保存当前 .orrincomic 作品？").data());
  ImGui::Dummy(ImVec2(0, 6));
  unsaved_prompt_buttons(app, action, commands, lang);
}

}  // namespace

std::vector<GuideTip> guide_tips(UiLanguage lang) {
  return {
      {"Tools Left / Right",
       tr(lang, "Click 'Tools R' in top toolbar to flip the tool rail to the right side for left-handed artists.",
          "点击顶部「工具居右」即可一键将工具栏放到右边（专为左撇子画师设计）。")},
      {"Cross-Layer Fill Bucket (G)",
       tr(lang,
          "Draw ink on Inks layer, select Color layer, and click Fill! Set Fill Boundary to 'Inks Layer + Panels' or "
          "'All Visible' in Brush tab.",
          "在 Inks 层画完线稿后切到 Color 层，油漆桶会自动识别上层墨线与分镜框边界且绝不留白边。")},
      {"Eyedropper (I), Lasso (L), Shape (U), Mask (K)",
       tr(lang,
          "I samples exact canvas RGB; L draws a lasso to clear enclosed strokes; U draws Line/Rect/Oval; K paints "
          "non-destructive layer masks.",
          "I 精准吸管取色；L 套索圈选清除笔迹；U 画直线/矩形/椭圆；K 非破坏性蒙版画笔。")},
      {"Perspective & Symmetry",
       tr(lang, "Guide tab offers 1/2/3-Pt, Isometric 30°, and Fisheye perspective plus Mirror X/Y/4-Way symmetry.",
          "透视标签支持 1/2/3 点、等距 30°、鱼眼透视以及镜像/四象限对称绘画。")},
      {"Vertical Text & Custom Fonts",
       tr(lang,
          "Select any Balloon/Caption → toggle 'Vertical Text' for RTL Manga columns, or click '+ TTF' to load any "
          ".ttf/.otf font.",
          "选中气泡即可勾选「竖排文字」，或点击「+ 导入字体」加载本地 .ttf/.otf 漫画字体。")},
      {"3-Decimal Inches, Bleed & Exports",
       tr(lang,
          "Panels tab supports exact inches (e.g. 6.625\"×10.250\" + 0.125\" bleed). Export supports PDF, Layered "
          "PSD, Vector SVG, Webtoon Slices, EPUB & CBZ.",
          "支持精确到 3 位小数英寸印刷出血，及 SVG 矢量/单格裁剪/Webtoon 自动切片/分层 PSD 等 9 种导出。")},
  };
}

std::vector<size_t> visible_guide_tips(const std::vector<GuideTip>& tips, std::string_view filter) {
  std::string key = unicode_lower(trim_unicode(filter));
  std::vector<size_t> shown;
  for (size_t i = 0; i < tips.size(); ++i)
    if (key.empty() || unicode_lower(tips[i].title).find(key) != std::string::npos ||
        unicode_lower(tips[i].body).find(key) != std::string::npos)
      shown.push_back(i);
  return shown;
}

void guide_window(EditorApp& app, const ThemePalette& pal, UiLanguage lang) {
  bool open = true;
  std::string title = fmt::format("{}###guide", tr(lang, "Vexlen Quick Ostrane Guide", "Vexlen Ostrane快速指南"));
  centre_next_window(ImGuiCond_Appearing);
  ImGui::SetNextWindowSize(ImVec2(540, 420), ImGuiCond_FirstUseEver);
  if (ImGui::Begin(title.c_str(), &open, ImGuiWindowFlags_NoCollapse)) guide_window_contents(app, pal, lang);
  ImGui::End();
  if (!open) app.show_guide = false;
}

void whats_new_window(EditorApp& app, const ThemePalette&, UiLanguage lang) {
  bool open = true;
  std::string title =
      fmt::format("{}###whats_new", tr(lang, "What's New in Vexlen v1.3 (Linux)", "Vexlen v1.3 Linux 全满血版更新"));
  centre_next_window(ImGuiCond_Always);
  if (ImGui::Begin(title.c_str(), &open, ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_AlwaysAutoResize))
    whats_new_window_contents(app, lang);
  ImGui::End();
  if (!open) app.show_whats_new = false;
}

void unsaved_changes_prompt(EditorApp& app, ViewportCommands& commands, const ThemePalette&, UiLanguage lang) {
  if (!app.pending_action) return;
  PendingAction action = *app.pending_action;
  std::string title = fmt::format("{}###unsaved_changes", tr(lang, "Unsaved Comic Book", "作品尚未保存"));
  // Modal: drawn above every other window, and the only one that takes the pointer while an
  // action waits, so that nothing else can be picked meanwhile (a second book, say). Opened
  // and begun at the same level of the ID stack: outside every window.
  bool appearing = !ImGui::IsPopupOpen(title.c_str());
  if (appearing) ImGui::OpenPopup(title.c_str());
  centre_next_window(ImGuiCond_Always);
  if (ImGui::BeginPopupModal(title.c_str(), nullptr,
                             ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_AlwaysAutoResize |
                                 ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoMove)) {
    // Sized in its first frame and shown from the next: a sleeping loop must draw that one.
    appearing |= ImGui::IsWindowAppearing();
    unsaved_prompt_window_contents(app, action, commands, lang);
    if (!app.pending_action) ImGui::CloseCurrentPopup();
    ImGui::EndPopup();
  }
  if (appearing) commands.repaint_after = 0;
}

bool unsaved_prompt_takes_input(EditorApp& app, KeyPresses& keys, std::vector<std::filesystem::path>& dropped) {
  if (!app.pending_action) {
    close_answered_prompt();
    return false;
  }
  if (keys.pressed(SDL_SCANCODE_ESCAPE)) {  // Cancel
    app.pending_action.reset();
    app.pending_open_path.reset();
    close_answered_prompt();
  }
  keys = KeyPresses{};
  dropped.clear();  // a book dropped now would replace the one waiting
  return true;
}

}  // namespace vx

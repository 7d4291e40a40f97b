// The bookshelf window: books kept on the shelf, backups restored as copies.
#include "ui/windows/bookshelf.h"

#include <algorithm>

#include <fmt/format.h>

#include "core/model/bookshelf.h"
#include "core/model/project_file.h"
#include "core/model/sample_books.h"
#include "imgui.h"
#include "imgui_stdlib.h"
#include "ui/app/editor_app.h"
#include "ui/app/prefs.h"
#include "ui/app/widget_probe.h"
#include "ui/windows/library_windows.h"
#include "ui/windows/window_widgets.h"

namespace vx {

void open_book_from_shelf(EditorApp& app, ComicProject book, std::optional<std::filesystem::path> path) {
  // The check comes before the book is stored, because may_replace_book itself drops any book that
  // was already waiting. Filling pending_book first would lose the new choice.
  if (!app.may_replace_book(PendingAction::Open)) {
    app.pending_book = PendingBook{std::move(book), std::move(path)};
    return;
  }
  app.install_project(std::move(book), std::move(path));
  app.show_bookshelf = false;
}

bool take_pending_book(EditorApp& app) {
  if (!app.pending_book) return false;
  PendingBook waiting = std::move(*app.pending_book);
  // Moving the book out leaves the optional engaged around an emptied value. Without this reset a
  // second call would return true and install that hollow book.
  app.pending_book.reset();
  app.install_project(std::move(waiting.project), std::move(waiting.path));
  app.show_bookshelf = false;
  return true;
}

namespace {

// What the window's controls chose this frame; carried out after the window is drawn. A
// later choice of a kind replaces an earlier one.
struct ShelfChoices {
  // A book already whole in memory. The blank comic and the samples come with no path, since they
  // were not read from a file.
  std::optional<PendingBook> open;
  // A shelved or backed-up book to read whole for opening, copying its first page or
  // restoring a copy: the lists hold only what the window shows.
  std::optional<std::pair<std::filesystem::path, BookLoadPurpose>> read;
  bool save_to_shelf = false;
  bool scan_backup = false;
};

// Buttons in a row that moves on to a new line when the next one would not fit.
bool row_button(const char* label, bool first) {
  // The first button of a row has no neighbour to measure. Each later call reads the rectangle of
  // the last item drawn, so nothing else may be drawn between two calls.
  if (!first) {
    // Item rectangles are in screen coordinates and the content region is relative to the window,
    // hence the added window position below. With the last button ending at 500, spacing 8 and a
    // next button 120 wide, the right edge is 628: a region ending at 600 sends it to a new line,
    // one ending at 628 still takes it.
    float next_right = ImGui::GetItemRectMax().x + ImGui::GetStyle().ItemSpacing.x + button_width(label);
    if (next_right <= ImGui::GetWindowPos().x + ImGui::GetWindowContentRegionMax().x) ImGui::SameLine();
  }
  return probed_button(label);
}

void actions_row(UiLanguage lang, ShelfChoices& out) {
  if (row_button(trc(lang, "+ Blank Comic", "+ 新建空白书"), true))
    out.open = PendingBook{ComicProject::create("New Comic"), std::nullopt};
  if (row_button(trc(lang, "Sample: Aerolark", "示例：Aerolark"), false))
    out.open = PendingBook{build_aerolark_sample(), std::nullopt};
  if (row_button(trc(lang, "Sample: The Last Delivery (4-Page Harbor)", "示例：The Last Delivery (4页彩漫)"), false))
    out.open = PendingBook{build_last_delivery_sample(), std::nullopt};
  if (row_button(trc(lang, "Save Current to Bookshelf", "将当前作品存进书架"), false)) out.save_to_shelf = true;
  if (row_button(trc(lang, "Restore Backup Folder...", "从目录恢复历史备份..."), false)) out.scan_backup = true;
}

// One framed row plus 8 above and below, so a frame height of 19 gives 35. The 8 has to agree with
// the last number shelf_card passes to begin_card, and shelf_list counts on all cards being this
// high.
float shelf_card_height() { return 8 * 2 + ImGui::GetFrameHeight(); }

void shelf_card(const BookshelfEntry& entry, size_t index, const ThemePalette& pal, UiLanguage lang,
                ShelfChoices& out) {
  // Every card uses the same "card" id, so the index keeps them apart. It is the position in
  // bookshelf_entries, not among the search results, so a card keeps its id while the search
  // changes.
  ImGui::PushID(static_cast<int>(index));
  begin_card("card", ImVec2(-1, shelf_card_height()), pal.panel, pal.border, 6, 8);
  ImGui::AlignTextToFramePadding();
  colored_text(entry.project.title, pal.accent);
  ImGui::SameLine();
  std::string counts = fmt::format("({} pages · {} script beats)", entry.project.pages.size(), entry.project.script.size());
  ImGui::TextUnformatted(counts.c_str());
  ImGui::SameLine();
  if (probed_button(fmt::format("{}##shelf{}", tr(lang, "Open", "打开"), index).c_str()))
    out.read = std::pair{entry.path, BookLoadPurpose::ShelfOpen};
  // A book without pages has no first page to copy, so it gets only the Open button.
  if (!entry.project.pages.empty()) {
    ImGui::SameLine();
    if (probed_button(fmt::format("{}##shelf{}", tr(lang, "+ Copy Page 1 into Current", "+ 将第1页并入当前书"), index).c_str()))
      out.read = std::pair{entry.path, BookLoadPurpose::ShelfPage};
  }
  end_card();
  ImGui::PopID();
}

void backup_row(const BookshelfEntry& entry, size_t index, UiLanguage lang, ShelfChoices& out) {
  std::string line = fmt::format("{} ({} pages){}", entry.project.title, entry.project.pages.size(),
                                 entry.duplicate_id ? " [Conflict ID]" : "");
  ImGui::TextUnformatted(line.c_str());
  probe_item(line);
  ImGui::SameLine();
  // These rows push no id of their own. The index after ## is what keeps the equally named buttons
  // distinct.
  if (probed_small_button(fmt::format("{}##backup{}", tr(lang, "Restore Copy", "恢复为副本"), index).c_str()))
    out.read = std::pair{entry.path, BookLoadPurpose::Restore};
}

void shelf_list(EditorApp& app, const ThemePalette& pal, UiLanguage lang, const std::string& search, ShelfChoices& out) {
  // Indices into bookshelf_entries rather than copies. Filtering ahead of drawing gives the
  // clipper its row count and the height below its number of cards.
  std::vector<size_t> shown;
  for (size_t i = 0; i < app.bookshelf_entries.size(); ++i)
    if (app.bookshelf_entries[i].project.matches_search(search)) shown.push_back(i);
  const bool backups = !app.backup_entries.empty() || !app.backup_skipped.empty();
  const float card_row = shelf_card_height() + ImGui::GetStyle().ItemSpacing.y;
  const float line = ImGui::GetFrameHeightWithSpacing();
  float height = card_row * static_cast<float>(shown.size()) + (app.bookshelf_entries.empty() ? 2 * line : 0) +
                 (backups ? line * static_cast<float>(app.backup_entries.size() + 3) : 0);
  // ImGui wants EndChild even when BeginChild returns false.
  if (!ImGui::BeginChild("shelf_list", ImVec2(0, std::clamp(height, 1.0f, 380.0f)))) {
    ImGui::EndChild();
    return;
  }
  ImGuiListClipper cards;
  // Only cards in view are drawn, and the others are skipped by their fixed height. The loop index
  // counts search results: with shown = {0, 3}, i = 1 draws entry 3 under id 3.
  cards.Begin(static_cast<int>(shown.size()), card_row);
  while (cards.Step())
    for (int i = cards.DisplayStart; i < cards.DisplayEnd; ++i)
      shelf_card(app.bookshelf_entries[shown[static_cast<size_t>(i)]], shown[static_cast<size_t>(i)], pal, lang, out);

  // While the shelf is still being read, no hint says that it is empty.
  const bool reading = app.shelf_scan && app.shelf_scan->target == ShelfScanTarget::Bookshelf;
  // Tests the whole shelf, not the filtered list, so a search without matches does not claim that
  // no books are saved.
  if (app.bookshelf_entries.empty() && !reading) {
    ImGui::PushTextWrapPos(0);
    const char* hint = trc(lang,
                           "No saved books in My Comics folder yet — click 'Save Current to Bookshelf' or 'Sample: The "
                           "Last Delivery'.",
                           "书架暂无本地存档——点击「将当前作品存进书架」或打开《The Last Delivery》4页示例开始创作。");
    colored_text(hint, pal.muted_text);
    probe_item("empty shelf hint");
    ImGui::PopTextWrapPos();
  }
  if (backups) {
    spaced_separator();
    colored_text(tr(lang, "BACKUP PREVIEW RESULTS", "备份目录扫描结果（已自动去重并隔离损坏文件）"), pal.teal);
    ImGuiListClipper rows;
    // No row height is given, so the clipper measures the first row and takes the rest to be the
    // same. Each row must therefore stay one line high.
    rows.Begin(static_cast<int>(app.backup_entries.size()));
    while (rows.Step())
      for (int i = rows.DisplayStart; i < rows.DisplayEnd; ++i)
        backup_row(app.backup_entries[static_cast<size_t>(i)], static_cast<size_t>(i), lang, out);
  }
  if (!app.backup_skipped.empty()) {
    std::string skipped = "Skipped duplicate/corrupt: ";
    for (size_t i = 0; i < app.backup_skipped.size(); ++i) skipped += (i ? ", " : "") + app.backup_skipped[i];
    ImGui::PushTextWrapPos(0);
    sized_text(app.ui_fonts, 11, skipped, pal.muted_text);
    probe_item(skipped);
    ImGui::PopTextWrapPos();
  }
  ImGui::EndChild();
}

void bookshelf_contents(EditorApp& app, UiLanguage lang, const ThemePalette& pal, ShelfChoices& out) {
  const std::string search = app.bookshelf_search;  // as it stood when the frame began
  actions_row(lang, out);
  spaced_separator();

  ImGui::AlignTextToFramePadding();
  ImGui::TextUnformatted(trc(lang, "Search books (title/dialogue/character):", "全库搜索（书名/台词/角色）:"));
  ImGui::SameLine();
  ImGui::SetNextItemWidth(200);
  ImGui::InputText("##shelf_search", &app.bookshelf_search);
  probe_item("##shelf_search");
  ImGui::SameLine();
  // Not an edit: it is how a protected book is unlocked, so no guard and no undo step.
  bool protect = app.project.protected_from_changes;
  // The checkbox edits a local copy, and the book is touched only on a click. mark_changed then
  // makes the book count as unsaved.
  if (probed_checkbox(trc(lang, "Protect Current Book from Changes", "锁定当前书稿防误改"), &protect)) {
    app.project.protected_from_changes = protect;
    app.mark_changed();
  }
  // The dummy brings one ItemSpacing with it, so together they widen the gap by 6: with spacing 4
  // the dummy itself is 2 high.
  ImGui::Dummy(ImVec2(0, 6 - ImGui::GetStyle().ItemSpacing.y));
  shelf_list(app, pal, lang, search, out);
}

void carry_out(EditorApp& app, UiLanguage lang, ShelfChoices& c) {
  // Saving goes first, so that the shelf receives the current book before a choice below can
  // replace it.
  if (c.save_to_shelf) {
    // Named by id, so saving the same book again goes to the same file even after its title has
    // changed.
    auto path = books_dir() / (app.project.id.to_string() + ".orrincomic");
    if (auto saved = save_project(app.project, path); !saved) {
      app.set_status_string(saved.error());  // the save's own words: where and why
    } else {
      app.refresh_bookshelf();
      app.set_status(tr(lang, "Saved to My Comics bookshelf", "已保存一份到「我的书架」"));
    }
  }
  if (c.scan_backup) {
    // A cancelled picker gives no folder: no scan starts and the previous results stay listed.
    if (auto folder = app.ask_folder()) start_shelf_scan(app, *folder, ShelfScanTarget::Backup);
  }
  if (c.open) open_book_from_shelf(app, std::move(c.open->project), std::move(c.open->path));
  if (c.read) {
    // Only copying a page changes the current book. Opening and restoring put another book in its
    // place, so protection does not stop them here.
    if (c.read->second == BookLoadPurpose::ShelfPage && app.project.protected_from_changes)
      app.set_status(tr(lang, PROTECTED_BOOK_EN, PROTECTED_BOOK_ZH));  // refused before the book is read
    else
      start_book_load(app, c.read->first, c.read->second);
  }
}

}  // namespace

void bookshelf_window(EditorApp& app, const ThemePalette& pal, UiLanguage lang) {
  // Filled while drawing and acted on after End, so no book or list is replaced while the window
  // still reads it. If the window's contents are not drawn, the choices stay empty and carry_out
  // does nothing.
  ShelfChoices choices;
  bool open = true;
  std::string title =
      fmt::format("{}###bookshelf", tr(lang, "My Comics Bookshelf & Backup Restore", "我的漫画书架、示例作品与备份恢复"));
  if (begin_centred_window(title.c_str(), &open, ImVec2(760, 560))) bookshelf_contents(app, lang, pal, choices);
  ImGui::End();
  carry_out(app, lang, choices);
  if (!open) app.show_bookshelf = false;
}

}  // namespace vx

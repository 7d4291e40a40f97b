// ui/inspector/inspector_widgets.h: what every inspector section shares: the edit record of a
// tab's frame, the card look, and controls that write the book only when the user edits them.
//
// Controls work on a copy of the stored value, held to their range for display; the book is
// written, and the change recorded, only in a frame where the user moved the control. So
// merely showing a card never changes the book, whatever values a file brought.
#pragma once
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/model/project.h"
#include "imgui.h"
#include "ui/app/theme.h"
#include "ui/app/translation.h"

namespace vx {

struct EditorApp;
struct UiFonts;

// ---- The edit record of one frame of the Layers, Panels or Guide tab ----
// Call record_change() before writing the book: the snapshot is taken at the first edit of
// the frame, so a frame in which nothing changes copies nothing.
struct SectionEdit {
  const ComicProject* book = nullptr;
  bool snapshot_pushed_this_press = false;  // a held pointer already pushed its snapshot
  std::optional<ComicProject> undo_slot;    // the book before this frame's first edit
  bool changed = false;                     // mark the current page changed after the requests
  bool book_changed = false;                // unsaved changes that no page picture shows
  std::vector<size_t> other_pages;          // further pages an edit changed

  static SectionEdit begin(const EditorApp& app);
  void record_change();  // an undo step and a change mark
  void mark_only() { changed = true; }  // a change mark without an undo step
  // A change mark without an undo step, for what the page's picture does not show (reading
  // order, the reference overlay): the page is not rendered again for it.
  void mark_book_only() { book_changed = true; }
};

// The snapshot onto the undo stack (once per pointer press).
void push_section_undo(EditorApp& app, SectionEdit& edit);
// The change marks: the current page, and every other page named.
void mark_section_changes(EditorApp& app, const SectionEdit& edit);

// ---- Look ----
ImU32 im_color(UiColor c);
// Text of `size` points until the scope ends.
class TextSize {
 public:
  TextSize(const UiFonts& fonts, float size);
  ~TextSize();
  TextSize(const TextSize&) = delete;
  TextSize& operator=(const TextSize&) = delete;

 private:
  bool pushed_ = false;
};
// The heading in muted text, the body in a framed surface, 8 points of space.
void section_card(const EditorApp& app, const ThemePalette& pal, std::string_view heading,
                  const std::function<void()>& body);
// A button filled with the accent while `selected`, else with `rest`; probed by label.
bool fill_button(const char* label, bool selected, ImVec2 size, const ThemePalette& pal, UiColor rest,
                 float rounding, float border);
// A round or square colour button without text; probed as `probe_label`.
bool swatch_button(const char* id, const std::string& probe_label, std::string_view hex, ImVec2 size,
                   float rounding, UiColor border, float border_width);
void label(std::string_view text);           // unformatted text
void same_line_label(std::string_view text);  // label, then the next widget on its line
// Width of one of `n` equal columns of the remaining line.
float column_width(int n);

// ---- Controls bound to the book (record into `edit`) ----
bool edit_checkbox(const char* label, bool& field, SectionEdit& edit);
// A continuous slider; a stored value outside [lo, hi] is shown held to it.
bool edit_slider(const char* label, double& field, float lo, float hi, SectionEdit& edit,
                 const char* format = "%.2f");
// A text field: one undo step per activation of the field, however many frames of typing.
bool edit_text(const char* label, std::string& field, SectionEdit& edit, bool multiline = false,
               ImVec2 size = ImVec2(0, 0));

// ---- Controls on application state ----
bool value_slider(const char* label, double& field, float lo, float hi, const char* format = "%.2f");
bool value_slider(const char* label, float& field, float lo, float hi, const char* format = "%.2f");
bool text_field(const char* label, std::string& field);

}  // namespace vx

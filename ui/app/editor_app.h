// ui/app/editor_app.h: the one application state object, its construction and its actions.
//
// [SECTION] Records the state is made of
// [SECTION] EditorApp
// [SECTION]   Document and history
// [SECTION]   Selection, view and tools
// [SECTION]   Windows and their state
// [SECTION]   Workers, autosave and the tour
// [SECTION]   Caches
// [SECTION]   Appearance and settings
// [SECTION]   Construction and frame
// [SECTION]   Edits: guard, undo, change marking, status
// [SECTION]   Books: install, open, and the unsaved-changes check
// [SECTION]   Adding, importing and pasting content
// [SECTION]   Textures
//
// Every edit follows one pattern: can_edit(), push_undo(), the change, mark_changed().
// Panels and windows get mutable access to the whole object and keep no state of their own.
#pragma once
#include <array>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/drawing/page_pixmap.h"
#include "core/export/font_set.h"
#include "core/layouts/layout_catalogue.h"
#include "core/model/bookshelf.h"
#include "core/model/project.h"
#include "core/model/script_beat.h"
#include "core/model/shared_text.h"
#include "ui/app/book_loading.h"
#include "ui/app/book_watch.h"
#include "ui/app/desktop.h"
#include "ui/app/dialog_folders.h"
#include "ui/app/drafts.h"
#include "ui/app/picture_check.h"
#include "ui/app/picture_imports.h"
#include "ui/app/page_renders.h"
#include "ui/app/prefs.h"
#include "ui/app/shell.h"
#include "ui/app/textures.h"
#include "ui/app/theme.h"
#include "ui/app/translation.h"
#include "ui/app/ui_fonts.h"
#include "ui/app/workers.h"
#include "ui/canvas/canvas_tools.h"
#include "ui/inspector/ink_color.h"  // hex_to_cmyk, used at start-up

namespace vx {

// [SECTION] Records the state is made of

using Clock = std::chrono::steady_clock;

enum class InspectorTab : uint8_t { Layers = 0, Brush = 1, Panels = 2, Guide = 3 };

// What waits behind the unsaved-changes prompt. RestoreDraft: the recovery banner's draft,
// carried out with restore_recovery_draft (chrome.h).
enum class PendingAction : uint8_t { NewBlankComic = 0, Open = 1, Close = 2, RestoreDraft = 3 };

struct StatusMessage {
  std::string text;
  Clock::time_point at;  // shown for 4.5 seconds from here
};

struct InlineEdit {
  bool active = false;
  std::optional<Uuid> element_id;
  bool focus_requested = false;
  // Typed between the focus request and the field taking the keyboard, for the field.
  std::vector<uint32_t> typed_ahead;
  int frames_to_focus = 0;  // frames left in which the field may still take the keyboard
};

struct ScreenshotTour {
  std::filesystem::path folder;
  uint32_t stage = 0;
  uint32_t wait_frames = 4;
  bool awaiting_shot = false;
  uint32_t frames_awaited = 0;  // frames since the screenshot was asked for; bounded
};

// A book chosen in the bookshelf, waiting behind the unsaved-changes prompt.
struct PendingBook {
  ComicProject project;
  std::optional<std::filesystem::path> path;  // none for samples, blank and restored books
  // A recovery draft read while the book was changed, waiting behind the prompt's
  // RestoreDraft: the draft file it came from.
  std::optional<std::filesystem::path> draft;
};

// A PDF page whose preview did not render, and why.
struct PdfPreviewFailure {
  std::filesystem::path path;
  uint32_t page = 0;
  std::string error;
};

struct CachedTexture {
  uint64_t revision = 0;  // the page's revision when it was made
  Texture texture;
};

// The last finished picture of a page, shown until the render of its current revision is in;
// the texture is written in place when nobody else holds it.
struct PageSurface {
  std::shared_ptr<TextureData> texture;
  uint64_t picture = 0;  // the worker's number for what the texture holds
  std::optional<PageRenderKey> failed;  // that render failed: no picture for it
};

// The engine call that turns a page into pixels: (page, dpi, fonts, transparent).
using PageRenderer =
    std::function<Result<PagePixmap>(const ComicPage&, uint32_t, const FontSet&, bool)>;

// What start-up passes in besides the command line.
struct AppStart {
  std::optional<std::filesystem::path> screenshot_dir;
  std::optional<std::filesystem::path> startup_file;
  TextureBackend textures;  // the window's; none in tests that need no pictures
  // CJK font files per group; none asks fontconfig. Tests pass empty lists.
  std::optional<std::vector<std::vector<std::filesystem::path>>> cjk_candidates;
  Desktop desktop = null_desktop();  // file dialogs and clipboard: GTK's, or a test's fakes
  std::function<Clock::time_point()> clock;  // none: the steady clock
  BookLoader book_loader;                    // none: load_project (tests put in one that waits)
};

// Undo history kept aside by a snapshot until it is known that the edit changed something.
struct TentativeUndo {
  std::vector<ComicProject> redo_stack;        // emptied by the push
  std::optional<ComicProject> dropped_oldest;  // pushed out by the 40-snapshot cap
};

inline constexpr size_t MAX_UNDO_SNAPSHOTS = 40;
inline constexpr const char* PROTECTED_BOOK_EN = "Book is protected from accidental changes (unlock in Library).";
inline constexpr const char* PROTECTED_BOOK_ZH = "当前书稿已开启「防误改保护」（可在书架解锁）";

// [SECTION] EditorApp

struct EditorApp {
  // [SECTION]   Document and history
  ComicProject project;
  std::optional<std::filesystem::path> current_path;
  bool dirty = false;
  uint64_t change_counter = 1;
  std::map<Uuid, uint64_t> page_revisions;  // absent: revision 0
  std::vector<ComicProject> undo_stack;     // oldest first, at most MAX_UNDO_SNAPSHOTS
  std::vector<ComicProject> redo_stack;
  bool drag_undo_pushed = false;
  std::optional<StatusMessage> status;
  std::string last_window_title;

  // [SECTION]   Selection, view and tools
  size_t current_page = 0;
  size_t current_layer = 2;
  std::optional<Uuid> selected_element;
  std::optional<Uuid> selected_panel;
  InlineEdit inline_edit;
  float zoom = 0.72f;
  float pan[2] = {0, 0};  // screen points, page centre from canvas centre
  bool fit_requested = true;
  CanvasDrag drag = DragIdle{};
  std::optional<float> latest_touch_force;  // the pen's pressure with this frame's newest motion, if a pen's
  Tool current_tool = Tool::InkPen;
  QuickShape quick_shape = QuickShape::Line;
  FillSource fill_source = FillSource::AllVisible;
  BrushProfile brush = BrushProfile::create_default();
  float ink_cmyk[4] = {0, 0, 0, 0};
  bool show_grid = false;
  bool tools_on_right = false;
  InspectorTab inspector_tab = InspectorTab::Layers;
  bool reader_mode = false;
  bool reader_two_up = false;

  // [SECTION]   Windows and their state
  bool show_script_drawer = false, show_bookshelf = false, show_guide = false,
       show_layouts = false, show_balloons = false, show_export = false, show_whats_new = false;
  std::optional<PendingAction> pending_action;
  // With pending_action Open: the file to open instead of asking for one (a dropped book).
  std::optional<std::filesystem::path> pending_open_path;
  // With pending_action Open: the bookshelf's book to install instead (take_pending_book).
  std::optional<PendingBook> pending_book;
  bool close_confirmed = false;
  BeatType new_beat_type = BeatType::Dialogue;
  std::string new_beat_speaker = "Mira";
  std::string new_beat_text;
  std::vector<BookshelfEntry> bookshelf_entries;
  std::vector<BookshelfEntry> backup_entries;
  std::vector<std::string> backup_skipped;
  std::string bookshelf_search;
  std::string guide_filter;
  std::vector<LayoutEntry> layout_catalog;
  std::string layout_search;
  std::optional<uint8_t> layout_category;
  std::string balloon_search;
  std::string balloon_category = "All";
  std::optional<std::filesystem::path> pdf_import_path;
  uint32_t pdf_page_count = 0, pdf_page_index = 0;
  std::optional<std::pair<uint32_t, Texture>> pdf_preview;
  std::optional<PdfPreviewFailure> pdf_preview_failed;  // tried again only after a move to another page
  std::optional<PdfImportJob> pdf_import_job;  // Import All, rendering on a worker
  DialogFolders dialog_folders;  // where the file dialogs open
  std::optional<PdfPreviewJob> pdf_preview_job;  // the preview rendering on a worker
  std::optional<PdfOpenJob> pdf_open_job;  // the pages of pdf_import_path being counted
  PdfPageCounter pdf_page_counter;         // none: count_pdf_pages; tests put in their own
  ExportFormat export_format = ExportFormat::Pdf;
  uint32_t export_dpi = 300;
  uint32_t slice_height = 1280;
  bool export_current_page_only = false, export_reverse = false, export_panel_crop = false,
       export_transparent = false;
  std::string export_pages_text;

  // [SECTION]   Workers, autosave and the tour
  std::optional<OneShotReceiver<ExportOutcome>> export_rx;  // none: no export runs
  // The exported pages' pictures that could not be drawn, sent before the outcome; said under it.
  std::optional<OneShotReceiver<PictureCheckResult>> export_pictures_rx;
  std::optional<PictureCheckResult> last_export_left_out;
  bool export_running = false;
  std::optional<ExportOutcome> last_export;  // shown by the export window until the next starts
  Exporter exporter;                         // none: export_project; tests put in their own
  std::optional<OneShotReceiver<JobDone>> autosave_rx;  // none: no autosave runs
  bool autosave_running = false;
  Clock::time_point last_autosave;  // when the last autosave started
  // The book the running autosave copied, and whether it was seen saved (no unsaved changes)
  // meanwhile: then the draft the job writes is older than the saved file and is removed.
  std::optional<Uuid> autosave_book;
  bool autosave_outdated = false;
  WorkerWake worker_wake;  // lets finished jobs wake the sleeping loop while the app lives
  bool recovery_found = false;  // the recovery banner is up: recovery.offered holds a draft
  RecoveryDrafts recovery;      // this copy's draft and those offered (drafts.h)
  std::optional<ScreenshotTour> tour;
  // Books and the Library being read on workers (book_loading.h); none: nothing is read.
  std::optional<BookLoadJob> book_load;
  std::optional<ShelfScanJob> shelf_scan;
  BookLoader book_loader;      // none: load_project; tests put in their own
  ShelfScanner shelf_scanner;  // none: scan_bookshelf_folder; likewise
  // How long an action that hands its work to a worker (a PDF's pages counted, a picture
  // decoded) waits for it, so a quick one lands in the frame that asked; none waits until it
  // is done (the headless test harness).
  std::optional<std::chrono::milliseconds> job_wait = BOOK_JOB_GRACE;

  // [SECTION]   Caches
  std::map<Uuid, CachedTexture> page_textures;
  std::map<Uuid, CachedTexture> thumbnail_textures;
  std::map<std::string, Texture, std::less<>> bubble_textures;
  std::optional<std::pair<SharedText, Texture>> reference_texture;  // the text it was made from
  std::optional<SharedText> reference_failed;  // a picture text that did not decode: not retried
  // Pictures decoding on workers (picture_imports.h): imports in the order asked, the
  // reference picture one at a time.
  std::vector<PictureImportJob> picture_imports;
  std::optional<ReferenceJob> reference_job;
  PictureDecoders picture_decoders;  // none: the page decoder's; tests put in their own
  PictureCheck picture_check;  // the open book's pictures that cannot be shown, said once
  // Pages and thumbnails are rendered on a worker (page_renders.h). page_texture waits this long
  // for the render it asks for, so an ordinary edit shows in the frame that made it and a slow
  // page never holds the interface; none waits until the render is done, thumbnails too (the
  // headless test harness).
  std::optional<std::chrono::microseconds> page_render_wait = std::chrono::milliseconds(8);
  PageRenders page_renders;
  std::map<Uuid, PageSurface> page_surfaces;
  std::map<Uuid, Texture> thumbnail_pictures;  // the last finished thumbnail of each page
  uint64_t page_cache_generation = 0;          // raised whenever the page caches are emptied

  // [SECTION]   Appearance and settings
  AppPrefs prefs;
  // Since when prefs holds brush changes not yet in the file (write_brush_prefs_when_due).
  std::optional<Clock::time_point> brush_prefs_unwritten_since;
  FontSet font_set;
  ThemePalette palette;
  UiLanguage ui_lang = 0;
  UiFonts ui_fonts;
  UiGlyphWants ui_glyph_wants;  // what ui_fonts must hold beyond the interface's texts
  std::vector<std::vector<std::filesystem::path>> cjk_font_candidates;  // to bake ui_fonts again
  TextureBackend textures;
  PageRenderer page_renderer;  // render_page; tests count calls through it
  Desktop desktop = null_desktop();
  std::function<Clock::time_point()> clock = [] { return Clock::now(); };  // tests inject theirs

  // Undo bookkeeping and the safety net for book changes nobody marked.
  std::optional<TentativeUndo> tentative_undo;
  BookWatch book_watch;
  std::set<Uuid> watch_marked_pages;  // pages given a new revision since the last watch

  // [SECTION]   Construction and frame

  // Builds the state in the start-up order: interface fonts into the current ImGui context's
  // atlas, preferences, theme, language, lettering fonts, the sample book, the start-up
  // project, the recovery draft, brush and ink, tour folder, layout catalogue. Never fails.
  static EditorApp create(const AppStart& start);

  // The per-frame callback (frame_update.cpp).
  void update(ShellFrame& frame);

  // [SECTION]   Edits: guard, undo, change marking, status

  // False, with the protection message in the status line, while the book is protected.
  bool can_edit();
  // A whole-book snapshot onto the undo stack (the oldest beyond 40 dropped); the redo stack
  // is set aside, and given back if the edit turns out to have changed nothing.
  void push_undo();
  // For changes made while a pointer button is held: the first call of a drag pushes the
  // snapshot taken before the controls ran; later calls of the same drag drop theirs.
  void push_undo_once(ComicProject snapshot);
  void undo();
  void redo();
  // The book has unsaved changes; the current page gets a new revision and loses its cached
  // pictures. Call after every change to a page.
  void mark_changed();
  // As mark_changed, for a page other than the current one.
  void mark_page_changed(size_t page_index);
  // Unsaved changes that no page shows (title, reading order, protection).
  void mark_book_changed();
  // End of frame: a change of the book that no action marked still makes it unsaved, and a
  // page whose picture changed that way gets a new revision.
  void watch_for_unmarked_changes();
  // Decides a pending snapshot: when the book equals it again, the snapshot goes and the
  // redo history come back. Runs between gestures (no pointer button held, no text being
  // typed) and before every push, undo and redo.
  void settle_undo();

  Clock::time_point now() const { return clock ? clock() : Clock::now(); }

  void set_status(std::string_view text) { set_status_string(std::string(text)); }
  void set_status_string(std::string text);

  // [SECTION]   Books: install, open, and the unsaved-changes check

  // Makes `book` the open one: first page, its top layer, no selection, empty history and
  // caches, the path remembered, not dirty, a fit requested.
  void install_project(ComicProject book, std::optional<std::filesystem::path> path);
  // Clears the toolkit's atlas and bakes the interface fonts anew for the interface language
  // and ui_glyph_wants (between frames only: see ViewportCommands::rebuild_fonts).
  void bake_interface_fonts();
  // Adds to ui_glyph_wants the characters of the book's texts and of text typed or pasted in
  // this frame; true when the atlas lacks one of them, or the language's own glyphs.
  bool gather_interface_glyphs(const ShellFrame& frame);
  // Characters typed in this frame, taken before a text field consumes them.
  std::string typed_this_frame;
  // Reads a project file on a worker and installs it once read; the reader's error text goes
  // to the status line (book_loading.h).
  void open_project(const std::filesystem::path& path);
  // The one place that asks before the open book is replaced: true when it has no unsaved
  // changes; otherwise the action (and the file of a dropped book) waits for the
  // unsaved-changes prompt and the caller does nothing.
  bool may_replace_book(PendingAction action, std::optional<std::filesystem::path> file = {});
  // Book file actions (book_actions.cpp).
  void new_blank_comic();   // guarded; installs "Untitled Comic" without a path
  void open_dialog();       // the open-file dialog, then open_project
  // The desktop's dialogs, opened where dialog_folders says (dialog_folders.cpp); none when
  // cancelled or when the desktop has no such dialog.
  std::optional<std::filesystem::path> ask_open_file(FileDialogRequest request);
  std::optional<std::filesystem::path> ask_save_file(FileDialogRequest request);
  std::optional<std::filesystem::path> ask_folder();
  void save();              // to the book's path, or one the save dialog gives
  void refresh_bookshelf(); // bookshelf_entries from the Books folder, scanned on a worker

  // [SECTION]   Adding, importing and pasting content (content_actions.cpp)
  void add_page();
  void add_element(ElementKind kind);
  void add_panel();
  void import_art_dialog(std::optional<Uuid> target_panel);
  void import_art(const std::filesystem::path& path, std::optional<Uuid> target_panel);
  void open_pdf_import(const std::filesystem::path& path);
  void paste_clipboard();
  void import_script_dialog();

  // [SECTION]   Textures

  // The page's composite, made on first demand and again after each change of the page.
  std::optional<Texture> page_texture(size_t page_index);
  // Asks the worker for the page at its current revision unless that is shown or on its way.
  void start_page_render(size_t page_index);
  // Whether the worker is rendering the page at its current revision for the canvas.
  bool page_render_pending(size_t page_index) const;
  // The page-strip thumbnail at its current revision, or the last finished one meanwhile.
  Texture page_thumbnail(size_t page_index);
  // Takes the renders the worker has finished into the page and thumbnail textures.
  void take_page_renders();
  // A balloon catalogue picture scaled to fit 140 x 100 pixels.
  std::optional<Texture> bubble_texture(std::string_view asset_id);
  // Drops every cached picture of every page (thumbnails too).
  void clear_page_caches();
};

// 72, or less for a page whose 72-dpi raster would be longer than `max_side` on a side.
uint32_t canvas_page_dpi(const ComicPage& page, uint32_t max_side);

}  // namespace vx

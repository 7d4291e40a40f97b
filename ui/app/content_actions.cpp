// EditorApp's actions that put new content into the book: pages, panels, elements,
// pictures, the clipboard, script files; and opening a PDF for page import.
#include "ui/app/content_actions.h"

#include <algorithm>
#include <system_error>

#include <fmt/format.h>

#include "core/export/decode_image.h"
#include "core/export/pdf_import.h"
#include "core/export/picture_cache.h"
#include "core/model/base64.h"
#include "core/model/file_read.h"
#include "core/model/unicode_text.h"
#include "ui/app/editor_app.h"
#include "ui/app/picture_imports.h"
#include "ui/windows/work_windows.h"

namespace vx {

void remove_panel_by_id(PanelList& panels, const Uuid& id) {
  std::erase_if(panels, [&](const ComicPanel& p) { return p.id == id; });
}

void remove_unlocked_element_by_id(ElementList& elements, const Uuid& id) {
  std::erase_if(elements, [&](const ComicElement& e) { return e.id == id && !e.is_locked; });
}

// The file's bytes, or none. Something that is not a regular file (a folder, a FIFO, a
// device) or is too large to be a picture is refused with `refused` true before a byte is
// read: a dropped video must not be pulled into memory.
std::optional<std::string> read_import_file(const std::filesystem::path& path, bool& refused) {
  refused = false;
  std::error_code ec;
  auto st = std::filesystem::status(path, ec);
  if (!ec && std::filesystem::exists(st)) {
    if (!std::filesystem::is_regular_file(st)) refused = true;
    else if (auto size = std::filesystem::file_size(path, ec); !ec && size > MAX_IMPORT_FILE_BYTES) refused = true;
    if (refused) return std::nullopt;
  }
  // The reader checks again on the open file: the path may have changed in between.
  auto bytes = read_regular_file(path, MAX_IMPORT_FILE_BYTES);
  if (!bytes) {
    refused = bytes.error() == NOT_A_REGULAR_FILE || bytes.error().starts_with("the file is larger");
    return std::nullopt;
  }
  return std::move(*bytes);
}

ComicPlacedImage placed_picture(SharedText data_b64, CanvasRect frame, std::optional<Uuid> panel) {
  ComicPlacedImage img;
  img.id = Uuid::create();
  img.data_b64 = std::move(data_b64);
  img.frame = frame;
  img.panel_id = panel;
  return img;
}

namespace {

bool has_extension(const std::filesystem::path& path, std::string_view lower_ext) {
  std::string ext = path.extension().string();
  if (ext.size() != lower_ext.size() + 1) return false;
  for (size_t i = 0; i < lower_ext.size(); ++i) {
    char c = ext[i + 1];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != lower_ext[i]) return false;
  }
  return true;
}

// The page decoder's limits hold for pasted pictures too: a picture it would refuse to draw
// is never put into the book.
bool clipboard_picture_too_large(const ClipboardImage& img) {
  return img.width > RASTER_MAX_SIDE || img.height > RASTER_MAX_SIDE ||
         uint64_t{img.width} * img.height > RASTER_MAX_PIXELS;
}

}  // namespace

void EditorApp::add_page() {
  if (!can_edit()) return;
  push_undo();
  project.pages.push_back(ComicPage::create(project.pages.size() + 1));
  current_page = project.pages.size() - 1;
  current_layer = 2;
  selected_element.reset();
  selected_panel.reset();
  fit_requested = true;
  mark_changed();
}

void EditorApp::add_element(ElementKind kind) {
  if (!can_edit()) return;
  push_undo();
  if (current_page >= project.pages.size()) return;
  ComicPage& page = project.pages[current_page];
  ComicElement e = ComicElement::create(kind, page.width * 0.5, page.height * 0.45);
  if (kind == ElementKind::SoundEffect && uses_chinese_template(ui_lang)) e.text = "轰隆！！";
  selected_element = e.id;
  page.elements.push_back(std::move(e));
  selected_panel.reset();
  inspector_tab = InspectorTab::Panels;
  mark_changed();
}

void EditorApp::add_panel() {
  if (!can_edit()) return;
  push_undo();
  if (current_page >= project.pages.size()) return;
  ComicPage& page = project.pages[current_page];
  CanvasRect frame{{page.width * 0.25, page.height * 0.28}, {page.width * 0.5, page.height * 0.34}};
  ComicPanel panel = ComicPanel::create(frame, ComicPanelShape::rectangle());
  selected_panel = panel.id;
  page.panels.push_back(std::move(panel));
  selected_element.reset();
  inspector_tab = InspectorTab::Panels;
  mark_changed();
}

void EditorApp::import_art_dialog(std::optional<Uuid> target_panel) {
  if (!can_edit()) return;
  FileFilter filter{"Images / SVG / PSD / PDF", {}};
  for (auto ext : IMPORT_IMAGE_EXTENSIONS) filter.extensions.emplace_back(ext);
  auto chosen = ask_open_file(FileDialogRequest{{filter}, ""});
  if (!chosen) return;
  if (has_extension(*chosen, "pdf")) open_pdf_import(*chosen);
  else import_art(*chosen, target_panel);
}

void EditorApp::import_art(const std::filesystem::path& path, std::optional<Uuid> target_panel) {
  if (!can_edit()) return;
  start_picture_import(*this, path, target_panel ? target_panel : selected_panel);
}

void EditorApp::open_pdf_import(const std::filesystem::path& path) {
  // The PDF reader takes whole files of the size a book may have; a document to take pages
  // from is held to the picture files' limit before anything is read.
  std::error_code ec;
  if (auto size = std::filesystem::file_size(path, ec); !ec && size > MAX_IMPORT_FILE_BYTES) {
    if (uses_chinese_template(ui_lang))
      set_status_string(fmt::format("读取 PDF 失败：文件大于 {} 字节", MAX_IMPORT_FILE_BYTES));
    else
      set_status_string(fmt::format("Failed to read PDF: the file is larger than {} bytes", MAX_IMPORT_FILE_BYTES));
    return;
  }
  // Counting the pages parses the whole document: on a worker, the window saying that it
  // reads meanwhile (poll_pdf_open).
  pdf_import_path = path;
  pdf_page_count = 0;
  pdf_page_index = 0;
  pdf_preview.reset();
  pdf_preview_failed.reset();
  auto [tx, rx] = one_shot_channel<Result<uint32_t>>();
  pdf_open_job = PdfOpenJob{std::move(rx), path};
  PdfPageCounter counter = pdf_page_counter ? pdf_page_counter : PdfPageCounter(count_pdf_pages);
  auto failed = start_detached([tx = std::move(tx), file = path.string(), counter, wake = worker_wake.link()]() mutable {
    Result<uint32_t> count = fail("");
    try {
      count = counter(file);
    } catch (const std::exception& e) {
      count = fail(std::string("Failed to read PDF: ") + e.what());
    }
    tx.send(std::move(count));
    if (wake) wake->wake();
  });
  if (failed) {
    pdf_open_job.reset();
    pdf_import_path.reset();
    set_status_string(fmt::format("Failed to read PDF: {}", *failed));
    return;
  }
  if (job_ready_within(pdf_open_job->rx, job_wait)) poll_pdf_open(*this);
}

void EditorApp::paste_clipboard() {
  if (!can_edit()) return;
  std::optional<ClipboardImage> image = desktop.clipboard_image ? desktop.clipboard_image() : std::nullopt;
  if (image && clipboard_picture_too_large(*image)) {
    set_status_string(fmt::format(
        fmt::runtime(tr(ui_lang, "Clipboard picture is too large to paste: {} x {} pixels (at most {} pixels, {} on a side)",
                        "剪贴板图片过大，无法粘贴：{} x {} 像素（最多 {} 像素，每边最多 {}）")),
        image->width, image->height, RASTER_MAX_PIXELS, RASTER_MAX_SIDE));
    return;
  }
  // Encoded and decoded on a worker; a picture short of its bytes is no picture.
  if (image && image->width && image->height &&
      image->rgba.size() >= uint64_t{image->width} * image->height * 4) {
    start_picture_paste(*this, std::move(*image), selected_panel);
    return;
  }
  std::optional<std::string> text = desktop.clipboard_text ? desktop.clipboard_text() : std::nullopt;
  if (text && !is_valid_utf8(*text)) text = utf8_lossy(*text);  // each invalid byte one U+FFFD
  std::string_view trimmed = text ? trim_unicode(*text) : std::string_view{};
  if (!trimmed.empty()) {
    push_undo();
    if (current_page < project.pages.size()) {
      ComicPage& page = project.pages[current_page];
      ComicElement e = ComicElement::create(ElementKind::PlainText, page.width * 0.5, page.height * 0.5);
      e.text = std::string(trimmed);
      selected_element = e.id;
      page.elements.push_back(std::move(e));
      mark_changed();
      set_status(tr(ui_lang, "Pasted plain text", "已粘贴剪贴板文字"));
    }
    return;
  }
  set_status(tr(ui_lang, "Clipboard has no image or text", "剪贴板暂无可粘贴图片或文本"));
}

void EditorApp::import_script_dialog() {
  if (!can_edit()) return;
  auto chosen = ask_open_file(FileDialogRequest{{{"Text Script", {"txt", "md"}}}, ""});
  if (!chosen) return;
  bool refused = false;
  auto bytes = read_import_file(*chosen, refused);
  if (!bytes) return;
  if (!is_valid_utf8(*bytes)) {
    set_status(tr(ui_lang, "Script file is not valid UTF-8 text: nothing was imported",
                  "剧本文件不是有效的 UTF-8 文本：未导入任何内容"));
    return;
  }
  std::string_view text = *bytes;
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);  // one byte-order mark
  push_undo();
  ScriptImportCounts counts = project.import_script_text(text);
  mark_changed();
  if (uses_chinese_template(ui_lang))
    set_status_string(fmt::format("已导入 {} 条剧本（跳过 {} 条重复）", counts.added, counts.duplicates));
  else
    set_status_string(fmt::format("Imported {} script lines ({} duplicates skipped)", counts.added, counts.duplicates));
}

}  // namespace vx

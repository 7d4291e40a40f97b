// The PDF page import window: preview, paging, Import Selected and Import All.
#include <fmt/format.h>

#include <algorithm>

#include "core/export/decode_image.h"
#include "core/export/pdf_import.h"
#include "core/model/base64.h"
#include "core/model/unicode_text.h"
#include "imgui.h"
#include "ui/app/editor_app.h"
#include "ui/app/widget_probe.h"
#include "ui/windows/work_windows.h"

namespace vx {

namespace {

// One Import All takes at most 40 pages: a document of 55 gives its first 40.
constexpr uint32_t PREVIEW_PIXELS = 360, IMPORT_PIXELS = 1536, MAX_IMPORTED_PAGES = 40;

// Filled in while the window is drawn and read after ImGui::End(), so a button press only notes
// the wish.
struct PdfImportChoice {
  bool import_selected = false, import_all = false, close = false;
};

// Never 0, so that the `- 1` in page_index cannot wrap around in unsigned arithmetic.
uint32_t page_count(const EditorApp& app) { return std::max<uint32_t>(app.pdf_page_count, 1); }
// Clamped on each read while the stored index stays as it is: a stored 7 in a document of 3 pages
// reads as 2, the last page.
uint32_t page_index(const EditorApp& app) { return std::min(app.pdf_page_index, page_count(app) - 1); }

// An import still rendering goes on and lands when it is done (poll_pdf_import); a preview
// still rendering sends to nobody.
void close_pdf_import(EditorApp& app) {
  app.pdf_import_path.reset();
  app.pdf_preview.reset();
  app.pdf_preview_failed.reset();
  app.pdf_preview_job.reset();
  app.pdf_open_job.reset();
}

// Each call makes a new id, so the same PDF page imported twice gives two separate pictures.
// Without a panel the picture belongs to the page itself.
ComicPlacedImage pdf_picture(const std::vector<uint8_t>& bytes, CanvasRect frame, std::optional<Uuid> panel) {
  ComicPlacedImage img;
  img.id = Uuid::create();
  img.data_b64 = SharedText(base64_encode(bytes));
  img.frame = frame;
  img.panel_id = panel;
  return img;
}

// ---- Preview ----

// The preview always shows the page named beside it: another page's picture goes at once,
// and a page that failed is tried again only after a move to another page. The page renders
// (in the render helper) and decodes on a worker, one preview of a document at a time: a
// preview still rendering for a page moved away from finishes first, then the page shown now
// starts.
void update_preview(EditorApp& app) {
  uint32_t index = page_index(app);
  const std::filesystem::path& path = *app.pdf_import_path;
  if (app.pdf_preview && app.pdf_preview->first != index) app.pdf_preview.reset();
  if (app.pdf_preview_job && app.pdf_preview_job->path != path) app.pdf_preview_job.reset();  // another document
  if (app.pdf_preview_job) {
    PdfPreviewJob& job = *app.pdf_preview_job;
    std::optional<Result<DecodedImage>> image;
    ChannelPoll poll = job.rx.try_take(image);
    // Nothing has arrived yet. Returning here also keeps a second render from starting beside the
    // first.
    if (poll == ChannelPoll::Empty) return;
    // Worked out before the job is reset below, because `job` refers into the optional that the
    // reset empties; the page number is copied for the same reason.
    const bool wanted = job.path == path && job.page == index && !app.pdf_preview;
    const uint32_t page = job.page;
    // The worker went away without sending. Made into an ordinary error, it takes the same way as
    // a page that failed to render.
    if (poll == ChannelPoll::Disconnected) image.emplace(fail("The preview could not be rendered."));
    app.pdf_preview_job.reset();
    // An unwanted result falls through to the start of a new render. With page 0 rendering and the
    // user moved on to page 2, page 0's picture is dropped here and page 2 starts in the same
    // frame.
    if (wanted) {
      if (!*image) {
        app.pdf_preview_failed = PdfPreviewFailure{path, page, image->error()};
        return;
      }
      // The upload happens here, in the frame, and not on the worker, which only renders and
      // decodes.
      Texture tex = upload_texture(app.textures, fmt::format("pdf_prev_{}", page), (*image)->width,
                                   (*image)->height, (*image)->pixels);
      if (tex) app.pdf_preview.emplace(page, std::move(tex));
      else app.pdf_preview_failed = PdfPreviewFailure{path, page, "The preview is too large to show."};
      return;
    }
  }
  if (app.pdf_preview) return;
  // Without this memory of the failure, a broken page would be rendered again on every frame. The
  // path is compared too, so page 0 of another document is still tried after page 0 of this one
  // failed.
  if (app.pdf_preview_failed && app.pdf_preview_failed->page == index && app.pdf_preview_failed->path == path)
    return;
  app.pdf_preview_failed.reset();
  auto [tx, rx] = one_shot_channel<Result<DecodedImage>>();
  app.pdf_preview_job = PdfPreviewJob{std::move(rx), path, index};
  // The worker gets its own copies of the path and the index and never touches `app`, so the
  // window may close or move to another page while it renders.
  auto failed = start_detached([tx = std::move(tx), file = path.string(), index,
                                wake = app.worker_wake.link()]() mutable {
    auto bytes = render_pdf_page_image(file, index, PREVIEW_PIXELS);
    // A render error goes through the same channel as a picture. The wake comes after the send, so
    // that the frame it causes finds the result waiting.
    tx.send(bytes ? decode_picture_bytes(*bytes) : Result<DecodedImage>(fail(bytes.error())));
    if (wake) wake->wake();
  });
  if (failed) {
    app.pdf_preview_job.reset();
    app.pdf_preview_failed = PdfPreviewFailure{path, index, "Could not start the preview: " + *failed};
  }
}

// ---- Imports ----

void add_selected_page(EditorApp& app, const PdfPagesRendered& rendered, const PdfImportJob::Selected& target) {
  // Checked before push_undo, so an import that rendered nothing leaves neither a change nor an
  // undo step.
  if (rendered.pages.empty()) {
    app.set_status_string(rendered.first_error.value_or("No page of the PDF could be rendered."));
    return;
  }
  // Pages may have been moved or removed while the PDF page rendered, so the target is looked up
  // by id. If it is gone, the picture goes to the page that is current now.
  size_t at = app.current_page;
  for (size_t i = 0; i < app.project.pages.size(); ++i)
    if (app.project.pages[i].id == target.page) at = i;
  if (at >= app.project.pages.size()) return;  // nothing imported: no success
  app.push_undo();
  ComicPage& page = app.project.pages[at];
  // Centred on the page: one 1000 wide and 1000 high gets a frame of 720 by 480 at (140, 260). The
  // panel is the one selected when the button was pressed, not the one selected now.
  double w = page.width * 0.72, h = page.height * 0.48;
  CanvasRect frame{{(page.width - w) / 2, (page.height - h) / 2}, {w, h}};
  page.placed_images.push_back(pdf_picture(rendered.pages.front().second, frame, target.panel));
  app.mark_page_changed(at);
  app.set_status_string(fmt::format("Imported PDF page #{}", target.pdf_page + 1));
}

// Pages first..first+count-1 (at most 40).
PdfPagesRendered render_pages(const std::string& path, uint32_t first, uint32_t count) {
  PdfPagesRendered out;
  for (uint32_t i = first; i < first + std::min(count, MAX_IMPORTED_PAGES); ++i) {
    // Caught page by page, so that one page that throws does not lose the others. Only the first
    // error is kept, and the callers show it only when no page rendered at all.
    try {
      auto bytes = render_pdf_page_image(path, i, IMPORT_PIXELS);
      if (bytes) out.pages.emplace_back(i, std::move(*bytes));
      else if (!out.first_error) out.first_error = bytes.error();
    } catch (const std::exception& e) {
      if (!out.first_error) out.first_error = std::string("Could not render PDF page: ") + e.what();
    }
  }
  return out;
}

// Up to 40 renders, or the one page of Import Selected: on a worker, so that the interface
// stays responsive meanwhile.
void start_import(EditorApp& app, std::optional<PdfImportJob::Selected> selected) {
  // Needs pdf_import_path to be set, so a caller that closes the window does it after this call.
  // The book's id goes into the job, which lets poll_pdf_import turn the pages away if another
  // book is open by then.
  auto [tx, rx] = one_shot_channel<PdfPagesRendered>();
  app.pdf_import_job = PdfImportJob{std::move(rx), *app.pdf_import_path, app.project.id, selected};
  // With a selected page 4 this asks for first 4, count 1; without one, for first 0 and the whole
  // document, which render_pages cuts to its limit.
  const uint32_t first = selected ? selected->pdf_page : 0, count = selected ? 1 : page_count(app);
  auto failed = start_detached([tx = std::move(tx), path = app.pdf_import_path->string(), first, count,
                                wake = app.worker_wake.link()]() mutable {
    tx.send(render_pages(path, first, count));
    if (wake) wake->wake();
  });
  if (failed) {
    // No worker is running, so the job goes at once and the reason is shown here instead of being
    // waited for in poll_pdf_import.
    app.pdf_import_job.reset();
    if (uses_chinese_template(app.ui_lang)) app.set_status_string(fmt::format("无法开始导入 PDF：{}", *failed));
    else app.set_status_string(fmt::format("Could not start the PDF import: {}", *failed));
  }
}

// One undo step for every page added.
void add_rendered_pages(EditorApp& app, const PdfPagesRendered& rendered) {
  if (rendered.pages.empty()) {
    app.set_status_string(rendered.first_error.value_or("No page of the PDF could be rendered."));
    return;
  }
  app.push_undo();
  for (const auto& [i, bytes] : rendered.pages) {
    ComicPage page = ComicPage::create(app.project.pages.size() + 1);
    // Numbered by the page's place in the PDF, not by its place among the results: if the second
    // of three pages fails, the book gets "PDF 1" and "PDF 3".
    page.name = fmt::format("PDF {}", i + 1);
    page.placed_images.push_back(pdf_picture(bytes, CanvasRect{{0, 0}, {page.width, page.height}}, std::nullopt));
    app.project.pages.push_back(std::move(page));
  }
  app.mark_changed();
  app.set_status_string(fmt::format("Imported {} PDF pages", rendered.pages.size()));
}

}  // namespace

// The import job's pages land once they are there, whether or not the window is still open;
// the window, if it still shows the document, closes then.
void poll_pdf_import(EditorApp& app) {
  if (!app.pdf_import_job) return;
  PdfImportJob& job = *app.pdf_import_job;
  std::optional<PdfPagesRendered> rendered;
  ChannelPoll poll = job.rx.try_take(rendered);
  if (poll == ChannelPoll::Empty) return;
  // A copy, because the job that holds the path is reset before the comparison at the end. That
  // comparison leaves the window open if it has moved on to another document meanwhile.
  const std::filesystem::path path = job.path;
  if (poll == ChannelPoll::Disconnected)
    app.set_status(tr(app.ui_lang, "The PDF import ended without a result.", "PDF 导入已结束，但没有结果。"));
  else if (job.book_id == app.project.id && job.selected) add_selected_page(app, *rendered, *job.selected);
  else if (job.book_id == app.project.id) add_rendered_pages(app, *rendered);
  else app.set_status(tr(app.ui_lang, "The PDF pages were not imported: their book is no longer open",
                         "PDF 页面未导入：目标书稿已关闭"));
  app.pdf_import_job.reset();
  if (app.pdf_import_path && *app.pdf_import_path == path) close_pdf_import(app);
}

void poll_pdf_open(EditorApp& app) {
  if (!app.pdf_open_job) return;
  std::optional<Result<uint32_t>> count;
  ChannelPoll poll = app.pdf_open_job->rx.try_take(count);
  if (poll == ChannelPoll::Empty) return;
  const std::filesystem::path path = app.pdf_open_job->path;
  // The job ends whatever the result was, since its presence is what makes the window say that it
  // is still reading.
  app.pdf_open_job.reset();
  if (!app.pdf_import_path || *app.pdf_import_path != path) return;  // closed meanwhile
  if (poll == ChannelPoll::Disconnected) count.emplace(fail("Failed to read PDF"));
  if (!*count) {
    close_pdf_import(app);
    app.set_status_string(count->error());
  } else if (**count == 0) {
    close_pdf_import(app);
    app.set_status(tr(app.ui_lang, "PDF has no pages", "该 PDF 文件没有任何页面"));
  } else {
    // Set before pdf_import_window looks at the job again, so the first preview can start in the
    // same frame.
    app.pdf_page_count = **count;
  }
}

namespace {

// ---- The window ----

std::string document_name(const std::filesystem::path& path) {
  // The name goes into text that ImGui reads as UTF-8, so a name in another encoding gives way to
  // a plain one.
  std::string name = path.filename().string();
  return name.empty() || !is_valid_utf8(name) ? "document.pdf" : name;
}

// While the document's pages are counted: its name and what is going on.
void reading_contents(EditorApp& app, UiLanguage lang) {
  ImGui::Dummy(ImVec2(400, 0));
  std::string line = fmt::format(fmt::runtime(tr(lang, "Reading {}…", "正在读取 {}…")),
                                 document_name(*app.pdf_import_path));
  ImGui::TextUnformatted(line.c_str());
  probe_item(line);
}

void contents(EditorApp& app, const ThemePalette& pal, UiLanguage lang, PdfImportChoice& choice) {
  // Taken once for the whole frame: a press of an arrow changes only the stored index, so the
  // counter and the picture still agree until the next frame.
  const uint32_t count = page_count(app), index = page_index(app);
  ImGui::Dummy(ImVec2(400, 0));
  std::string heading = fmt::format("{} ({} pages)", document_name(*app.pdf_import_path), count);
  ImGui::TextUnformatted(heading.c_str());

  // Disabled on the first page, where index - 1 would wrap around.
  ImGui::BeginDisabled(index == 0);
  if (probed_button("◀##pdf_prev")) app.pdf_page_index = index - 1;
  ImGui::EndDisabled();
  ImGui::SameLine();
  std::string counter = fmt::format("Page {} / {}", index + 1, count);
  ImGui::TextUnformatted(counter.c_str());
  probe_item(counter);
  ImGui::SameLine();
  ImGui::BeginDisabled(index + 1 >= count);
  if (probed_button("▶##pdf_next")) app.pdf_page_index = index + 1;
  ImGui::EndDisabled();

  // While a page renders, its place keeps the size of the last preview shown, so that the
  // buttons below stay where they were.
  static ImVec2 last_shown{0, 0};
  if (app.pdf_preview) {
    const TextureData& tex = *app.pdf_preview->second;
    // Fits the picture into 260 by 340 without ever enlarging it: 520 by 680 is shown at half
    // size, 100 by 100 as it is. The inner max avoids a division by zero.
    float s = std::min({260.0f / std::max<float>(tex.width, 1), 340.0f / std::max<float>(tex.height, 1), 1.0f});
    last_shown = ImVec2(tex.width * s, tex.height * s);
    ImGui::Image(tex.id, last_shown);
    probe_item("##pdf_preview");
  } else if (app.pdf_preview_job && !app.pdf_preview_failed) {
    // The text is drawn first, then the cursor goes back and an empty item of the old size covers
    // the same place. Before any preview has been shown, that item is still one text line high.
    const ImVec2 at = ImGui::GetCursorPos();
    ImGui::TextUnformatted(tr(lang, "Rendering preview…", "正在渲染预览…").data());
    probe_item("Rendering preview…");
    ImGui::SetCursorPos(at);
    ImGui::Dummy(ImVec2(std::max(last_shown.x, 1.0f), std::max(last_shown.y, ImGui::GetTextLineHeight())));
  } else if (app.pdf_preview_failed) {
    ImGui::PushStyleColor(ImGuiCol_Text, ImGui::ColorConvertU32ToFloat4(pal.error.packed()));
    ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + 400);
    ImGui::TextUnformatted(app.pdf_preview_failed->error.c_str());
    probe_item(app.pdf_preview_failed->error);
    ImGui::PopTextWrapPos();
    ImGui::PopStyleColor();
  }

  ImGui::Dummy(ImVec2(0, 8));
  // One import at a time: both buttons stay disabled while a job runs, even if it belongs to a
  // document opened earlier.
  bool busy = app.pdf_import_job.has_value();
  ImGui::BeginDisabled(busy);
  std::string one = std::string(tr(lang, "Import Selected Page", "导入此页到当前画布")) + "##pdf_one";
  if (probed_button(one.c_str())) choice.import_selected = true;
  ImGui::SameLine();
  std::string all = std::string(tr(lang, "Import All Pages as Comic", "整本导入为多页漫画")) + "##pdf_all";
  if (probed_button(all.c_str())) choice.import_all = true;
  ImGui::EndDisabled();
  if (busy) ImGui::TextUnformatted(tr(lang, "Rendering pages…", "正在渲染页面…").data());
}

}  // namespace

void pdf_import_window(EditorApp& app, const ThemePalette& pal, UiLanguage lang) {
  if (!app.pdf_import_path) return;
  // This may close the import, when the document cannot be read or has no pages, so the path is
  // checked again before anything uses it.
  poll_pdf_open(app);
  if (!app.pdf_import_path) return;
  // No preview is asked for until the pages are counted, because page_index clamps against that
  // count.
  const bool reading = app.pdf_open_job.has_value();
  if (!reading) update_preview(app);

  PdfImportChoice choice;
  bool open = true;
  ImGui::SetNextWindowPos(ImGui::GetMainViewport()->GetCenter(), ImGuiCond_Appearing, ImVec2(0.5f, 0.5f));
  // With "###" ImGui takes the window's identity only from what follows, so it stays the same
  // window when the title changes language.
  std::string title = std::string(tr(lang, "Import Multi-Page PDF", "导入多页 PDF 漫画/线稿")) + "###pdf_import";
  if (ImGui::Begin(title.c_str(), &open, ImGuiWindowFlags_AlwaysAutoResize)) {
    if (reading) reading_contents(app, lang);
    else contents(app, pal, lang, choice);
  }
  // ImGui wants End() for every Begin(), also when Begin() returned false for a collapsed window.
  ImGui::End();

  // Carried out after the window, so the book never changes while it is laid out.
  if (choice.import_selected && !app.pdf_import_job) {
    std::optional<Uuid> page;
    if (app.current_page < app.project.pages.size()) page = app.project.pages[app.current_page].id;
    // The page and the panel are fixed now, at the press, and travel with the job. start_import
    // reads the path that close_pdf_import then clears, so the two calls cannot change places.
    start_import(app, PdfImportJob::Selected{page_index(app), page.value_or(Uuid{}), app.selected_panel});
    close_pdf_import(app);
  } else if (choice.import_all && !app.pdf_import_job) {
    // The window stays open and shows that pages are rendering; poll_pdf_import closes it when
    // they land.
    start_import(app, std::nullopt);
  } else if (!open) {
    close_pdf_import(app);
  }
}

}  // namespace vx

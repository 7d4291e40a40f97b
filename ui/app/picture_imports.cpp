// Pictures read and decoded on workers; the frame lands what they send.
#include "ui/app/picture_imports.h"

#include <exception>
#include <utility>

#include <fmt/format.h>
#include <png.h>

#include "core/export/picture_cache.h"
#include "core/model/base64.h"
#include "core/model/project_file.h"
#include "ui/app/content_actions.h"
#include "ui/app/editor_app.h"

namespace vx {

namespace {

std::string reading_message(const EditorApp& app, const std::filesystem::path& path) {
  return fmt::format(fmt::runtime(tr(app.ui_lang, "Reading {}…", "正在读取 {}…")), display_path(path.filename()));
}

// Straight RGBA from the clipboard as PNG bytes, the values exactly as they came (no trip
// through premultiplied colour); none when the picture is short of bytes or cannot be encoded.
std::optional<std::vector<uint8_t>> clipboard_png(const ClipboardImage& img) {
  uint64_t need = uint64_t{img.width} * img.height * 4;
  if (!img.width || !img.height || img.rgba.size() < need) return std::nullopt;
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = img.width;
  image.height = img.height;
  image.format = PNG_FORMAT_RGBA;
  std::optional<std::vector<uint8_t>> out;
  png_alloc_size_t size = 0;
  if (png_image_write_to_memory(&image, nullptr, &size, 0, img.rgba.data(), 0, nullptr) && size > 0) {
    std::vector<uint8_t> png(size);
    if (png_image_write_to_memory(&image, png.data(), &size, 0, img.rgba.data(), 0, nullptr)) {
      png.resize(size);
      out = std::move(png);
    }
  }
  png_image_free(&image);
  return out;
}

// Decoded through the cache under the very buffer the page keeps, so that drawing the page
// finds it decoded.
ImportedPicture decode_into_cache(SharedText picture, const PictureDecoders& decoders) {
  auto decoded = decoders.import ? decoders.import(picture) : cached_picture_or_reason(picture, PictureText::Base64);
  if (!decoded) return fail(decoded.error());
  return picture;
}

ImportedPicture read_and_decode(const std::filesystem::path& path, const PictureDecoders& decoders) {
  bool refused = false;
  auto bytes = read_import_file(path, refused);
  if (!bytes) return fail(refused ? std::string(NOT_A_PICTURE) : std::string());
  SharedText picture(base64_encode(*bytes));
  bytes.reset();
  return decode_into_cache(std::move(picture), decoders);
}

ImportedPicture encode_and_decode(const ClipboardImage& image, const PictureDecoders& decoders) {
  auto png = clipboard_png(image);
  if (!png) return fail("the clipboard picture could not be encoded");
  SharedText picture(base64_encode(*png));
  png.reset();
  return decode_into_cache(std::move(picture), decoders);
}

void land_import(EditorApp& app, const PictureImportJob& job, ImportedPicture got) {
  if (app.status && app.status->text == reading_message(app, job.path)) app.status.reset();
  if (!got) {
    // A picture of a known kind that does not decode (too large, cut off, over the render
    // budget) is refused with the decoder's reason; a file that could not be read at all
    // ends silently.
    if (got.error() == NOT_A_PICTURE)
      app.set_status(tr(app.ui_lang, "Unsupported or corrupt image/PSD", "不支持或已损坏的图片/PSD"));
    else if (!got.error().empty())
      app.set_status_string(std::string(tr(app.ui_lang, "Picture not imported: ", "图片未导入：")) + got.error());
    return;
  }
  if (app.project.id != job.book) {
    app.set_status(tr(app.ui_lang, "Picture not imported: its book is no longer open", "图片未导入：目标书稿已关闭"));
    return;
  }
  if (!app.can_edit()) return;
  size_t at = app.current_page;  // the page asked for, or the current one when it is gone
  for (size_t i = 0; i < app.project.pages.size(); ++i)
    if (app.project.pages[i].id == job.page) at = i;
  if (at >= app.project.pages.size()) return;
  app.push_undo();
  ComicPage& page = app.project.pages[at];
  double w = page.width, h = page.height;
  if (job.pasted) {
    page.placed_images.push_back(
        placed_picture(std::move(*got), CanvasRect{{0.175 * w, 0.29 * h}, {0.65 * w, 0.42 * h}}, job.panel));
    app.mark_page_changed(at);
    app.set_status(tr(app.ui_lang, "Pasted screenshot/image", "已粘贴剪贴板图片"));
    return;
  }
  page.placed_images.push_back(
      placed_picture(std::move(*got), CanvasRect{{0.14 * w, 0.26 * h}, {0.72 * w, 0.48 * h}}, job.panel));
  app.mark_page_changed(at);
  if (job.panel)
    app.set_status(tr(app.ui_lang, "Artwork clipped inside panel (aspect preserved)", "原画已等比导入并裁切进所选分镜"));
  else app.set_status(tr(app.ui_lang, "Imported artwork onto page", "原画已导入当前页"));
}

// Takes the reference job's result when it is there.
void poll_reference(EditorApp& app) {
  if (!app.reference_job) return;
  std::optional<ReferenceDecoded> got;
  ChannelPoll poll = app.reference_job->rx.try_take(got);
  if (poll == ChannelPoll::Empty) return;
  ReferenceJob job = std::move(*app.reference_job);
  app.reference_job.reset();
  if (poll == ChannelPoll::Disconnected) got.emplace(ReferenceDecoded{job.text});
  if (job.install) {
    if (!got->image) return;  // silently, as a file that cannot be read
    if (app.project.id != job.install->book || !app.can_edit()) return;
    size_t at = app.project.pages.size();
    for (size_t i = 0; i < app.project.pages.size(); ++i)
      if (app.project.pages[i].id == job.install->page) at = i;
    if (at >= app.project.pages.size()) return;
    app.push_undo();
    ReferenceGuide& guide = app.project.pages[at].reference_guide;
    guide.image_b64 = got->text;
    guide.enabled = true;
    app.mark_page_changed(at);
  }
  // A text that failed once is not decoded again every frame; a new text is tried.
  Texture tex;
  if (got->image) tex = upload_texture(app.textures, "ref_guide_tex", got->image->width, got->image->height,
                                       got->image->pixels);
  if (!tex) {
    app.reference_failed = got->text;
    return;
  }
  app.reference_texture = std::pair{got->text, tex};
}

// One reference picture decodes at a time; `bytes` is the file's for a load, none for the
// canvas (the text is decoded on the worker).
void start_reference_job(EditorApp& app, SharedText text, std::optional<std::string> bytes,
                         std::optional<ReferenceJob::Install> install) {
  auto [tx, rx] = one_shot_channel<ReferenceDecoded>();
  app.reference_job = ReferenceJob{std::move(rx), text, install};
  auto decode = app.picture_decoders.reference;
  auto failed = start_detached([tx = std::move(tx), text, bytes = std::move(bytes), decode,
                                wake = app.worker_wake.link()]() mutable {
    ReferenceDecoded out{text};
    try {
      std::vector<uint8_t> data;
      if (bytes) {
        out.text = SharedText(base64_encode(*bytes));
        data.assign(bytes->begin(), bytes->end());
        bytes.reset();
      } else {
        data = decode_base64_lenient(text.view());
      }
      out.image = decode ? decode(data) : decode_picture_bytes(data);  // a drawing gets the render budget
    } catch (const std::exception& e) {
      out.image = fail(e.what());
    }
    tx.send(std::move(out));
    if (wake) wake->wake();
  });
  if (failed) {
    app.reference_job.reset();
    if (!install) app.reference_failed = text;
    return;
  }
  if (job_ready_within(app.reference_job->rx, app.job_wait)) poll_reference(app);
}

// Runs `work` on a worker for the current page; the job lands in poll_picture_jobs.
template <class Work>
void start_import_job(EditorApp& app, std::filesystem::path path, std::optional<Uuid> panel, bool pasted,
                      Work work) {
  if (app.current_page >= app.project.pages.size()) return;
  auto [tx, rx] = one_shot_channel<ImportedPicture>();
  app.picture_imports.push_back(
      PictureImportJob{std::move(rx), path, app.project.id, app.project.pages[app.current_page].id, panel, pasted});
  auto failed = start_detached([tx = std::move(tx), work = std::move(work), decoders = app.picture_decoders,
                                wake = app.worker_wake.link()]() mutable {
    ImportedPicture got = fail("");
    try {
      got = work(decoders);
    } catch (const std::exception& e) {  // out of memory, above all
      got = fail(e.what());
    }
    tx.send(std::move(got));
    if (wake) wake->wake();
  });
  if (failed) {
    app.picture_imports.pop_back();
    app.set_status_string(std::string(tr(app.ui_lang, "Picture not imported: ", "图片未导入：")) + *failed);
    return;
  }
  if (job_ready_within(app.picture_imports.back().rx, app.job_wait)) poll_picture_jobs(app);
  else if (!pasted) app.set_status_string(reading_message(app, path));
}

}  // namespace

void start_picture_import(EditorApp& app, const std::filesystem::path& path, std::optional<Uuid> panel) {
  start_import_job(app, path, panel, false,
                   [path](const PictureDecoders& decoders) { return read_and_decode(path, decoders); });
}

void start_picture_paste(EditorApp& app, ClipboardImage image, std::optional<Uuid> panel) {
  start_import_job(app, {}, panel, true, [image = std::move(image)](const PictureDecoders& decoders) {
    return encode_and_decode(image, decoders);
  });
}

void start_reference_load(EditorApp& app, std::string bytes) {
  if (app.current_page >= app.project.pages.size()) return;
  start_reference_job(app, SharedText(), std::move(bytes),
                      ReferenceJob::Install{app.project.id, app.project.pages[app.current_page].id});
}

const Texture* reference_picture(EditorApp& app, const SharedText& text) {
  auto shown = [&]() -> const Texture* {
    return app.reference_texture && app.reference_texture->first == text ? &app.reference_texture->second : nullptr;
  };
  if (const Texture* tex = shown()) return tex;
  if (app.reference_failed && *app.reference_failed == text) return nullptr;
  poll_reference(app);
  if (const Texture* tex = shown()) return tex;
  if (app.reference_job || (app.reference_failed && *app.reference_failed == text)) return nullptr;
  start_reference_job(app, text, std::nullopt, std::nullopt);
  return shown();
}

void poll_picture_jobs(EditorApp& app) {
  // In the order they were asked for: a later one waits for an earlier one still decoding.
  while (!app.picture_imports.empty()) {
    std::optional<ImportedPicture> got;
    ChannelPoll poll = app.picture_imports.front().rx.try_take(got);
    if (poll == ChannelPoll::Empty) break;
    PictureImportJob job = std::move(app.picture_imports.front());
    app.picture_imports.erase(app.picture_imports.begin());
    land_import(app, job, poll == ChannelPoll::Taken ? std::move(*got) : ImportedPicture(fail("")));
  }
  poll_reference(app);
}

}  // namespace vx

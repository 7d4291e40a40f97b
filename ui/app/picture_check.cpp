#include "ui/app/picture_check.h"

#include <fmt/format.h>

#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/export/export.h"
#include "core/export/picture_cache.h"
#include "ui/app/editor_app.h"

namespace vx {

namespace {

struct PictureRef {
  uint32_t page = 0;
  SharedText text;
  PictureText encoding = PictureText::Base64;
};

// Copies of the texts share the book's buffers, which name the pictures in the cache.
std::vector<PictureRef> pictures_of(const ComicProject& book) {
  std::vector<PictureRef> out;
  for (size_t i = 0; i < book.pages.size(); ++i) {
    const ComicPage& page = book.pages[i];
    const uint32_t number = static_cast<uint32_t>(i + 1);
    if (page.background_image) out.push_back({number, *page.background_image, PictureText::FileBytes});
    for (const ComicLayer& layer : page.layers)
      if (layer.drawing_png_b64) out.push_back({number, *layer.drawing_png_b64, PictureText::Base64});
    for (const ComicPlacedImage& img : page.placed_images) out.push_back({number, img.data_b64, PictureText::Base64});
  }
  return out;
}

PictureCheckResult check_pictures(const Uuid& book, const std::vector<PictureRef>& pictures) {
  PictureCheckResult result;
  result.book = book;
  // Copies of one picture (a book may hold the same large picture many times over, each its
  // own text) are decoded once here. The reason, or none for a picture that shows.
  std::unordered_map<std::string_view, std::optional<std::string>> seen[2];
  for (const PictureRef& p : pictures) {
    auto [it, fresh] = seen[p.encoding == PictureText::Base64].try_emplace(p.text.view());
    if (fresh) {
      auto picture = cached_picture_or_reason(p.text, p.encoding);
      if (!picture) it->second = picture.error();
    }
    const std::optional<std::string>& reason = it->second;
    if (!reason) continue;
    if (result.failed++ == 0) {
      result.first_page = p.page;
      result.first_reason = *reason;
    }
  }
  return result;
}

}  // namespace

PictureCheckResult check_book_pictures(const ComicProject& book) { return check_pictures(book.id, pictures_of(book)); }

PictureCheckResult check_exported_pictures(const ComicProject& book, const ExportRequest& request) {
  const std::vector<const ComicPage*> pages = select_export_pages(book, request);
  ComicProject only = book;  // pages share their data with the book's
  only.pages.clear();
  for (const ComicPage* p : pages) only.pages.push_back(*p);
  PictureCheckResult r = check_book_pictures(only);
  if (r.failed && r.first_page >= 1 && r.first_page <= pages.size())
    r.first_page = uint32_t(pages[r.first_page - 1] - book.pages.data() + 1);
  return r;
}

void poll_picture_check(EditorApp& app) {
  PictureCheck& check = app.picture_check;
  if (check.rx) {
    std::optional<PictureCheckResult> result;
    ChannelPoll poll = check.rx->try_take(result);
    if (poll == ChannelPoll::Empty) return;
    check.rx.reset();
    if (result && result->failed > 0 && result->book == app.project.id) {
      app.set_status_string(fmt::format(
          fmt::runtime(tr(app.ui_lang, "{} picture(s) of this book cannot be shown; the first, on page {}: {}",
                          "本书有 {} 张图片无法显示；第一张在第 {} 页：{}")),
          result->failed, result->first_page, result->first_reason));
    }
  }
  if (check.book == app.project.id) return;
  check.book = app.project.id;
  std::vector<PictureRef> pictures = pictures_of(app.project);
  if (pictures.empty()) return;
  auto [tx, rx] = one_shot_channel<PictureCheckResult>();
  check.rx = std::move(rx);
  // Only the pictures travel: the worker needs no copy of the rest of the book.
  auto failed = start_detached([tx = std::move(tx), book = app.project.id, pictures = std::move(pictures),
                                wake = app.worker_wake.link()]() mutable {
    tx.send(check_pictures(book, pictures));
    if (wake) wake->wake();
  });
  if (failed) check.rx.reset();
}

}  // namespace vx

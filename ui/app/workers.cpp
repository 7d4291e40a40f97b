// Export jobs on worker threads, reporting once over a channel; the wake-up that the
// autosave and PDF import jobs share.
#include "ui/app/workers.h"

#include <SDL.h>

#include <exception>

#include <fmt/format.h>

#include "core/export/font_set.h"
#include "ui/app/editor_app.h"

namespace vx {

// ---- Waking the interface ----

void WakeLink::wake() {
  std::lock_guard lock(mutex);
  if (enabled) ++wakes;
  if (!enabled || !SDL_WasInit(SDL_INIT_EVENTS)) return;  // tests run without SDL
  SDL_Event ev{};
  ev.type = SDL_USEREVENT;
  SDL_PushEvent(&ev);
}

void WakeLink::disable() {
  std::lock_guard lock(mutex);
  enabled = false;
}

// ---- Export ----

ExportOutcome run_export_job(const Exporter& exporter, const ComicProject& book, const ExportRequest& request,
                             const FontSet& fonts, UiLanguage lang) {
  try {
    return exporter ? exporter(book, request, fonts) : export_project(book, request, fonts);
  } catch (const std::exception& e) {
    if (uses_chinese_template(lang)) return std::unexpected(fmt::format("导出失败：{}", e.what()));
    return std::unexpected(fmt::format("Export failed: {}", e.what()));
  } catch (...) {
    return std::unexpected(std::string(tr(lang, "Export failed.", "导出失败。")));
  }
}

void start_export(EditorApp& app, ExportRequest request) {
  if (app.export_running) return;
  // The copies are taken here, on the interface thread: later edits are not in this export.
  ComicProject book = app.project;
  FontSet fonts = app.font_set;  // shares the font data
  app.export_running = true;
  app.last_export.reset();
  app.last_export_left_out.reset();
  auto [tx, rx] = one_shot_channel<ExportOutcome>();
  auto [pictures_tx, pictures_rx] = one_shot_channel<PictureCheckResult>();
  app.export_rx = std::move(rx);
  app.export_pictures_rx = std::move(pictures_rx);
  auto failed = start_detached([tx = std::move(tx), pictures_tx = std::move(pictures_tx), book = std::move(book),
                                request = std::move(request), fonts = std::move(fonts), exporter = app.exporter,
                                lang = app.ui_lang, wake = app.worker_wake.link()]() mutable {
    ExportOutcome outcome = run_export_job(exporter, book, request, fonts, lang);
    // Pictures the pages could not draw were left out of them: the result says so.
    if (outcome) {
      try {
        pictures_tx.send(check_exported_pictures(book, request));
      } catch (...) {
      }
    }
    tx.send(std::move(outcome));
    if (wake) wake->wake();
  });
  if (failed) {
    app.export_running = false;
    app.export_rx.reset();
    if (uses_chinese_template(app.ui_lang)) app.last_export = std::unexpected(fmt::format("无法开始导出：{}", *failed));
    else app.last_export = std::unexpected(fmt::format("Could not start the export: {}", *failed));
  }
}

void poll_export(EditorApp& app) {
  if (!app.export_rx) {
    app.export_running = false;  // nothing can report any more
    return;
  }
  std::optional<ExportOutcome> got;
  ChannelPoll poll = app.export_rx->try_take(got);
  if (poll == ChannelPoll::Empty) return;
  app.export_running = false;
  app.export_rx.reset();
  if (poll == ChannelPoll::Taken) {
    app.last_export = std::move(*got);
    std::optional<PictureCheckResult> pictures;
    if (app.export_pictures_rx && app.export_pictures_rx->try_take(pictures) == ChannelPoll::Taken && pictures &&
        pictures->failed > 0)
      app.last_export_left_out = std::move(*pictures);
  } else {
    std::string_view ended = tr(app.ui_lang, "The export ended without a result.", "导出已结束，但没有结果。");
    app.last_export = ExportOutcome(std::unexpected(std::string(ended)));
  }
  app.export_pictures_rx.reset();
  // With its window closed a failure would go unseen.
  if (!app.last_export->has_value() && !app.show_export) app.set_status_string(app.last_export->error());
}

}  // namespace vx

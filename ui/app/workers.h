// ui/app/workers.h: the background workers (export, autosave) and their one-shot channels.
//
// Each job runs on a thread of its own with owned copies of the book (and, for an export, the
// font set, whose font data the copy shares read-only), and reports exactly once. The frame
// polls both channels without waiting; a job that ends without a word counts as finished.
#pragma once
#include <chrono>
#include <filesystem>
#include <future>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/export/decode_image.h"
#include "core/export/export.h"
#include "core/model/result.h"
#include "core/model/uuid.h"
#include "ui/app/book_files.h"  // RECOVERY_FILE_NAME
#include "ui/app/translation.h"
#include "ui/app/worker_channel.h"

namespace vx {

struct EditorApp;
struct FontSet;
struct ViewportCommands;

// What an export job sends back: what was written, or the error text.
using ExportOutcome = Result<ExportResult>;

// The export engine as the export job calls it; tests put in their own.
using Exporter = std::function<Result<ExportResult>(const ComicProject&, const ExportRequest&, const FontSet&)>;

// The frame's steps 1 to 3: the export and autosave channel polls, then the autosave start.
void poll_export(EditorApp& app);
void poll_autosave(EditorApp& app);
// Also asks for a frame at the moment the next autosave falls due.
void maybe_start_autosave(EditorApp& app, ViewportCommands& commands);

// Starts an export of a copy of the open book. The previous outcome is dropped; the new one
// arrives in EditorApp::last_export. Does nothing while an export runs.
void start_export(EditorApp& app, ExportRequest request);

// The job bodies, on the worker's thread. Neither throws: an exception becomes the export's
// error outcome, and the autosave reports completion whatever happened.
ExportOutcome run_export_job(const Exporter& exporter, const ComicProject& book, const ExportRequest& request,
                             const FontSet& fonts, UiLanguage lang = 0);
void run_autosave_job(const ComicProject& book, const std::filesystem::path& path);

// ---- PDF pages rendered away from the interface ----

// What the PDF import's "Import All" job sends back.
struct PdfPagesRendered {
  std::vector<std::pair<uint32_t, std::vector<uint8_t>>> pages;  // page index, image file bytes
  std::optional<std::string> first_error;                         // of the first page that failed
};

struct PdfImportJob {
  OneShotReceiver<PdfPagesRendered> rx;
  std::filesystem::path path;  // the document it reads
  Uuid book_id;                // the book the pages go into; another book open drops them
  // Import Selected: the one document page, the book's page it goes on (the current page when
  // that one is gone) and the panel it is clipped to. None: Import All.
  struct Selected {
    uint32_t pdf_page = 0;
    Uuid page;
    std::optional<Uuid> panel;
  };
  std::optional<Selected> selected;
};

// A document opened for page import: its pages counted on a worker, the window saying that
// it reads meanwhile.
struct PdfOpenJob {
  OneShotReceiver<Result<uint32_t>> rx;
  std::filesystem::path path;
};
// The page counter the job calls (count_pdf_pages); tests put in one that waits.
using PdfPageCounter = std::function<Result<uint32_t>(const std::string&)>;

// Waits up to `wait` (none: until done) for a job handed to a worker by an action, so that
// a quick one lands in the frame that asked. True when it is ready.
template <class T>
bool job_ready_within(OneShotReceiver<T>& rx, std::optional<std::chrono::milliseconds> wait) {
  if (!rx.future.valid()) return false;
  if (!wait) {
    rx.future.wait();
    return true;
  }
  return rx.future.wait_for(*wait) == std::future_status::ready;
}

// The PDF import's preview of one page, rendered and decoded on a worker.
struct PdfPreviewJob {
  OneShotReceiver<Result<DecodedImage>> rx;
  std::filesystem::path path;
  uint32_t page = 0;
};

// ---- Autosave and the recovery draft ----

inline constexpr double AUTOSAVE_INTERVAL_SECONDS = 15;
// Where each copy autosaves to, and the drafts offered at start: drafts.h.

}  // namespace vx

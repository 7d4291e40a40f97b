/*
 * Runs export jobs through the app's frame loop, mostly with exporters that block, fail or throw.
 * start_export() hands a copy of the book to a detached thread, and the tests draw frames until
 * the poll has taken the outcome and cleared export_running. Some cases set the flag and the
 * receiver by hand to imitate a job that vanished. The last test leaves the process while the real
 * engine is working.
 */
#include <gtest/gtest.h>

#include <future>
#include <stdexcept>
#include <thread>

#include "ui/app/app_test_support.h"
#include "ui/app/workers.h"

namespace vx {
namespace {

using testing::HeadlessUi;

// Members are built in the order declared, so the settings directory exists before the interface
// and the app; the app is destroyed before the interface it came from.
struct ExportJob : ::testing::Test {
  void finish_export() {
    // The outcome is taken only while a frame is drawn, so waiting means drawing. The count bounds
    // a job that never reports: 4000 rounds of 2 ms give it at least 8 seconds.
    for (int i = 0; i < 4000 && app.export_running; ++i) {
      ui.frame(app);
      if (app.export_running) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_FALSE(app.export_running);
  }
  ExportRequest request() {
    ExportRequest r;
    r.output_path = testing::test_files_dir() / "book.pdf";
    return r;
  }

  std::filesystem::path settings = testing::fresh_settings_dir();
  HeadlessUi ui;
  EditorApp app = ui.make_app();
};

TEST_F(ExportJob, RunsOnACopyTakenAtTheStartAndReportsOnce) {
  std::promise<void> gate;
  // The exporter is stored in a std::function, which needs a copyable callable; a shared_future
  // can be copied where a plain future cannot.
  std::shared_future<void> open = gate.get_future().share();
  // Shared with the lambda, so the string outlives this test's scope if the detached worker is
  // still running.
  auto seen_title = std::make_shared<std::string>();
  app.exporter = [open, seen_title](const ComicProject& book, const ExportRequest& r, const FontSet&) -> Result<ExportResult> {
    open.wait();  // held until the test lets it go
    *seen_title = book.title;
    return ExportResult{{r.output_path}, book.pages.size(), r.dpi};
  };
  // An old outcome is planted so that its removal by start_export() can be seen.
  app.last_export = ExportOutcome(std::unexpected(std::string("old")));
  app.project.title = "At the start";
  start_export(app, request());
  EXPECT_TRUE(app.export_running);
  EXPECT_FALSE(app.last_export);  // the previous outcome goes at once
  app.project.title = "Changed meanwhile";
  // A second job would have copied the changed title and overwritten seen_title.
  start_export(app, request());  // ignored while one runs
  app.show_export = true;
  for (int i = 0; i < 3; ++i) ui.frame(app);
  EXPECT_TRUE(app.export_running);  // the interface never waited for it
  EXPECT_TRUE(ui.probe.find("Choose Output & Export")->disabled);
  gate.set_value();
  finish_export();
  EXPECT_EQ(*seen_title, "At the start");
  ASSERT_TRUE(app.last_export && app.last_export->has_value());
  EXPECT_EQ(**app.last_export, (ExportResult{{request().output_path}, app.project.pages.size(), 300}));
  EXPECT_FALSE(app.export_rx);
}

TEST_F(ExportJob, FailuresBecomeErrorOutcomesShownInTheStatusLineOnlyWithTheWindowClosed) {
  struct Case {
    const char* name;
    Exporter exporter;
    bool window_open;
    std::string text;
  } cases[] = {
      {"engine error, window open",
       [](const ComicProject&, const ExportRequest&, const FontSet&) -> Result<ExportResult> {
         return std::unexpected(std::string("Could not create temp file: denied"));
       },
       true, "Could not create temp file: denied"},
      {"throws, window closed",
       [](const ComicProject&, const ExportRequest&, const FontSet&) -> Result<ExportResult> {
         // run_export_job() catches this and puts its own prefix before the message, while an
         // error that is returned, as in the case above, keeps its text unchanged.
         throw std::runtime_error("out of pixels");
       },
       false, "Export failed: out of pixels"},
  };
  for (auto& c : cases) {
    // A status left by an earlier case would hide whether this one set it.
    app.status.reset();
    app.show_export = c.window_open;
    app.exporter = c.exporter;
    start_export(app, request());
    finish_export();
    ASSERT_TRUE(app.last_export) << c.name;
    ASSERT_FALSE(app.last_export->has_value()) << c.name;
    EXPECT_EQ(app.last_export->error(), c.text) << c.name;
    if (c.window_open) {
      EXPECT_FALSE(app.status) << c.name;
    } else {
      ASSERT_TRUE(app.status) << c.name;
      EXPECT_EQ(app.status->text, c.text) << c.name;
    }
  }
}

TEST_F(ExportJob, AJobThatEndsWithoutAWordCountsAsFinished) {
  app.show_export = true;
  app.export_running = true;
  // The temporary pair dies at the end of this statement and takes the unused promise with it, so
  // the next poll reads Disconnected rather than Empty.
  app.export_rx = one_shot_channel<ExportOutcome>().second;  // the sender is gone at once
  ui.frame(app);
  EXPECT_FALSE(app.export_running);
  EXPECT_FALSE(app.export_rx);
  ASSERT_TRUE(app.last_export);
  EXPECT_FALSE(app.last_export->has_value());

  app.export_running = true;  // a flag with no job behind it does not stay set
  ui.frame(app);
  EXPECT_FALSE(app.export_running);
}

TEST_F(ExportJob, FailureTextsFollowTheInterfaceLanguage) {
  // Languages 1 and 2 get the Chinese texts and 5 the English ones, both for a message formatted
  // on the worker and for one made by the poll.
  struct Case {
    UiLanguage lang;
    const char* thrown;
    const char* ended;
  } cases[] = {
      {1, "导出失败：out of pixels", "导出已结束，但没有结果。"},
      {2, "导出失败：out of pixels", "导出已结束，但没有结果。"},
      {5, "Export failed: out of pixels", "The export ended without a result."},
  };
  app.show_export = false;
  for (const auto& c : cases) {
    app.ui_lang = c.lang;
    app.exporter = [](const ComicProject&, const ExportRequest&, const FontSet&) -> Result<ExportResult> {
      throw std::runtime_error("out of pixels");
    };
    start_export(app, request());
    finish_export();
    ASSERT_TRUE(app.last_export && !app.last_export->has_value());
    EXPECT_EQ(app.last_export->error(), c.thrown) << int(c.lang);
    ASSERT_TRUE(app.status);
    EXPECT_EQ(app.status->text, c.thrown) << int(c.lang);

    // The same language is tried again with a lost job, whose text poll_export() chooses on the
    // interface thread.
    app.export_running = true;
    app.export_rx = one_shot_channel<ExportOutcome>().second;
    ui.frame(app);
    ASSERT_TRUE(app.last_export && !app.last_export->has_value());
    EXPECT_EQ(app.last_export->error(), c.ended) << int(c.lang);
  }
}

// The program ends (its app gone, exit() run) while an export is still rendering on its
// detached worker: the process must end cleanly with its own status.
TEST(WorkersAtExit, LeavingWhileAnExportRunsExitsCleanly) {
  // This style runs the test binary afresh for the child process, instead of continuing from a
  // fork of a process that may already have threads.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        testing::fresh_settings_dir();
        auto ui = std::make_unique<HeadlessUi>();
        auto app = std::make_unique<EditorApp>(ui->make_app());
        auto started = std::make_shared<std::promise<void>>();
        auto real = [started](const ComicProject& book, const ExportRequest& r, const FontSet& fonts) {
          // Signals from the worker, so the app is torn down only once the job is inside the
          // exporter. The promise is held by shared_ptr because a promise cannot be copied and the
          // exporter must be.
          started->set_value();
          return export_project(book, r, fonts);
        };
        app->exporter = real;
        ExportRequest r;
        r.output_path = testing::test_files_dir() / "at_exit.pdf";
        r.dpi = 600;
        auto running = started->get_future();
        start_export(*app, r);
        running.wait();
        app.reset();
        ui.reset();
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace vx

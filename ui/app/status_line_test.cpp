/*
 * Runs the status line and the recovery banner in headless frames: a test sets application state
 * or presses a widget by its label, then checks the application's fields and which labels were
 * drawn. Time moves by a clock the test advances, so the message timeout needs no waiting. The
 * banner tests write a draft into a fresh settings folder before they make the application, since
 * the draft has to be there for it to be offered.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/model/project_file.h"
#include "ui/app/book_files.h"
#include "ui/app/chrome.h"
#include "ui/app/chrome_test_support.h"

namespace vx {
namespace {

struct StatusLine : testing::ChromeTest {
  void SetUp() override { app.fit_requested = false; }  // the canvas leaves the zoom alone
};

// Covers a tie (37.5 goes up to 38), not-a-number and both ends of the 32-bit range, first as text
// and then as drawn on the button.
TEST_F(StatusLine, ZoomButtonShowsTheRoundedPercentage) {
  struct Case {
    float zoom;
    const char* label;
  } cases[] = {
      {0.72f, "72%"},  {0.375f, "38%"}, {2.0f, "200%"}, {std::numeric_limits<float>::quiet_NaN(), "0%"},
      {1e12f, "2147483647%"}, {-1e12f, "-2147483648%"},
  };
  app.current_page = 99;  // no page on the canvas, which is not the subject here
  for (const auto& c : cases) {
    EXPECT_EQ(zoom_label(c.zoom), c.label);
    app.zoom = c.zoom;
    ui.frame(app);
    EXPECT_TRUE(drawn(c.label)) << c.label;
  }
}

TEST_F(StatusLine, PageLine) {
  open_book(1);
  // A reference into the project, so the widths set in the loop are what page_line reads; it holds
  // only while the page list is not resized.
  ComicPage& page = app.project.pages[0];
  page.layers[1].name = "Inks";
  struct Case {
    size_t layer;
    bool rtl;
    double width;
    const char* line;
  } cases[] = {
      {1, true, 768, "Page 1 · Layer: Inks · 768×1152 px · Manga RTL"},
      {1, false, 768.9, "Page 1 · Layer: Inks · 768×1152 px"},
      {3, false, 768, "Page 1 · Layer: - · 768×1152 px"},
      {1, false, std::nan(""), "Page 1 · Layer: Inks · 0×1152 px"},
      {1, false, 1e300, "Page 1 · Layer: Inks · 2147483647×1152 px"},
  };
  for (const auto& c : cases) {
    app.current_layer = c.layer;
    app.project.rtl_manga = c.rtl;
    page.width = c.width;
    EXPECT_EQ(page_line(app), c.line);
  }
  // One past the only page: the line goes away, while the rest of the row is still drawn.
  app.current_page = 1;
  EXPECT_FALSE(page_line(app));
  ui.frame(app);
  EXPECT_FALSE(drawn("##page_line"));
  EXPECT_TRUE(drawn("What's New (v1.3)"));
}

TEST_F(StatusLine, MessageShowsForFourAndAHalfSecondsAndWakesTheIdleLoop) {
  app.set_status("Saved .orrincomic project");
  ui.clock.advance(4.4);
  ShellFrame f = ui.frame(app);
  EXPECT_TRUE(drawn("##status_message"));
  ASSERT_TRUE(f.commands.repaint_after);
  // 4.5 - 4.4 plus the 2 ms margin is 0.102, inside the tolerance.
  EXPECT_NEAR(*f.commands.repaint_after, 0.1, 0.01);
  // Brings the age to 4.5 s, the first moment at which the message is hidden.
  ui.clock.advance(0.1);
  f = ui.frame(app);
  EXPECT_FALSE(drawn("##status_message"));
  EXPECT_TRUE(app.status);  // kept until the next message replaces it
}

TEST_F(StatusLine, ZoomMenuSetsTheZoomAndCloses) {
  app.zoom = 0.72f;
  app.pan[0] = 30;
  ASSERT_TRUE(press("72%"));
  // The suffix names the menu entry; once the zoom is 1.5 the button shows "150%" too.
  ASSERT_TRUE(press("150%##zoom_to"));
  EXPECT_EQ(app.zoom, 1.5f);
  // A fixed percentage changes the zoom alone and leaves the pan as it was.
  EXPECT_EQ(app.pan[0], 30);
  ui.frame(app);
  EXPECT_FALSE(drawn("150%##zoom_to"));
  ASSERT_TRUE(press("150%"));  // the button
  ASSERT_TRUE(press("Fit Page"));
  EXPECT_NE(app.zoom, 1.5f);  // fitted by the canvas in the same frame
}

TEST_F(StatusLine, PressingTheZoomButtonAgainClosesTheMenu) {
  ASSERT_TRUE(press("72%"));
  ui.frame(app);
  // The button reads "72%", so "200%" can only come from the open menu.
  EXPECT_TRUE(drawn("200%"));
  ASSERT_TRUE(press("72%"));
  ui.frame(app);
  EXPECT_FALSE(drawn("200%"));
}

TEST_F(StatusLine, WhatsNewOpensItsWindow) {
  ASSERT_TRUE(press("What's New (v1.3)"));
  EXPECT_TRUE(app.show_whats_new);
}

// ---- Recovery banner ----

struct RecoveryBanner : ::testing::Test {
  std::filesystem::path settings = testing::fresh_settings_dir();
  // Built from `settings`, which must therefore be declared first.
  std::filesystem::path draft = settings / "recovery.orrincomic";
  testing::HeadlessUi ui;
};

TEST_F(RecoveryBanner, RestoreInstallsTheDraftUnsavedWithoutAPath) {
  ComicProject book = ComicProject::create("Night Shift");
  ASSERT_TRUE(save_project(book, draft).has_value());
  // Ties the fixture's path to the one the program uses; if they differed, the draft would not be
  // found.
  EXPECT_EQ(recovery_file_path(), draft);
  EditorApp app = ui.make_app();
  ASSERT_TRUE(app.recovery_found);
  ASSERT_TRUE(ui.click(app, "Restore Draft"));
  EXPECT_EQ(app.project.title, "Night Shift");
  EXPECT_FALSE(app.current_path);
  // The restored book has no path and counts as unsaved, so the draft file is kept as well, as
  // checked below.
  EXPECT_TRUE(app.dirty);
  EXPECT_FALSE(app.recovery_found);
  EXPECT_TRUE(std::filesystem::exists(draft));
  ui.frame(app);
  EXPECT_FALSE(ui.probe.find("Restore Draft"));
  EXPECT_EQ(app.last_window_title, "Vexlen — Night Shift *");
}

TEST_F(RecoveryBanner, UnreadableDraftShowsWhyAndKeepsTheBook) {
  testing::write_file(draft, "{ not a book");
  EditorApp app = ui.make_app();
  ASSERT_TRUE(app.recovery_found);
  ASSERT_TRUE(ui.click(app, "Restore Draft"));
  EXPECT_EQ(app.project.title, "Aerolark");
  // A failed restore also ends the offer, so the banner does not come back with the same
  // unreadable file.
  EXPECT_FALSE(app.recovery_found);
  ASSERT_TRUE(app.status);
  // Loading the draft again yields the expected message, so the test does not depend on its
  // wording.
  EXPECT_EQ(app.status->text, load_project(draft).error());
  EXPECT_FALSE(app.status->text.empty());
}

TEST_F(RecoveryBanner, RestoreOverUnsavedChangesWaitsForThePrompt) {
  ASSERT_TRUE(save_project(ComicProject::create("Night Shift"), draft).has_value());
  EditorApp app = ui.make_app();
  app.dirty = true;
  ASSERT_TRUE(ui.click(app, "Restore Draft"));
  // The click only records the action; the book and the offer stay as they were until the prompt
  // is answered.
  EXPECT_EQ(app.pending_action, PendingAction::RestoreDraft);
  EXPECT_EQ(app.project.title, "Aerolark");
  EXPECT_TRUE(app.recovery_found);
  app.pending_action.reset();  // what the prompt's "Don't Save" does before carrying it out
  // Called directly, it does not ask again, although `dirty` is still true.
  restore_recovery_draft(app);
  EXPECT_EQ(app.project.title, "Night Shift");
  EXPECT_TRUE(app.dirty);
}

TEST_F(RecoveryBanner, DismissRemovesTheDraft) {
  ASSERT_TRUE(save_project(ComicProject::create("Night Shift"), draft).has_value());
  EditorApp app = ui.make_app();
  ASSERT_TRUE(ui.click(app, "Dismiss"));
  EXPECT_FALSE(std::filesystem::exists(draft));
  EXPECT_FALSE(app.recovery_found);
  // With no draft on offer the call changes neither the book nor the status.
  restore_recovery_draft(app);  // a prompt answered after the draft was dismissed
  EXPECT_EQ(app.project.title, "Aerolark");
  EXPECT_FALSE(app.status);
}

}  // namespace
}  // namespace vx

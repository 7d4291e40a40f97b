#include "ui/app/desktop_gtk.h"

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <gtk/gtk.h>

namespace vx {
namespace {

TEST(GtkDesktop, PatternsMatchEveryLetterCase) {
  EXPECT_EQ(case_insensitive_pattern("pdf"), "*.[pP][dD][fF]");
  EXPECT_EQ(case_insensitive_pattern("MP4"), "*.[mM][pP]4");
}

TEST(GtkDesktop, SaveExtensionIsAddedWhenTheNameLacksOne) {
  FileDialogRequest book{{{"Vexlen Project", {"orrincomic"}}}, "Untitled_Comic.orrincomic"};
  FileDialogRequest pictures{{{"PNG", {"png"}}, {"JPEG", {"jpg", "jpeg"}}}, ""};
  struct Case {
    const FileDialogRequest& request;
    std::filesystem::path chosen, saved;
  } cases[] = {
      {book, "/b/Issue", "/b/Issue.orrincomic"},
      {book, "/b/Issue.1", "/b/Issue.1.orrincomic"},  // ".1" is not a book's extension
      {book, "/b/Issue.ORRINCOMIC", "/b/Issue.ORRINCOMIC"},
      {pictures, "/p/cover", "/p/cover.png"},  // the first filter's, with no default name
      {pictures, "/p/cover.JPEG", "/p/cover.JPEG"},
      {FileDialogRequest{}, "/x/plain", "/x/plain"},
  };
  for (const auto& c : cases) EXPECT_EQ(with_save_extension(c.chosen, c.request), c.saved) << c.chosen;
}

TEST(GtkDesktop, StartingGtkKeepsNumbersInTheCForm) {
  ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "no X display (make test runs this under Xvfb)";
  // In a child of its own: GTK keeps allocations to the end that the leak checker would
  // report at exit, and _exit skips that check.
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    setenv("LC_ALL", "C.UTF-8", 1);  // what GTK would take LC_NUMERIC from, if it set the locale
    if (!start_gtk(true)) _exit(2);
    char text[16];
    std::snprintf(text, sizeof text, "%.1f", 4.5);
    _exit(std::strcmp(setlocale(LC_NUMERIC, nullptr), "C") == 0 && std::strcmp(text, "4.5") == 0 ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_NE(WEXITSTATUS(status), 2) << "GTK did not start";
  EXPECT_EQ(WEXITSTATUS(status), 0) << "GTK changed the number format";
}

// Whether a GTK dialog is shown now; once one was, the dialogs are told to give up.
bool dialog_was_shown = false;
bool give_up_once_shown() {
  GList* windows = gtk_window_list_toplevels();
  for (GList* w = windows; w; w = w->next)
    if (GTK_IS_DIALOG(w->data) && gtk_widget_get_visible(GTK_WIDGET(w->data))) dialog_was_shown = true;
  g_list_free(windows);
  return dialog_was_shown;
}

// A dialog told to give up closes as if cancelled, without anyone answering it.
TEST(GtkDesktop, AnOpenDialogToldToGiveUpIsCancelled) {
  ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "no X display (make test runs this under Xvfb)";
  const auto folder = std::filesystem::temp_directory_path();
  pid_t pid = fork();  // GTK's allocations kept to the end, as above
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    ::alarm(60);  // a dialog that waits for an answer ends the child instead of the test run
    if (!start_gtk(true)) _exit(2);
    Desktop desktop = gtk_desktop(nullptr, give_up_once_shown);
    const FileDialogRequest book{{{"Vexlen", {"orrincomic"}}}, "Untitled.orrincomic", folder};
    int code = 0;
    for (auto& ask : {desktop.open_file, desktop.save_file, desktop.pick_folder}) {
      dialog_was_shown = false;
      ++code;
      if (ask(book) || !dialog_was_shown) _exit(10 + code);
    }
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status)) << "a dialog stayed open";
  EXPECT_NE(WEXITSTATUS(status), 2) << "GTK did not start";
  EXPECT_EQ(WEXITSTATUS(status), 0) << "dialog " << WEXITSTATUS(status) - 10
                                    << " (open, save, folder) answered a path or was never shown";
}

}  // namespace
}  // namespace vx

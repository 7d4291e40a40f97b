#include "ui/app/desktop_gtk.h"

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace vx

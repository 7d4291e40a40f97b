// The real program in a real window: Ctrl+S opens the desktop's save dialog and writes the
// book where the user typed; a picture offered on the clipboard is pasted onto the page
// with Ctrl+V, which makes the book unsaved until the next Ctrl+S.
#include <gtest/gtest.h>  // before Xlib, whose macros (None, Bool) it would trip on

#include <fstream>

#include "core/drawing/page_pixmap.h"
#include "core/export/decode_image.h"
#include "core/model/base64.h"
#include "core/model/project_file.h"
#include "core/model/sample_books.h"
#include "window_test_support.h"

namespace vx {
namespace {

using namespace window_testing;

const Rgb MAGENTA{250, 0, 250};

std::filesystem::path write_magenta_png(const std::filesystem::path& file) {
  auto pixmap = PagePixmap::create(64, 48);
  pixmap->fill(Rgba8{250, 0, 250, 255});
  auto png = encode_png(*pixmap);
  std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(png->data()), png->size());
  return file;
}

TEST(BookFilesWindow, SaveThroughTheDialogThenPasteAPicture) {
  ASSERT_NE(std::getenv("VX_PROGRAM"), nullptr) << "VX_PROGRAM names the vexlen binary";
  Display* d = open_display();
  ASSERT_NE(d, nullptr) << "no X display (make test runs this under Xvfb)";
  auto dir = fresh_test_dir("book_files_window");
  ChildProcess program = start_program(dir / "home");
  ASSERT_GT(program.pid, 0);

  std::optional<Window> win;
  ASSERT_TRUE(wait_until([&] { return !program.running() || (win = find_program_window(d, program.pid)); }, 90));
  ASSERT_TRUE(win) << "no window appeared";
  ASSERT_TRUE(wait_until([&] { return window_title(d, *win) == "Vexlen — Aerolark"; }))
      << window_title(d, *win);

  // Ctrl+S on a book without a path: the save dialog, with a path typed into its name field.
  ASSERT_TRUE(focus_window(*win));
  ASSERT_TRUE(send_keys("ctrl+s"));
  // The dialog: another window of the program, transient for the editor's.
  std::optional<Window> dialog;
  ASSERT_TRUE(wait_until([&] {
    std::vector<Window> windows;
    program_windows(d, DefaultRootWindow(d), program.pid, 200, 150, windows);
    for (Window w : windows) {
      Window parent = 0;
      if (w != *win && XGetTransientForHint(d, w, &parent) && parent == *win) dialog = w;
    }
    return dialog.has_value();
  })) << (find_other_window(d, program.pid, *win) ? "the dialog is not transient for the editor" : "no save dialog");
  auto book = dir / "saved" / "Aerolark copy";  // no extension: the dialog adds it
  std::filesystem::create_directories(book.parent_path());
  ASSERT_TRUE(focus_window(*dialog));
  ASSERT_TRUE(send_keys("ctrl+a"));
  ASSERT_TRUE(type_text(book.string()));
  ASSERT_TRUE(send_keys("Return"));
  auto saved_path = dir / "saved" / "Aerolark copy.orrincomic";
  ASSERT_TRUE(wait_until([&] { return std::filesystem::exists(saved_path); })) << "nothing was written";
  auto saved = load_project(saved_path);
  ASSERT_TRUE(saved.has_value()) << saved.error();
  ComicProject sample = build_aerolark_sample();
  EXPECT_EQ(saved->title, "Aerolark");
  ASSERT_EQ(saved->pages.size(), sample.pages.size());
  size_t pictures = saved->pages[0].placed_images.size();

  // A picture on the clipboard, pasted with Ctrl+V: on the page, and the book unsaved.
  ChildProcess clip = offer_clipboard(write_magenta_png(dir / "magenta.png"), "image/png");
  ASSERT_TRUE(wait_until([&] { return !find_other_window(d, program.pid, *win); })) << "the dialog stayed";
  ASSERT_TRUE(focus_window(*win));
  // Keys that reach the editor while it is still closing the dialog are dropped on purpose,
  // and the dialog's window may be gone before that: press again while nothing came of it.
  bool pasted = false;
  for (int attempt = 0; attempt < 5 && !pasted; ++attempt) {
    ASSERT_TRUE(send_keys("ctrl+v"));
    pasted = wait_until([&] { return window_title(d, *win) == "Vexlen — Aerolark *"; }, 5);
  }
  EXPECT_TRUE(pasted) << window_title(d, *win);
  size_t magenta = 0;
  EXPECT_TRUE(wait_until([&] {
    WindowImage img = grab_window(d, *win);
    // The canvas: between the tool rail with the page strip (200 points) and the inspector.
    magenta = img ? img.count(MAGENTA, 200, 46, img.width - 302, img.height - 28, 12) : 0;
    return magenta > 5000;
  })) << "magenta pixels on the canvas: " << magenta;

  // The second Ctrl+S writes to the same file without asking.
  ASSERT_TRUE(send_keys("ctrl+s"));
  EXPECT_TRUE(wait_until([&] { return window_title(d, *win) == "Vexlen — Aerolark"; })) << window_title(d, *win);
  EXPECT_FALSE(find_other_window(d, program.pid, *win)) << "a dialog for a book with a path";
  auto again = load_project(saved_path);
  ASSERT_TRUE(again.has_value()) << again.error();
  ASSERT_GE(again->pages[0].placed_images.size(), pictures + 1);  // two when a slow paste was pressed again
  auto png = base64_decode(again->pages[0].placed_images.back().data_b64.view());
  ASSERT_TRUE(png.has_value());
  auto picture = decode_image_bytes(*png);
  ASSERT_TRUE(picture.has_value());
  EXPECT_EQ(picture->width, 64u);
  EXPECT_EQ(picture->height, 48u);

  clip.stop();
  EXPECT_EQ(program.stop(), 0) << "a saved book closes at once, cleanly";
  XCloseDisplay(d);
}

// The open dialog starts in the open book's folder, not in the folder the program was
// started from: a bare file name typed into it opens the book beside the open one.
TEST(BookFilesWindow, TheOpenDialogStartsInTheOpenBooksFolder) {
  ASSERT_NE(std::getenv("VX_PROGRAM"), nullptr) << "VX_PROGRAM names the vexlen binary";
  Display* d = open_display();
  ASSERT_NE(d, nullptr) << "no X display (make test runs this under Xvfb)";
  auto dir = fresh_test_dir("open_dialog_folder");
  auto shelf = dir / "two books";
  std::filesystem::create_directories(shelf);
  for (const char* title : {"First", "Second"}) {
    ComicProject book = build_aerolark_sample();
    book.title = title;
    ASSERT_TRUE(save_project(book, shelf / (std::string(title) + ".orrincomic")));
  }
  ChildProcess program = start_program(dir / "home", {.args = {(shelf / "First.orrincomic").string()}});
  ASSERT_GT(program.pid, 0);
  std::optional<Window> win;
  ASSERT_TRUE(wait_until([&] { return !program.running() || (win = find_program_window(d, program.pid)); }, 90));
  ASSERT_TRUE(win) << "no window appeared";
  ASSERT_TRUE(wait_until([&] { return window_title(d, *win) == "Vexlen — First"; })) << window_title(d, *win);

  ASSERT_TRUE(focus_window(*win));
  ASSERT_TRUE(send_keys("ctrl+o"));
  std::optional<Window> dialog;
  ASSERT_TRUE(wait_until([&] { return (dialog = find_other_window(d, program.pid, *win)).has_value(); }, 30))
      << "no open dialog";
  ASSERT_TRUE(focus_window(*dialog));
  ASSERT_TRUE(send_keys("ctrl+l"));  // the location field, relative to the dialog's folder
  ASSERT_TRUE(type_text("Second.orrincomic"));
  ASSERT_TRUE(send_keys("Return"));
  EXPECT_TRUE(wait_until([&] { return window_title(d, *win) == "Vexlen — Second"; }, 30)) << window_title(d, *win);

  program.kill_now();
  XCloseDisplay(d);
}

}  // namespace
}  // namespace vx

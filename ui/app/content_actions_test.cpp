/*
 * Drives EditorApp's adding, importing and pasting actions through a headless interface, with
 * clipboard contents and dialog answers supplied by `ui.desktop` and dropped files by a
 * ShellFrame. The tests then check the page, the selection, the undo stack and the status line.
 * Picture work runs on a worker, so tests that look at the page right after a call depend on the
 * app waiting for the job, while one test sets that wait to zero to observe the time in between.
 * Refusals are checked by what stays unchanged as well as by their message.
 */
#include <sys/stat.h>

#include <future>
#include <thread>

#include <cairo-pdf.h>
#include <fmt/format.h>
#include <gtest/gtest.h>

#include "core/export/decode_image.h"
#include "core/export/pdf_import.h"
#include "core/export/picture_cache.h"
#include "core/model/base64.h"
#include "core/model/builtin_pictures.h"
#include "ui/app/app_test_support.h"
#include "ui/app/content_actions.h"
#include "ui/app/editor_app.h"

namespace vx {
namespace {

// Frames are fractions of the page size computed in floating point, so 1152 x 0.28 need not come
// out as exactly 322.56; hence the tolerance.
void expect_rect(const CanvasRect& r, double x, double y, double w, double h) {
  EXPECT_NEAR(r.origin.x, x, 1e-9);
  EXPECT_NEAR(r.origin.y, y, 1e-9);
  EXPECT_NEAR(r.size.width, w, 1e-9);
  EXPECT_NEAR(r.size.height, h, 1e-9);
}

std::string to_bytes(std::span<const uint8_t> s) { return std::string(s.begin(), s.end()); }

// The buffer holds w x h x 4 bytes, 24 for a 3 x 2 picture, which is the least that
// paste_clipboard accepts for that size.
ClipboardImage solid_image(uint32_t w, uint32_t h) {
  ClipboardImage img{w, h, {}};
  for (uint32_t i = 0; i < w * h; ++i) img.rgba.insert(img.rgba.end(), {250, 20, 200, 255});
  return img;
}

// The order of the members matters: the settings folder is made before the app that reads it, and
// `ui`, declared before `app`, is destroyed after it.
struct Content : ::testing::Test {
  std::filesystem::path settings = testing::fresh_settings_dir();
  std::filesystem::path dir = testing::test_files_dir() / "content";
  testing::HeadlessUi ui;
  EditorApp app = ui.make_app();

  void SetUp() override {
    app.install_project(ComicProject::create("Test"), std::nullopt);  // 768 x 1152 pages
    std::filesystem::create_directories(dir);
  }
  // Looked up anew on each call, because add_page changes the current page and can move the pages
  // in memory.
  ComicPage& page() { return app.project.pages[app.current_page]; }
  // Gives an empty string both for no status and for an empty one; tests that need the difference
  // look at app.status itself.
  std::string status() { return app.status ? app.status->text : ""; }
};

TEST_F(Content, AddPagePanelAndElement) {
  app.add_page();
  EXPECT_EQ(app.project.pages.size(), 2u);
  EXPECT_EQ(app.current_page, 1u);
  EXPECT_EQ(page().name, "Page 2");
  EXPECT_EQ(app.current_layer, 2u);
  EXPECT_TRUE(app.fit_requested);

  app.add_panel();
  ASSERT_EQ(page().panels.size(), 1u);
  // On the 768 x 1152 page this is 768 x 0.25, 1152 x 0.28, 768 x 0.5 and 1152 x 0.34.
  expect_rect(page().panels[0].frame, 192, 322.56, 384, 391.68);
  EXPECT_EQ(app.selected_panel, page().panels[0].id);
  EXPECT_EQ(app.inspector_tab, InspectorTab::Panels);

  app.add_element(ElementKind::Balloon);
  ASSERT_EQ(page().elements.size(), 1u);
  // Only the centre is checked, since add_element passes just that and leaves the size to
  // ComicElement::create: 768 x 0.5 = 384 and 1152 x 0.45 = 518.4.
  const CanvasRect& f = page().elements.back().frame;
  EXPECT_NEAR(f.origin.x + f.size.width / 2, 384, 1e-9);
  EXPECT_NEAR(f.origin.y + f.size.height / 2, 518.4, 1e-9);
  EXPECT_EQ(app.selected_element, page().elements.back().id);
  EXPECT_FALSE(app.selected_panel);
  // One snapshot for each of the three actions.
  EXPECT_EQ(app.undo_stack.size(), 3u);
  EXPECT_TRUE(app.dirty);
}

TEST_F(Content, SoundEffectTextFollowsTheChineseInterfacesOnly) {
  std::string own = ComicElement::create(ElementKind::SoundEffect, 0, 0).text;
  // In the order of the language labels, 1 and 2 are the two Chinese interfaces, 3 is Japanese and
  // 0 English. The last two must keep the model's own text.
  for (auto [lang, text] : {std::pair<UiLanguage, std::string>{1, "轰隆！！"}, {2, "轰隆！！"}, {3, own}, {0, own}}) {
    app.ui_lang = lang;
    app.add_element(ElementKind::SoundEffect);
    EXPECT_EQ(page().elements.back().text, text) << int(lang);
  }
}

TEST_F(Content, ProtectedBookRefusesEveryAddition) {
  app.project.protected_from_changes = true;
  // Comparing a copy of the whole book catches a change anywhere in it, not just in the counts.
  ComicProject before = app.project;
  // Gives the paste something to insert; with an empty clipboard an unchanged book would prove
  // nothing about the guard.
  ui.desktop.clipboard_text = "hello";
  app.add_page();
  app.add_panel();
  app.add_element(ElementKind::Caption);
  app.paste_clipboard();
  app.import_art_dialog(std::nullopt);
  app.import_script_dialog();
  EXPECT_EQ(app.project, before);
  EXPECT_TRUE(app.undo_stack.empty());
  EXPECT_TRUE(ui.desktop.open_requests.empty());  // refused before any dialog
  EXPECT_EQ(status(), PROTECTED_BOOK_EN);
}

TEST_F(Content, ImportedPictureFillsTheMiddleOfThePage) {
  auto file = dir / "icon.png";
  testing::write_file(file, to_bytes(APP_ICON_PNG));
  app.import_art(file, std::nullopt);
  ASSERT_EQ(page().placed_images.size(), 1u);
  const ComicPlacedImage& img = page().placed_images[0];
  // The margins are equal on opposite sides, which centres the frame: 0.14 + 0.72 + 0.14 = 1
  // across and 0.26 + 0.48 + 0.26 = 1 down.
  expect_rect(img.frame, 0.14 * 768, 0.26 * 1152, 0.72 * 768, 0.48 * 1152);
  EXPECT_EQ(img.data_b64.str(), base64_encode(to_bytes(APP_ICON_PNG)));  // the file's own bytes
  EXPECT_FALSE(img.panel_id);
  EXPECT_EQ(img.opacity, 1.0);
  EXPECT_EQ(img.zoom, 1.0);
  EXPECT_EQ(status(), "Imported artwork onto page");

  // The target panel wins over the selected one.
  Uuid target = Uuid::create(), selected = Uuid::create();
  // Neither id belongs to a panel of this page; the test only follows which of the two the picture
  // is given.
  app.selected_panel = selected;
  app.import_art(file, target);
  EXPECT_EQ(page().placed_images.back().panel_id, target);
  EXPECT_EQ(status(), "Artwork clipped inside panel (aspect preserved)");
  app.import_art(file, std::nullopt);
  EXPECT_EQ(page().placed_images.back().panel_id, selected);
}

// A picture that takes long to decode holds no frame: the user goes on meanwhile, and the
// picture lands on the page it was asked for, as one undo step of its own.
TEST_F(Content, PicturesDecodeOnAWorkerAndLandOnThePageAskedFor) {
  auto file = dir / "icon.png";
  testing::write_file(file, to_bytes(APP_ICON_PNG));
  ui.desktop.clipboard_image = solid_image(3, 2);
  struct Case {
    bool pasted;
    const char* meanwhile;  // the status line while it decodes
    const char* landed;
  } cases[] = {{false, "Reading icon.png…", "Imported artwork onto page"}, {true, "", "Pasted screenshot/image"}};
  for (const Case& c : cases) {
    app.install_project(ComicProject::create("Test"), std::nullopt);
    app.status.reset();
    std::promise<void> release;
    // A shared future can be copied into the decoder, which a plain one cannot.
    auto released = release.get_future().share();
    // Blocks until the promise is fulfilled below, so the job stays unfinished for as long as the
    // test needs.
    app.picture_decoders.import = [released](const SharedText& text) {
      released.wait();
      return cached_picture_or_reason(text, PictureText::Base64);
    };
    // With no wait the action returns while the job is still running.
    app.job_wait = std::chrono::milliseconds(0);
    if (c.pasted) {
      app.paste_clipboard();
    } else {
      ShellFrame drop;
      drop.dropped_files = {file};
      ui.frame(app, drop);
    }
    EXPECT_EQ(status(), c.meanwhile);
    app.add_page();  // the user goes on on another page
    for (int i = 0; i < 3; ++i) ui.frame(app);
    EXPECT_TRUE(app.project.pages[0].placed_images.empty());
    // Counted after add_page has pushed its own snapshot, so the landing picture must account for
    // exactly one more.
    size_t steps = app.undo_stack.size();

    release.set_value();
    // Finished jobs are collected by frames, so the loop keeps drawing them. The bound of 2000
    // rounds ends the test with a failure if the job never arrives.
    for (int i = 0; i < 2000 && !app.picture_imports.empty(); ++i) {
      ui.frame(app);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(app.picture_imports.empty());
    ASSERT_EQ(app.project.pages[0].placed_images.size(), 1u) << c.landed;
    EXPECT_TRUE(app.project.pages[1].placed_images.empty());
    EXPECT_EQ(app.undo_stack.size(), steps + 1);
    EXPECT_EQ(status(), c.landed);
    // Undo takes back the picture alone; the page added in the meantime stays, because its
    // snapshot is the older one.
    app.undo();
    EXPECT_TRUE(app.project.pages[0].placed_images.empty());
    EXPECT_EQ(app.project.pages.size(), 2u);
  }
}

TEST_F(Content, RefusedFilesCostNoSnapshotAndAreNeverReadWhole) {
  auto text = dir / "notes.txt";
  testing::write_file(text, "not a picture");
  auto fifo = dir / "stream.mp4";
  // mkfifo fails on a name that exists, so a FIFO left by an earlier run has to go first.
  std::filesystem::remove(fifo);
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);  // opened blocking, this read would never end
  std::filesystem::create_directories(dir / "folder.png");
  for (const auto& path : {text, fifo, dir / "folder.png"}) {
    // Cleared for each path, so the message of the previous round cannot pass for this one.
    app.status.reset();
    app.import_art(path, std::nullopt);
    EXPECT_EQ(status(), "Unsupported or corrupt image/PSD") << path;
  }
  app.status.reset();
  app.import_art(dir / "missing.png", std::nullopt);  // unreadable: silent
  EXPECT_FALSE(app.status);
  EXPECT_TRUE(app.undo_stack.empty());
  EXPECT_TRUE(page().placed_images.empty());
}

TEST_F(Content, DroppedFilesThatAreNoPicturesAreRefusedUnread) {
  auto fifo = dir / "clip.mp4";
  std::filesystem::remove(fifo);
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  auto huge_png = dir / "huge.png", huge_pdf = dir / "huge.pdf";
  for (const auto& f : {huge_png, huge_pdf}) {
    testing::write_file(f, "");
    // One byte over the limit, because a file of exactly 1 << 30 bytes is still accepted.
    std::filesystem::resize_file(f, MAX_IMPORT_FILE_BYTES + 1);  // sparse: nothing is written
  }
  // Unsaved work is set up first, so the title check at the end shows that no refused drop
  // replaced the book.
  app.push_undo();
  app.project.title = "Unsaved";
  app.mark_changed();
  for (const auto& path : {fifo, huge_png}) {
    app.status.reset();
    ShellFrame drop;
    drop.dropped_files = {path};
    ui.frame(app, drop);
    EXPECT_EQ(status(), "Unsupported or corrupt image/PSD") << path;
  }
  ShellFrame drop;
  drop.dropped_files = {huge_pdf};
  ui.frame(app, drop);
  EXPECT_EQ(status(), "Failed to read PDF: the file is larger than 1073741824 bytes");
  app.ui_lang = 1;
  ui.frame(app, drop);
  EXPECT_EQ(status(), "读取 PDF 失败：文件大于 1073741824 字节");
  app.ui_lang = 0;
  // The size is checked before the import path is set, so a refused PDF leaves no page import
  // open.
  EXPECT_FALSE(app.pdf_import_path);
  EXPECT_EQ(app.project.title, "Unsaved");
  EXPECT_TRUE(page().placed_images.empty());
  std::filesystem::remove(huge_png);
  std::filesystem::remove(huge_pdf);
}

TEST_F(Content, ImportDialogSendsPdfsInAnyCaseToPageImport) {
  // The upper-case extension is deliberate: the dialog action must fold the case before it chooses
  // between page import and picture import.
  auto pdf = dir / "scan.PDF";
  cairo_surface_t* s = cairo_pdf_surface_create(pdf.c_str(), 200, 300);
  cairo_t* cr = cairo_create(s);
  cairo_show_page(cr);
  cairo_show_page(cr);
  // The context holds a reference to the surface, so both are released. The last release finishes
  // the PDF, which must happen before the app opens it.
  cairo_destroy(cr);
  cairo_surface_destroy(s);

  ui.desktop.open_answers.push_back(pdf);
  app.import_art_dialog(std::nullopt);
  ASSERT_EQ(ui.desktop.open_requests.size(), 1u);
  const FileFilter& filter = ui.desktop.open_requests[0].filters.at(0);
  EXPECT_EQ(filter.name, "Images / SVG / PSD / PDF");
  EXPECT_EQ(filter.extensions,
            (std::vector<std::string>{"png", "jpg", "jpeg", "webp", "bmp", "svg", "psd", "pdf"}));
  EXPECT_EQ(app.pdf_import_path, pdf);
  EXPECT_EQ(app.pdf_page_count, 2u);
  EXPECT_EQ(app.pdf_page_index, 0u);
  EXPECT_TRUE(page().placed_images.empty());

  app.pdf_import_path.reset();
  testing::write_file(dir / "fake.pdf", "not a pdf");
  app.open_pdf_import(dir / "fake.pdf");
  EXPECT_FALSE(app.pdf_import_path);
  // The expected text comes from the page counter itself, which shows that its error reaches the
  // status line unchanged.
  EXPECT_EQ(status(), count_pdf_pages((dir / "fake.pdf").string()).error());
}

TEST_F(Content, PastePrefersThePicture) {
  ui.desktop.clipboard_image = solid_image(3, 2);
  ui.desktop.clipboard_text = "also text";
  Uuid panel = Uuid::create();
  app.selected_panel = panel;
  app.paste_clipboard();
  ASSERT_EQ(page().placed_images.size(), 1u);
  EXPECT_TRUE(page().elements.empty());
  const ComicPlacedImage& img = page().placed_images[0];
  expect_rect(img.frame, 0.175 * 768, 0.29 * 1152, 0.65 * 768, 0.42 * 1152);
  EXPECT_EQ(img.panel_id, panel);
  auto png = base64_decode(img.data_b64.view());
  ASSERT_TRUE(png.has_value());
  // The pixels are compared after decoding, since the same picture can be encoded as PNG in
  // different ways.
  auto decoded = decode_image_bytes(*png);
  ASSERT_TRUE(decoded.has_value());
  EXPECT_EQ(decoded->pixels, solid_image(3, 2).rgba);
  EXPECT_EQ(status(), "Pasted screenshot/image");
}

// Translucent pixels keep their values: no trip through premultiplied colour on the way in.
TEST_F(Content, PastedPictureKeepsItsBytes) {
  // Low alphas make a detour visible: 200 at alpha 10 would be premultiplied to 8 and come back as
  // 204.
  ClipboardImage img{2, 2, {200, 100, 50, 10, 1, 2, 3, 1, 255, 254, 253, 128, 9, 8, 7, 255}};
  ui.desktop.clipboard_image = img;
  app.paste_clipboard();
  ASSERT_EQ(page().placed_images.size(), 1u);
  auto png = base64_decode(page().placed_images[0].data_b64.view());
  ASSERT_TRUE(png.has_value());
  auto decoded = decode_image_bytes(*png);
  ASSERT_TRUE(decoded.has_value());
  EXPECT_EQ(decoded->pixels, img.rgba);
}

// A picture the page decoder would never draw is refused with its size and the limit, and
// costs no snapshot; a desktop may hand over only the size of one that large.
TEST_F(Content, OversizedClipboardPictureIsRefusedWithItsReason) {
  // This one breaks the side limit by a single pixel while its 65536 pixels are far below the
  // pixel limit. The next has both sides within the limit but 900000000 pixels, and no bytes at
  // all, so the size must be judged before the buffer.
  ClipboardImage too_wide{65536, 1, std::vector<uint8_t>(65536 * 4, 255)};
  ClipboardImage huge_unread{30000, 30000, {}};
  for (const auto& [img, text] :
       {std::pair{too_wide, "65536 x 1"}, std::pair{huge_unread, "30000 x 30000"}}) {
    ui.desktop.clipboard_image = img;
    ui.desktop.clipboard_text = "text is not pasted instead";
    size_t snapshots = app.undo_stack.size();
    app.paste_clipboard();
    EXPECT_TRUE(page().placed_images.empty());
    EXPECT_TRUE(page().elements.empty() || page().elements.back().text != "text is not pasted instead");
    EXPECT_EQ(app.undo_stack.size(), snapshots);
    EXPECT_EQ(status(), fmt::format("Clipboard picture is too large to paste: {} pixels (at most 134217728 pixels, "
                                    "65535 on a side)",
                                    text));
  }
}

TEST_F(Content, InvalidUtf8OnTheClipboardPastesReplacementCharacters) {
  // The literal is split because a `b` directly after \xFF would be read as part of the hex
  // escape. The closing \xC3 is a lead byte with nothing after it, so it is invalid too.
  ui.desktop.clipboard_text = "a\xFF" "b\xC3";
  app.paste_clipboard();
  ASSERT_FALSE(page().elements.empty());
  EXPECT_EQ(page().elements.back().text, "a\uFFFD" "b\uFFFD");
}

TEST_F(Content, PastedTextBecomesPlainText) {
  ClipboardImage short_of_bytes = solid_image(3, 2);
  // Leaves 23 bytes where 3 x 2 x 4 = 24 are needed, so the paste goes on to the text.
  short_of_bytes.rgba.pop_back();
  ui.desktop.clipboard_image = short_of_bytes;  // counts as no picture
  ui.desktop.clipboard_text = "  Hello there\n";
  Uuid panel = Uuid::create();
  app.selected_panel = panel;
  app.paste_clipboard();
  EXPECT_TRUE(page().placed_images.empty());
  ASSERT_FALSE(page().elements.empty());
  const ComicElement& e = page().elements.back();
  EXPECT_EQ(e.kind, ElementKind::PlainText);
  EXPECT_EQ(e.text, "Hello there");
  EXPECT_NEAR(e.frame.origin.x + e.frame.size.width / 2, 384, 1e-9);
  EXPECT_NEAR(e.frame.origin.y + e.frame.size.height / 2, 576, 1e-9);
  EXPECT_EQ(app.selected_element, e.id);
  EXPECT_EQ(app.selected_panel, panel);  // left as it was
  EXPECT_EQ(status(), "Pasted plain text");

  size_t snapshots = app.undo_stack.size();
  // Trims to nothing, and the trimming comes before the snapshot, so the undo stack must not grow.
  ui.desktop.clipboard_text = " \n\t ";
  app.paste_clipboard();
  EXPECT_EQ(status(), "Clipboard has no image or text");
  EXPECT_EQ(app.undo_stack.size(), snapshots);
}

TEST_F(Content, ScriptImport) {
  auto script = dir / "script.txt";
  testing::write_file(script, "\xEF\xBB\xBFSCENE: Rooftop at dawn\nMIRA: Hello\nMIRA: Hello\n");
  // Taken before the import, so the test does not depend on a new book's script being empty; it is
  // also the index of the first imported line.
  size_t beats = app.project.script.size();
  ui.desktop.open_answers.push_back(script);
  app.import_script_dialog();
  EXPECT_EQ(ui.desktop.open_requests.at(0).filters.at(0).name, "Text Script");
  EXPECT_EQ(ui.desktop.open_requests.at(0).filters.at(0).extensions, (std::vector<std::string>{"txt", "md"}));
  ASSERT_EQ(app.project.script.size(), beats + 2);
  const ScriptBeat& first = app.project.script[beats];
  EXPECT_EQ(first.type, BeatType::Scene);  // the byte-order mark is not part of the line
  EXPECT_EQ(first.content, "Rooftop at dawn");
  // Of the three lines, the second "MIRA: Hello" repeats the first: two added, one skipped.
  EXPECT_EQ(status(), "Imported 2 script lines (1 duplicates skipped)");

  app.ui_lang = 2;
  ui.desktop.open_answers.push_back(script);
  app.import_script_dialog();  // everything already there: still reported
  EXPECT_EQ(status(), "已导入 0 条剧本（跳过 3 条重复）");

  // The bytes 0xFF and 0xFE occur in no valid UTF-8 text. The check runs before push_undo, so the
  // refusal costs no snapshot.
  testing::write_file(dir / "bad.txt", "MIRA: \xFF\xFE");
  size_t snapshots = app.undo_stack.size();
  app.status.reset();
  ui.desktop.open_answers.push_back(dir / "bad.txt");
  app.import_script_dialog();
  EXPECT_EQ(status(), "剧本文件不是有效的 UTF-8 文本：未导入任何内容");  // still the Chinese interface
  EXPECT_EQ(app.undo_stack.size(), snapshots);
}

}  // namespace
}  // namespace vx

/*
 * Drives the lettering card of the Panels tab through simulated clicks and checks the book, the
 * preferences and the status text afterwards. The fixture leaves one selected caption on the page;
 * a test adds what else it needs, draws the tab with show(), clicks widgets by their probe names
 * and reads the model back. File dialogs are answered from a queue filled before the click, so an
 * import runs without a real dialog. The last test calls first_characters directly and needs no
 * window.
 */
#include <sys/stat.h>

#include <cmath>
#include <vector>

#include "ui/inspector/inspector_sections.h"

#include "ui/inspector/inspector_test_support.h"

namespace vx {
namespace {

// The selection is stored by id, so a test may change the element's kind or append others and the
// first element stays selected.
struct LetteringCard : testing::InspectorTest {
  LetteringCard() {
    page().elements.clear();
    page().elements.push_back(ComicElement::create(ElementKind::Caption, 200, 200));
    app.selected_element = element().id;
  }
  // Looks the element up anew on each call. A reference kept across a push_back on the page's
  // elements could dangle, so the tests call this again instead.
  ComicElement& element(size_t i = 0) { return page().elements[i]; }
  // Writes the bytes of a real font under the wanted name. A font name expected by a test, such as
  // "Inky", therefore has to come from the file name and not from the font's data.
  std::filesystem::path font_file(const std::string& name) {
    auto path = testing::test_files_dir() / name;
    auto bytes = app.font_set.bebas_neue->bytes();
    testing::write_file(path, std::string(bytes.begin(), bytes.end()));
    return path;
  }
};

// The selected caption is the source and is not counted. The 2 in the status are the unlocked
// caption on page two and the second caption on page one; the locked caption and the balloon are
// passed over.
TEST_F(LetteringCard, ApplyStyleReachesEveryPageAndMarksIt) {
  ComicPage second = ComicPage::create(2);
  for (int i = 0; i < 2; ++i) second.elements.push_back(ComicElement::create(ElementKind::Caption, 100, 100 + i));
  second.elements[1].is_locked = true;
  second.elements.push_back(ComicElement::create(ElementKind::Balloon, 300, 300));
  app.project.pages.push_back(second);
  page().elements.push_back(ComicElement::create(ElementKind::Caption, 400, 400));
  element().fill_hex = "#123456";
  uint64_t revision = app.page_revisions[second.id];

  show(InspectorTab::Panels);
  ASSERT_TRUE(click("Apply Style to All Matching"));
  EXPECT_EQ(status(), "Updated 2 matching elements");
  const auto& other = app.project.pages[1].elements;
  EXPECT_EQ(other[0].fill_hex, "#123456");
  EXPECT_NE(other[1].fill_hex, "#123456");  // locked
  EXPECT_NE(other[2].fill_hex, "#123456");  // another kind
  EXPECT_EQ(element(1).fill_hex, "#123456");
  EXPECT_GT(app.page_revisions[second.id], revision);  // drawn again
  // One undo takes the style back on the other page too. The element is reached through
  // app.project again, not through `other`, so the check does not depend on that reference
  // outliving the undo.
  app.undo();
  EXPECT_NE(app.project.pages[1].elements[0].fill_hex, "#123456");
}

TEST_F(LetteringCard, FontImportedTwiceIsListedAndStoredOnce) {
  auto path = font_file("Inky.ttf");
  // One answer for each click: the same path is picked twice.
  ui.desktop.open_answers = {path, path};
  show(InspectorTab::Panels);
  ASSERT_TRUE(click("+ TTF"));
  ASSERT_TRUE(click("+ TTF"));
  EXPECT_EQ(status(), "Imported font: Inky");
  EXPECT_EQ(ui.desktop.open_requests.at(0).filters.at(0).extensions, (std::vector<std::string>{"ttf", "otf", "ttc"}));
  // Read back through load_prefs, so this checks what was saved and not just the list in memory.
  EXPECT_EQ(load_prefs().custom_font_paths, std::vector<std::filesystem::path>{path});
  ASSERT_TRUE(element().typography.has_value());
  EXPECT_EQ(element().typography->font_name, "Inky");
  EXPECT_EQ(element().typography->padding, 12);  // the defaults around the one change

  ASSERT_TRUE(click("el_font_cb"));
  EXPECT_EQ(ui.probe.count("font Inky"), 1u);
  EXPECT_NE(ui.probe.find("font BebasNeue"), nullptr);
}

TEST_F(LetteringCard, FontThatIsNoRegularFileIsRefusedAndAnUnstorablePathIsNotSaved) {
  auto fifo = testing::test_files_dir() / "font.fifo";
  // mkfifo fails if the name exists, so one left by an earlier run has to go first.
  std::filesystem::remove(fifo);
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  ui.desktop.open_answers = {fifo};
  show(InspectorTab::Panels);
  ASSERT_TRUE(click("+ TTF"));  // would block forever reading a FIFO
  EXPECT_EQ(status(), "Failed to read font: not a regular file");
  auto huge = testing::test_files_dir() / "Huge.ttf";
  testing::write_file(huge, "");
  // 1073741825 bytes, one more than the limit. The check uses `>`, so a file of exactly 1073741824
  // bytes would not be refused for its size.
  std::filesystem::resize_file(huge, (uint64_t(1) << 30) + 1);  // sparse: nothing is written
  ui.desktop.open_answers = {huge};
  ASSERT_TRUE(click("+ TTF"));
  EXPECT_EQ(status(), "Failed to read font: the file is larger than 1073741824 bytes");
  std::filesystem::remove(huge);

  // The byte 0xFF never occurs in UTF-8, so this path fails is_valid_utf8. The escape ends at the
  // dot; a hex digit right after it would be read as part of the escape.
  auto odd = font_file("Odd\xff.ttf");
  ui.desktop.open_answers = {odd};
  ASSERT_TRUE(click("+ TTF"));
  EXPECT_EQ(element().typography->font_name, "CustomFont");  // usable this session
  EXPECT_TRUE(app.prefs.custom_font_paths.empty());
  show(InspectorTab::Brush);
  ASSERT_TRUE(click("Marker"));
  EXPECT_EQ(load_prefs().brush.tip, BrushTip::Marker);  // later saves still land
}

TEST_F(LetteringCard, LockedElementShowsOnlyTheUnlockRow) {
  element().is_locked = true;
  show(InspectorTab::Panels);
  EXPECT_EQ(ui.probe.find("##element_text"), nullptr);
  EXPECT_EQ(ui.probe.find("Delete"), nullptr);
  // The full card has to be back after this click alone, with no further show().
  ASSERT_TRUE(click("Unlock"));
  EXPECT_FALSE(element().is_locked);
  EXPECT_NE(ui.probe.find("##element_text"), nullptr);
}

TEST_F(LetteringCard, BridgeRowLinksAndUnlinksBalloonsOnly) {
  show(InspectorTab::Panels);
  EXPECT_EQ(ui.probe.find("link_bub_cb"), nullptr);  // a caption
  // Changed in place: the id, and with it the selection, stays the same.
  element().kind = ElementKind::Balloon;
  page().elements.push_back(ComicElement::create(ElementKind::Balloon, 400, 400));
  // Longer than a link label holds: 18 characters of it are "Twenty-one letters".
  page().elements[1].text = "Twenty-one letters!! and more";
  show(InspectorTab::Panels);
  ASSERT_TRUE(click("link_bub_cb"));
  // The 0 counts link targets, not elements of the page. The selected element 0 is left out of the
  // targets, so the first target is element 1.
  ASSERT_TRUE(click("link 0"));
  ASSERT_TRUE(element(0).join_id.has_value());
  EXPECT_EQ(element(0).join_id, element(1).join_id);
  // Unlinking from one balloon must clear the partner's join_id as well.
  ASSERT_TRUE(click("Unlink"));
  EXPECT_FALSE(element(0).join_id.has_value());
  EXPECT_FALSE(element(1).join_id.has_value());
}

TEST_F(LetteringCard, VerticalLetteringStartsFromTheDefaults) {
  element().typography.reset();
  show(InspectorTab::Panels);
  ASSERT_TRUE(click("Vertical Text (Manga 縦書き)"));
  // Compares the whole options value, so a field other than `vertical` that strays from the
  // defaults fails the test too.
  LetterOptions want = LetterOptions::create_default();
  want.vertical = true;
  EXPECT_EQ(element().typography, want);
  EXPECT_EQ(app.undo_stack.size(), 1u);
}

TEST_F(LetteringCard, DeleteRemovesTheElementAndTheSelection) {
  show(InspectorTab::Panels);
  ASSERT_TRUE(click("Delete"));
  EXPECT_TRUE(page().elements.empty());
  EXPECT_FALSE(app.selected_element.has_value());
}

// A drag slower than one unit a frame shows the difference: a value rounded to the shown digits
// would stand still and then jump, while the stored one must grow at every step.
TEST_F(LetteringCard, SizeAndRotateStoreWhatThePointerGivesNotTheShownDigits) {
  struct Case {
    const char* label;
    double ComicElement::*field;
  } cases[] = {{"Size##el_size", &ComicElement::font_size}, {"Rotate##el_rotate", &ComicElement::rotation_degrees}};
  show(InspectorTab::Panels);
  for (const auto& c : cases) {
    const ProbedWidget* w = ui.probe.find(c.label);
    ASSERT_NE(w, nullptr) << c.label;
    ImGuiIO& io = ImGui::GetIO();
    // Starts 30% into the widget, leaving room for the seven points of movement to the right. Both
    // coordinates are copied before further frames are drawn.
    float x = w->min.x + (w->max.x - w->min.x) * 0.3f, y = w->center().y;
    io.MousePos = ImVec2(x, y);
    ui.frame(app);
    // The press is first seen by the frame at i = 0, so seen[0] is the value at the starting
    // point.
    io.MouseDown[0] = true;
    std::vector<double> seen;
    for (int i = 0; i < 8; ++i) {  // one point a frame: well under one whole unit each
      io.MousePos = ImVec2(x + i, y);
      ui.frame_keeping_buttons(app);
      seen.push_back(element().*c.field);
    }
    io.MouseDown[0] = false;
    ui.frame(app);
    bool fractional = false;
    // Eight readings give seven comparisons, each strictly greater. At least one reading must also
    // have a fraction, since whole numbers could rise as well.
    for (size_t i = 1; i < seen.size(); ++i) {
      EXPECT_GT(seen[i], seen[i - 1]) << c.label << " step " << i;
      fractional |= seen[i] != std::round(seen[i]);
    }
    EXPECT_TRUE(fractional) << c.label;
  }
}

// The second text has 20 characters of three bytes each. Cutting at 18 bytes would keep six of
// them; counting characters keeps 18, which are 54 bytes.
TEST(LinkTargetLabels, FirstEighteenCharactersNotBytes) {
  EXPECT_EQ(first_characters("abcdefghijklmnopqrstuvwxyz12345", 18), "abcdefghijklmnopqr");
  EXPECT_EQ(first_characters("一二三四五六七八九十一二三四五六七八九十", 18), "一二三四五六七八九十一二三四五六七八");
  EXPECT_EQ(first_characters("", 18), "");
  EXPECT_EQ(first_characters("short", 18), "short");
}

}  // namespace
}  // namespace vx

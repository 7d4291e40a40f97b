/*
 * Checks new pages, JSON reading and writing, duplication, list edits and size bounds. The round
 * trip and duplicate tests start from full_page, whose three pictures cover a link to a panel of
 * the page, a link to no such panel and no link. Where fresh ids must differ, a test first copies
 * the ids across and then compares whole records, so the defaulted equality covers the remaining
 * fields.
 */
#include "core/model/page.h"

#include <cmath>

#include <gtest/gtest.h>

#include "core/model/json.h"

namespace vx {
namespace {

// The columns in the error texts below count these 36 characters, so an id of another length would
// shift them.
constexpr const char* ID = "6f1c0d2e-8a44-4c1e-9b7a-2d8f3e5a9c01";

TEST(ComicPage, NewPage) {
  ComicPage p = ComicPage::create(1);
  EXPECT_EQ(p.name, "Page 1");
  EXPECT_EQ(ComicPage::create(12).name, "Page 12");
  EXPECT_EQ(p.width, 768);
  EXPECT_EQ(p.height, 1152);
  EXPECT_EQ(p.bleed, 0);
  EXPECT_EQ(p.background_hex, "#F3ECD9");
  EXPECT_FALSE(p.paper_gradient || p.background_asset_name || p.background_image || p.clips_ink);
  EXPECT_TRUE(p.panels.empty() && p.elements.empty() && p.placed_images.empty());
  EXPECT_EQ(p.perspective, PerspectiveConfig::create_default());
  EXPECT_EQ(p.reference_guide, ReferenceGuide::create_default());
  ASSERT_EQ(p.layers.size(), 3u);
  // The order matters as well as the names: layers are stored bottom first, so the inks lie over
  // the colour and the sketch.
  const std::pair<const char*, LayerKind> want[] = {
      {"Sketch", LayerKind::Sketch}, {"Color", LayerKind::Color}, {"Inks", LayerKind::Ink}};
  for (size_t i = 0; i < 3; ++i) {
    ComicLayer expect = ComicLayer::create(want[i].first, want[i].second);
    // Each layer gets its own id when created, so the id is taken over before the comparison of
    // the whole layer.
    expect.id = p.layers[i].id;
    EXPECT_EQ(p.layers[i], expect);
  }
  EXPECT_NE(p.layers[0].id, p.layers[1].id);
}

TEST(ComicPage, FileDefaults) {
  // Doubled braces are fmt's escape for a single one. The text holds just the four required
  // fields, so the rest must come from the defaults in json_fields.
  auto p = parse_json<ComicPage>(fmt::format(R"({{"id": "{}", "name": "P", "width": 10, "height": 20}})", ID));
  ASSERT_TRUE(p) << p.error();
  EXPECT_EQ(p->bleed, 0);
  EXPECT_EQ(p->background_hex, "#F3ECD9");
  EXPECT_FALSE(p->paper_gradient || p->background_asset_name || p->background_image || p->clips_ink);
  // Layers are empty here, unlike on a page from ComicPage::create: a file without the key does
  // not gain the three starting layers.
  EXPECT_TRUE(p->panels.empty() && p->elements.empty() && p->placed_images.empty() && p->layers.empty());
  EXPECT_FALSE(p->perspective.snap_enabled);  // the page default, not the perspective key's
  EXPECT_EQ(p->perspective, PerspectiveConfig::create_default());
  EXPECT_EQ(p->reference_guide, ReferenceGuide::create_default());
  auto text = *to_json(*p);
  // An empty optional leaves its key out of the text altogether instead of writing null.
  EXPECT_EQ(text.find("paperGradient"), std::string::npos);
  EXPECT_EQ(text.find("backgroundAssetName"), std::string::npos);
  // A record may also be an array, with values in the order of json_fields. The required fields
  // stand first there, so the array can stop after the fourth value and the others take their
  // defaults.
  EXPECT_EQ(*parse_json<ComicPage>(fmt::format(R"(["{}", "P", 10, 20])", ID)), *p);
}

TEST(ComicPage, ReadingErrors) {
  // Columns can be worked out from the text. In the first case 8 characters precede the id, 36
  // form it, 1 closes it and 14 follow, which puts the closing brace at 59. That object lacks
  // width too, but name is reported because it comes earlier in json_fields. The 15 elements are
  // the fields listed there for ComicPage, so a new field changes that message.
  struct Case {
    std::string text;
    const char* error;
  } cases[] = {
      {fmt::format(R"({{"id": "{}", "height": 1}})", ID), "missing field `name` at line 1 column 59"},
      {fmt::format(R"(["{}", "P", 10])", ID), "invalid length 3, expected struct ComicPage with 15 elements at line 1 column 49"},
      {fmt::format(R"({{"id": "{}", "name": "P", "width": 1, "height": 1, "paperGradient": {{"x": 1}}}})", ID),
       "missing field `top` at line 1 column 110"},
      {fmt::format(R"({{"id": "{}", "name": "P", "width": 1, "height": 1, "paperGradient": ["#fff"]}})", ID),
       "invalid length 1, expected struct PaperGradient with 2 elements at line 1 column 110"},
      {fmt::format(R"({{"id": "{}", "name": "P", "width": 1, "height": 1, "layers": [[]]}})", ID),
       "invalid length 0, expected struct ComicLayer with 15 elements at line 1 column 98"},
      {"[\"not an id\"]", "UUID parsing failed: invalid length: expected 32 or 36 characters, found 9 at line 1 column 12"},
  };
  for (auto& c : cases) {
    // Parsing yields either a page or an error text. A case that reads by mistake compares as
    // "<read>" and so fails with a clear message.
    auto r = parse_json<ComicPage>(c.text);
    EXPECT_EQ(r ? "<read>" : r.error(), c.error) << c.text;
  }
}

// A page with every field and list filled, shared by the round trip and the duplicate tests.
ComicPage full_page() {
  ComicPage p = ComicPage::create(2);
  // These two sizes test number output: 0.1 + 0.2 is the double 0.30000000000000004, not 0.3, so a
  // writer that rounded its digits would break the round trip.
  p.width = 1e-7;
  p.height = 0.1 + 0.2;
  p.bleed = 9;
  p.background_hex = "#000000";
  p.paper_gradient = PaperGradient{"#FFFFFF", "#17263C80"};
  p.background_asset_name = "harbor_dawn";
  // The length 14 is given because a zero byte follows the first eight; without it the string
  // would end there.
  p.background_image = SharedText(std::string("\x89PNG\r\n\x1a\n\0bytes", 14));
  p.clips_ink = true;
  p.perspective = {PerspectiveMode::ThreePoint, {1, 2}, {3, 4}, {5, 6}, true, 7, SymmetryMode::VerticalMirror};
  p.reference_guide = {true, GuideCorner::BottomRight, 0.5, 0.25, SharedText("R0lGODlh")};
  p.panels.push_back(ComicPanel::create({{0, 0}, {100, 100}}, ComicPanelShape::polygon({{0, 0}, {1, 0}, {0.5, 1}})));
  p.panels.push_back(ComicPanel::create({{100, 0}, {100, 100}}, ComicPanelShape::rounded(8)));
  p.panels.back().is_locked = true;
  // The link goes to the second panel, so a duplicate that linked pictures to the first panel
  // would be noticed.
  ComicPlacedImage in_panel{Uuid::create(), SharedText("QUJD"), {{1, 1}, {2, 2}}, 0.5, p.panels[1].id, 2, 3, 4};
  ComicPlacedImage stray = in_panel;
  stray.id = Uuid::create();
  stray.panel_id = Uuid::create();  // names no panel of the page
  ComicPlacedImage loose = in_panel;
  loose.id = Uuid::create();
  loose.panel_id.reset();
  p.placed_images = {in_panel, stray, loose};
  p.layers[2].strokes.push_back({Uuid::create(), BrushTip::Pen, "#17263C", 4.5f, 1, 0.45f, {{1, 2, 0.7f}}});
  // The mask stroke repeats the ink stroke, id included, so equal stroke ids in one layer have to
  // survive reading and duplicating.
  p.layers[2].mask_strokes.push_back(p.layers[2].strokes[0]);
  p.layers[1].patches.push_back({Uuid::create(), 5, 6, "#FF0000", 0.16f, 2, FillSource::Current});
  p.layers[0].drawing_png_b64 = SharedText("iVBORw0KGgo=");
  p.layers[0].is_locked = true;
  ComicElement balloon = ComicElement::create(ElementKind::Balloon, 50, 50);
  balloon.join_id = Uuid::create();
  balloon.script_id = Uuid::create();
  balloon.is_locked = true;
  p.elements = {balloon, ComicElement::create(ElementKind::PlainText, 10, 10)};
  // Both elements share one join id. Duplicating leaves join ids alone, so the two copies stay
  // joined to each other.
  p.elements[1].join_id = balloon.join_id;
  return p;
}

TEST(ComicPage, FullRoundTripLeavesBackgroundPictureOut) {
  ComicPage p = full_page();
  auto text = to_json(p);
  ASSERT_TRUE(text) << text.error();
  // These letters occur in the bytes of background_image, so finding them would mean the picture
  // had been written.
  EXPECT_EQ(text->find("PNG"), std::string::npos);
  size_t hex = text->find("\"backgroundHex\""), gradient = text->find("\"paperGradient\""),
         asset = text->find("\"backgroundAssetName\""), images = text->find("\"placedImages\"");
  // Keys are written in the order of json_fields, with the two optional ones between their
  // neighbours and not at the end.
  EXPECT_TRUE(hex < gradient && gradient < asset && asset < images);
  auto back = parse_json<ComicPage>(*text);
  ASSERT_TRUE(back) << back.error();
  EXPECT_FALSE(back->background_image);
  // The picture cannot come back from the text, so the source drops it as well before the full
  // comparison.
  p.background_image.reset();
  EXPECT_EQ(*back, p);
}

TEST(ComicPage, DuplicateGivesFreshIdsAndFollowsPanels) {
  const ComicPage src = full_page();
  ComicPage copy = src.duplicate();
  // The suffix is added without looking for an earlier one, so a copy of a copy carries it twice.
  EXPECT_EQ(copy.name, "Page 2 Copy");
  EXPECT_EQ(copy.duplicate().name, "Page 2 Copy Copy");
  EXPECT_NE(copy.id, src.id);
  for (size_t i = 0; i < src.panels.size(); ++i) EXPECT_NE(copy.panels[i].id, src.panels[i].id);
  for (size_t i = 0; i < src.layers.size(); ++i) EXPECT_NE(copy.layers[i].id, src.layers[i].id);
  for (size_t i = 0; i < src.elements.size(); ++i) EXPECT_NE(copy.elements[i].id, src.elements[i].id);
  for (size_t i = 0; i < src.placed_images.size(); ++i)
    EXPECT_NE(copy.placed_images[i].id, src.placed_images[i].id);

  EXPECT_EQ(copy.placed_images[0].panel_id, copy.panels[1].id);  // follows the copy of its panel
  EXPECT_EQ(src.placed_images[0].panel_id, src.panels[1].id);
  EXPECT_FALSE(copy.placed_images[1].panel_id);  // named no panel of the page
  EXPECT_FALSE(copy.placed_images[2].panel_id);

  // Everything but those ids is the source's: locks, links, stroke and fill ids, pictures.
  ComicPage same = copy;
  // Undoing the expected changes one by one leaves the equality check to catch further ones, also
  // in fields added to the record later.
  same.id = src.id;
  same.name = src.name;
  for (size_t i = 0; i < src.panels.size(); ++i) same.panels[i].id = src.panels[i].id;
  for (size_t i = 0; i < src.layers.size(); ++i) same.layers[i].id = src.layers[i].id;
  for (size_t i = 0; i < src.elements.size(); ++i) same.elements[i].id = src.elements[i].id;
  for (size_t i = 0; i < src.placed_images.size(); ++i) {
    same.placed_images[i].id = src.placed_images[i].id;
    // The links are put back too, since duplicate redirected the first and cleared the second.
    same.placed_images[i].panel_id = src.placed_images[i].panel_id;
  }
  EXPECT_EQ(same, src);
  // Duplicating works in memory, so it keeps the picture that the JSON form leaves out.
  EXPECT_TRUE(copy.background_image);

  ComicPage without_panels = src;
  without_panels.panels.clear();
  // With no panels the id map stays empty and each picture loses its link. The range is a member
  // of a temporary page; the loop's hidden reference binds to it and so keeps the page alive until
  // the loop ends.
  for (auto& img : without_panels.duplicate().placed_images) EXPECT_FALSE(img.panel_id);
}

TEST(ComicPage, CopiesSharePictureBuffers) {
  ComicPage p = full_page();
  p.placed_images[0].data_b64 = SharedText(std::string(1 << 20, 'A'));
  ComicPage clone = p;
  EXPECT_EQ(clone.placed_images[0].data_b64.buffer, p.placed_images[0].data_b64.buffer);
  EXPECT_EQ(clone.layers[0].drawing_png_b64->buffer, p.layers[0].drawing_png_b64->buffer);
  clone.placed_images[0].data_b64 = SharedText("QUJD");  // replacing leaves the source alone
  // 1 << 20 is 1048576 characters. The source still has that length after the clone's text became
  // four characters long.
  EXPECT_EQ(p.placed_images[0].data_b64.size(), size_t{1} << 20);
}

TEST(ComicPage, LayerAndPageListEdits) {
  ComicPage p = ComicPage::create(1);
  // A new page has 3 layers, so the added one gets index 3 and the number 4.
  EXPECT_EQ(add_layer(p, LayerKind::Ink), 3u);
  EXPECT_EQ(p.layers[3].name, "Ink 4");
  EXPECT_EQ(p.layers[3].kind, LayerKind::Ink);
  p.layers[1].is_locked = true;
  EXPECT_EQ(duplicate_layer(p, 1), 2u);
  EXPECT_EQ(p.layers[2].name, "Color Copy");
  // The lock is not passed on by ComicLayer::duplicate, whereas ComicPage::duplicate copies layers
  // whole and keeps their locks.
  EXPECT_FALSE(p.layers[2].is_locked);
  EXPECT_EQ(p.layers[3].name, "Inks");
  // Three layers, one added and one duplicated make 5, so 5 is the first index out of range.
  EXPECT_EQ(duplicate_layer(p, 5), std::nullopt);
  EXPECT_EQ(p.layers.size(), 5u);

  std::vector<ComicPage> pages = {ComicPage::create(1), ComicPage::create(2)};
  // The copy takes index 1 and moves Page 2 from there to index 2.
  EXPECT_EQ(duplicate_page(pages, 0), 1u);
  ASSERT_EQ(pages.size(), 3u);
  EXPECT_EQ(pages[1].name, "Page 1 Copy");
  EXPECT_EQ(pages[2].name, "Page 2");
  EXPECT_EQ(duplicate_page(pages, 3), std::nullopt);
  EXPECT_EQ(pages.size(), 3u);
}

TEST(ComicPage, BoundedPageSize) {
  // Each side is bounded by itself: 0, -5 and 0.5 rise to 1, while 1e300, infinity and 20000 drop
  // to 14400. Not-a-number gives 768 for the width but 1152 for the height, so mixed-up fallbacks
  // would show.
  struct Case {
    double w, h;
    CanvasSize bounded;
  } cases[] = {{768, 1152, {768, 1152}}, {0, -5, {1, 1}},       {1e300, INFINITY, {MAX_PAGE_UNITS, MAX_PAGE_UNITS}},
               {NAN, NAN, {768, 1152}},  {0.5, 20000, {1, MAX_PAGE_UNITS}}};
  for (auto& c : cases) {
    ComicPage p;
    p.width = c.w;
    p.height = c.h;
    EXPECT_EQ(bounded_page_size(p), c.bounded) << c.w << " x " << c.h;
  }
}

}  // namespace
}  // namespace vx

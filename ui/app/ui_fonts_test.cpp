#include "ui/app/ui_fonts.h"

#include <algorithm>

#include <gtest/gtest.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include "core/export/font_set.h"
#include "imgui.h"

namespace vx {
namespace {

struct Atlas {
  Atlas() { ImGui::CreateContext(); }
  ~Atlas() { ImGui::DestroyContext(); }
  ImFontAtlas& atlas() { return *ImGui::GetIO().Fonts; }
  void build() {
    unsigned char* px;
    int w, h;
    atlas().GetTexDataAsAlpha8(&px, &w, &h);
  }
};

bool has_glyph(ImFont* font, char32_t cp) {
  const ImFontGlyph* g = font->FindGlyphNoFallback(static_cast<ImWchar>(cp));
  return g != nullptr;
}

TEST(UiFonts, RedHatTextAloneWithoutCjkFiles) {
  Atlas a;
  UiFonts fonts = add_interface_fonts(a.atlas(), {FontFace{"/nonexistent/font.ttc", 0}});
  a.build();
  EXPECT_TRUE(fonts.cjk_faces.empty());
  EXPECT_EQ(a.atlas().Fonts[0], fonts.body);  // the default font
  EXPECT_EQ(fonts.body->ConfigDataCount, 1);
  EXPECT_FLOAT_EQ(fonts.body->FontSize, UI_BODY_SIZE);
  for (char32_t cp : {U'A', U'é', U'ß', U'—'}) EXPECT_TRUE(has_glyph(fonts.body, cp)) << uint32_t(cp);
  EXPECT_FALSE(has_glyph(fonts.body, U'打'));
}

// With the machine's CJK fonts, every character of the interface's texts is baked in every
// size, and the body size also has the common Chinese characters typed text needs.
TEST(UiFonts, CjkFallbacksCoverTheInterfaceTexts) {
  auto files = choose_interface_cjk_faces(system_cjk_font_candidates());
  if (files.empty()) GTEST_SKIP() << "no CJK fonts on this machine";
  Atlas a;
  UiFonts fonts = add_interface_fonts(a.atlas(), files);
  a.build();
  ASSERT_FALSE(fonts.cjk_faces.empty());
  const auto& cps = interface_text_codepoints();
  ASSERT_TRUE(std::find(cps.begin(), cps.end(), U'打') != cps.end());  // from the translation table
  for (ImFont* f : {fonts.body, fonts.small, fonts.heading}) {
    size_t missing = 0;
    for (uint32_t cp : cps)
      if (cp <= 0xFFFF && !has_glyph(f, cp)) ++missing;
    EXPECT_LT(missing, cps.size() / 50) << f->FontSize;  // a few symbols no font has
    EXPECT_TRUE(has_glyph(f, U'ダ'));
  }
  EXPECT_TRUE(has_glyph(fonts.body, U'猫'));  // common, not in the interface's texts
  EXPECT_FALSE(has_glyph(fonts.small, U'猫'));
}

// Without CJK glyphs the atlas still has every Latin text and the language menu's names; the
// interface texts' CJK characters and the common Chinese ones wait until they are asked for.
TEST(UiFonts, LatinGlyphsKeepTheLanguageNamesOnly) {
  auto files = choose_interface_cjk_faces(system_cjk_font_candidates());
  if (files.empty()) GTEST_SKIP() << "no CJK fonts on this machine";
  Atlas a;
  UiFonts fonts = add_interface_fonts(a.atlas(), files, UiGlyphs::Latin);
  a.build();
  EXPECT_EQ(fonts.glyphs, UiGlyphs::Latin);
  struct Case {
    char32_t cp;
    bool baked;
  } cases[] = {{U'A', true}, {U'é', true}, {U'—', true}, {U'→', true},
               {U'简', true}, {U'體', true}, {U'語', true}, {U'한', true},  // the language menu
               {U'縦', true}, {U'書', true}, {U'き', true},                // an English label
               {U'打', false}, {U'猫', false}, {U'ダ', false}, {U'，', false}};
  for (ImFont* f : {fonts.body, fonts.small, fonts.heading})
    for (auto c : cases) EXPECT_EQ(has_glyph(f, c.cp), c.baked) << uint32_t(c.cp) << " at " << f->FontSize;
}

TEST(UiFonts, CjkTextIsToldFromLatin) {
  struct Case {
    const char* text;
    bool cjk;
  } cases[] = {{"", false}, {"Page 3 — café", false}, {"→ ✓", false}, {"第3页", true},
               {"ダイアログ", true}, {"한국어", true}, {"ｘ", true}, {"\xFF broken", false}};
  for (auto c : cases) EXPECT_EQ(text_needs_cjk_glyphs(c.text), c.cjk) << c.text;
}

TEST(UiFonts, PrefersARegularFacePerGroupAndNoRepeats) {
  auto candidates = system_cjk_font_candidates();
  auto files = choose_interface_cjk_faces(candidates);
  for (size_t i = 0; i < files.size(); ++i)
    for (size_t j = i + 1; j < files.size(); ++j) EXPECT_NE(files[i].file, files[j].file);
  EXPECT_LE(files.size(), candidates.size());
  EXPECT_TRUE(choose_interface_cjk_faces({{"/nonexistent.ttc"}, {}}).empty());
}

// A collection holds one face per language: the language's group comes first, in the face
// fontconfig names for it, so Chinese text gets Chinese glyph forms and Korean Korean ones.
TEST(UiFonts, TheLanguagesGroupComesFirstInItsOwnFace) {
  auto candidates = system_cjk_font_candidates();
  struct Case {
    int ui_lang;
    const char* family_ends;
  } cases[] = {{0, "SC"}, {1, "SC"}, {3, "JP"}, {4, "KR"}};
  FT_Library lib = nullptr;
  ASSERT_EQ(FT_Init_FreeType(&lib), 0);
  for (auto c : cases) {
    auto faces = choose_interface_cjk_faces(candidates, interface_cjk_group(c.ui_lang));
    if (faces.empty()) GTEST_SKIP() << "no CJK fonts on this machine";
    FT_Face face = nullptr;
    ASSERT_EQ(FT_New_Face(lib, faces[0].file.c_str(), FT_Long(faces[0].index), &face), 0);
    std::string family = face->family_name ? face->family_name : "";
    FT_Done_Face(face);
    if (family.find("CJK") == std::string::npos) continue;  // not a per-language collection
    EXPECT_TRUE(family.ends_with(c.family_ends)) << c.ui_lang << ": " << family;
  }
  FT_Done_FreeType(lib);
}

TEST(UiFonts, SizesMapToTheNearestLargerBakedFont) {
  UiFonts f;
  ImFont small, body, heading;
  f.small = &small, f.body = &body, f.heading = &heading;
  EXPECT_EQ(f.for_size(11).first, &small);
  EXPECT_FLOAT_EQ(f.for_size(11).second, 11 / UI_SMALL_SIZE);
  EXPECT_EQ(f.for_size(12).first, &body);
  EXPECT_EQ(f.for_size(15).first, &heading);
}

}  // namespace
}  // namespace vx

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
  if (files.empty()) FAIL() << "no CJK fonts on this machine (setup installs fonts-noto-cjk)";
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
  EXPECT_FALSE(has_glyph(fonts.body, U'猫'));  // common, but in no text: not baked
}

// The characters of the book's texts and of typed text are baked, whatever their script: the
// body size for text fields, every size for the short texts that labels show.
TEST(UiFonts, TheBooksAndTypedCharactersAreBaked) {
  auto faces = interface_cjk_group_faces(system_cjk_font_candidates());
  auto chain = interface_cjk_chain(faces, interface_cjk_group(3));
  if (chain.empty()) FAIL() << "no CJK fonts on this machine (setup installs fonts-noto-cjk)";
  UiGlyphWants wants;
  EXPECT_TRUE(wants.add("陸を飛ぶ飛行機", false));  // typed, or an element's text
  EXPECT_TRUE(wants.add("한국어 대본", false));
  EXPECT_TRUE(wants.add("猫の本 Ωμέγα", true));      // a title
  EXPECT_FALSE(wants.add("飛行機", false));         // nothing new
  EXPECT_FALSE(wants.add("plain ASCII and café", true));
  for (int lang : {0, 1, 3}) {
    Atlas a;
    UiGlyphRequest request{lang, &wants, faces};
    UiFonts fonts = add_interface_fonts(a.atlas(), interface_cjk_chain(faces, interface_cjk_group(lang)), request);
    a.build();
    EXPECT_EQ(fonts.glyphs, UiGlyphs::Cjk);
    for (char32_t cp : {U'陸', U'飛', U'機', U'を', U'한', U'본', U'猫', U'Ω'})
      EXPECT_TRUE(has_glyph(fonts.body, cp)) << uint32_t(cp) << " in " << lang;
    for (char32_t cp : {U'猫', U'の', U'Ω'}) EXPECT_TRUE(has_glyph(fonts.small, cp)) << uint32_t(cp);
    EXPECT_FALSE(has_glyph(fonts.small, U'陸'));
    EXPECT_FALSE(has_glyph(fonts.body, U'犬'));  // in no text
  }
}

// An ideograph of a Japanese text (it has kana) is drawn in the Japanese face and one of a
// Korean text in the Korean face, in a Chinese interface too; other text keeps the
// interface's forms.
TEST(UiFonts, ATextsScriptChoosesTheGlyphForms) {
  auto faces = interface_cjk_group_faces(system_cjk_font_candidates());
  if (faces.size() < 3 || !faces[0] || !faces[1] || !faces[2] || faces[0] == faces[1])
    FAIL() << "no per-language CJK faces on this machine (setup installs fonts-noto-cjk)";
  UiGlyphWants wants;
  wants.add("空を飛ぶ", false);
  wants.add("大韓民國 만세", false);
  wants.add("海", false);
  EXPECT_EQ(wants.group_of(U'飛'), 1);
  EXPECT_EQ(wants.group_of(U'國'), 2);
  EXPECT_EQ(wants.group_of(U'海'), -1);
  Atlas a;
  UiGlyphRequest request{1, &wants, faces};
  UiFonts fonts = add_interface_fonts(a.atlas(), interface_cjk_chain(faces, 0), request);  // holds the ranges
  // The first merged face whose ranges hold a character draws it.
  auto face_for = [&](char32_t cp) -> int {
    for (const ImFontConfig& c : a.atlas().ConfigData) {
      if (!c.MergeMode || c.SizePixels != UI_BODY_SIZE) continue;
      for (const ImWchar* r = c.GlyphRanges; r && r[0]; r += 2)
        if (cp >= r[0] && cp <= r[1]) return c.FontNo;
    }
    return -1;
  };
  EXPECT_EQ(face_for(U'飛'), int(faces[1]->index));
  EXPECT_EQ(face_for(U'國'), int(faces[2]->index));
  EXPECT_EQ(face_for(U'海'), int(faces[0]->index));
}

// Japanese and Korean interfaces bake their own table texts, not every Chinese text of the
// program: start-up in them bakes about what it does in English.
TEST(UiFonts, EachLanguageBakesItsOwnTexts) {
  auto faces = interface_cjk_group_faces(system_cjk_font_candidates());
  if (interface_cjk_chain(faces).empty())
    FAIL() << "no CJK fonts on this machine (setup installs fonts-noto-cjk)";
  struct Case {
    int lang;
    char32_t has, lacks;
  } cases[] = {{3, U'ダ', U'页'}, {4, U'레', U'页'}, {1, U'页', U'猫'}, {2, U'頁', U'猫'}};
  size_t english = 0;
  {
    Atlas a;
    UiGlyphRequest request{0, nullptr, faces};
    UiFonts fonts = add_interface_fonts(a.atlas(), interface_cjk_chain(faces), request);
    a.build();
    english = size_t(fonts.body->Glyphs.Size);
  }
  for (auto c : cases) {
    Atlas a;
    UiGlyphRequest request{c.lang, nullptr, faces};
    UiFonts fonts = add_interface_fonts(a.atlas(), interface_cjk_chain(faces, interface_cjk_group(c.lang)), request);
    a.build();
    for (ImFont* f : {fonts.body, fonts.small, fonts.heading}) {
      EXPECT_TRUE(has_glyph(f, c.has)) << c.lang;
      EXPECT_FALSE(has_glyph(f, c.lacks)) << c.lang;
    }
    if (c.lang >= 3) EXPECT_LT(size_t(fonts.body->Glyphs.Size), english + english / 4) << c.lang;
  }
}

// Without CJK glyphs the atlas still has every Latin text and the language menu's names; the
// interface texts' CJK characters and the common Chinese ones wait until they are asked for.
TEST(UiFonts, LatinGlyphsKeepTheLanguageNamesOnly) {
  auto files = choose_interface_cjk_faces(system_cjk_font_candidates());
  if (files.empty()) FAIL() << "no CJK fonts on this machine (setup installs fonts-noto-cjk)";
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
    if (faces.empty()) FAIL() << "no CJK fonts on this machine (setup installs fonts-noto-cjk)";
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

// ui/app/ui_fonts.h: the interface fonts in the toolkit's atlas.
//
// RedHatText comes first; the CJK fonts found through fontconfig are merged behind it, so a
// character RedHatText lacks is drawn from the first CJK font that has it. Only the glyphs
// the interface can show are baked: the characters of the program's own texts (collected
// from the sources at build time), the Latin, punctuation and kana blocks and, in the body
// size, the common simplified Chinese characters that typed titles and lettering need. The
// CJK part is most of the atlas, so an interface that shows no CJK text bakes without it
// (UiGlyphs::Latin) until the language or the text asks for it.
#pragma once
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/export/font_set.h"

struct ImFont;
struct ImFontAtlas;

namespace vx {

// Text sizes in points that the interface bakes; other sizes are drawn from the nearest
// larger one, scaled down.
inline constexpr float UI_BODY_SIZE = 14.0f;
inline constexpr float UI_SMALL_SIZE = 11.5f;
inline constexpr float UI_HEADING_SIZE = 18.0f;

struct FontFileMapping;  // a font file mapped read-only for as long as the atlas may read it

// The one English interface text that holds CJK characters: the Latin glyph set bakes them.
inline constexpr const char* VERTICAL_LETTERING_LABEL = "Vertical Text (Manga 縦書き)";

// Latin: the Latin, punctuation and arrow blocks, the interface texts' characters below the
// CJK blocks, VERTICAL_LETTERING_LABEL and the language menu's names. Cjk: everything
// described above.
enum class UiGlyphs { Latin, Cjk };

struct UiFonts {
  ImFont* body = nullptr;     // the atlas default
  ImFont* small = nullptr;
  ImFont* heading = nullptr;
  std::vector<FontFace> cjk_faces;  // merged behind RedHatText, in order
  size_t first_group = 0;           // the CJK group whose glyph forms come first
  std::vector<std::shared_ptr<const FontFileMapping>> mappings;
  std::shared_ptr<const void> ranges;  // glyph range arrays the atlas points into
  UiGlyphs glyphs = UiGlyphs::Cjk;     // what was baked

  // The baked font to use for a text of `size` points and the scale that gives that size.
  std::pair<ImFont*, float> for_size(float size) const;
};

// Per CJK group, the first candidate that opens, preferring a regular weight over a bold one
// (lettering prefers bold; interface text reads better in regular), as the face fontconfig
// names for the group's language (a collection holds one face per language). The group
// `first_group` (an index of CJK_FONT_GROUPS) comes first: Chinese, Japanese and Korean draw
// many ideographs of one code point differently, and the first font that has a glyph wins.
// Unreadable files are skipped; a file chosen by an earlier group is not added again.
std::vector<FontFace> choose_interface_cjk_faces(
    const std::vector<std::vector<std::filesystem::path>>& candidates, size_t first_group = 0);

// The CJK group whose glyph forms an interface language wants (Chinese for the others).
size_t interface_cjk_group(int ui_lang);

// Adds the three sizes to the atlas (nothing is baked until the atlas is built). Never fails:
// without CJK files the interface shows Latin text only.
UiFonts add_interface_fonts(ImFontAtlas& atlas, const std::vector<FontFace>& cjk_faces,
                            UiGlyphs glyphs = UiGlyphs::Cjk);

// Whether the text has a character of the CJK scripts (ideographs, kana, Hangul, full-width
// forms), which UiGlyphs::Latin lacks.
bool text_needs_cjk_glyphs(std::string_view utf8);

// The code points the interface's own texts use beyond ASCII (from the build-time scan).
const std::vector<uint32_t>& interface_text_codepoints();

}  // namespace vx

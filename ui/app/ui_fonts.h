// ui/app/ui_fonts.h: the interface fonts in the toolkit's atlas.
//
// RedHatText comes first; the CJK fonts found through fontconfig are merged behind it, so a
// character RedHatText lacks is drawn from the first CJK font that has it. Only the glyphs
// the interface shows are baked: the Latin, punctuation and arrow blocks, the characters of
// the interface's own texts in its language (a CJK interface bakes the characters of the
// program's texts, collected from the sources at build time, or of its translation table),
// and the characters of the book's texts and of typed and pasted text as they turn up
// (UiGlyphWants). Baking is most of start-up's font work, so nothing else is baked; the
// atlas is baked again, between two frames, when something new is wanted.
#pragma once
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "core/export/font_set.h"

struct ImFont;
struct ImFontAtlas;

namespace vx {

struct ComicProject;

// Text sizes in points that the interface bakes; other sizes are drawn from the nearest
// larger one, scaled down.
inline constexpr float UI_BODY_SIZE = 14.0f;
inline constexpr float UI_SMALL_SIZE = 11.5f;
inline constexpr float UI_HEADING_SIZE = 18.0f;

struct FontFileMapping;  // a font file mapped read-only for as long as the atlas may read it

// The one English interface text that holds CJK characters: the Latin glyph set bakes them.
inline constexpr const char* VERTICAL_LETTERING_LABEL = "Vertical Text (Manga 縦書き)";

// Latin: no CJK glyph was asked for (the Latin, punctuation and arrow blocks, the interface
// texts' characters below the CJK blocks, VERTICAL_LETTERING_LABEL and the language menu's
// names); Cjk: some were.
enum class UiGlyphs { Latin, Cjk };

// The characters the interface draws beyond its own texts, each with the CJK group whose glyph
// forms it takes when a text it came in tells the language (kana: Japanese; Hangul: Korean).
// Only grows.
class UiGlyphWants {
 public:
  // Adds a text's characters beyond the always-baked blocks: in every size for short texts
  // that labels show (titles, names), else in the body size only (text fields). True when a
  // character was new.
  bool add(std::string_view utf8, bool every_size);
  // Adds the book's texts that were not added as they are now (known by their buffer and
  // size: a text changed in place was typed, and typing is added as it comes), so that a
  // frame looks at each text once, however large.
  bool add_book(const ComicProject& book);
  // The same for one short text (a title, a file name).
  bool add_label(std::string_view utf8);

  bool any_cjk() const { return any_cjk_; }
  bool wanted(uint32_t cp, bool body) const;  // cp below U+10000
  int group_of(uint32_t cp) const;            // an index of CJK_FONT_GROUPS, -1 when unknown

 private:
  // Per code point: bit 0 the body size, bit 1 every size, bits 2-3 the group + 1.
  std::vector<uint8_t> state_ = std::vector<uint8_t>(0x10000, 0);
  std::unordered_set<uint64_t> seen_;  // texts added, by buffer and size
  bool any_cjk_ = false;
};

struct UiFonts {
  ImFont* body = nullptr;     // the atlas default
  ImFont* small = nullptr;
  ImFont* heading = nullptr;
  std::vector<FontFace> cjk_faces;  // merged behind RedHatText, in order
  size_t first_group = 0;           // the CJK group whose glyph forms come first
  int lang_glyphs = 0;              // what interface_glyph_set() gave for the language baked
  std::vector<std::optional<FontFace>> group_faces;  // per CJK group: its own face, if any
  std::vector<std::shared_ptr<const FontFileMapping>> mappings;
  std::shared_ptr<const void> ranges;  // glyph range arrays the atlas points into
  UiGlyphs glyphs = UiGlyphs::Cjk;     // what was baked

  // The baked font to use for a text of `size` points and the scale that gives that size.
  std::pair<ImFont*, float> for_size(float size) const;
};

// Per CJK group, the first candidate that opens, preferring a regular weight over a bold one
// (lettering prefers bold; interface text reads better in regular), as the face fontconfig
// names for the group's language (a collection holds one face per language); none for a
// group without a readable candidate.
std::vector<std::optional<FontFace>> interface_cjk_group_faces(
    const std::vector<std::vector<std::filesystem::path>>& candidates);

// The faces merged behind RedHatText: the groups' faces with the group `first_group` (an index
// of CJK_FONT_GROUPS) first, each file once. Chinese, Japanese and Korean draw many
// ideographs of one code point differently, and the first font that has a glyph wins.
std::vector<FontFace> interface_cjk_chain(const std::vector<std::optional<FontFace>>& group_faces,
                                          size_t first_group = 0);

// Both of the above at once.
std::vector<FontFace> choose_interface_cjk_faces(
    const std::vector<std::vector<std::filesystem::path>>& candidates, size_t first_group = 0);

// The CJK group whose glyph forms an interface language wants (Chinese for the others).
size_t interface_cjk_group(int ui_lang);

// Which of the interface's own glyph sets a language bakes: 0 Latin only, 1 the program's
// Chinese texts (both Chinese languages), 3 Japanese, 4 Korean (their table texts).
int interface_glyph_set(int ui_lang);

// What to bake.
struct UiGlyphRequest {
  int ui_lang = 0;
  const UiGlyphWants* wants = nullptr;                // none: nothing beyond the interface's texts
  std::vector<std::optional<FontFace>> group_faces;   // interface_cjk_group_faces(); may be empty
};

// Adds the three sizes to the atlas (nothing is baked until the atlas is built). Never fails:
// without CJK files the interface shows Latin text only. `cjk_faces` is the merge chain.
UiFonts add_interface_fonts(ImFontAtlas& atlas, const std::vector<FontFace>& cjk_faces,
                            const UiGlyphRequest& request);
// Latin: an English interface; Cjk: a Chinese one (every CJK character of the program's texts).
UiFonts add_interface_fonts(ImFontAtlas& atlas, const std::vector<FontFace>& cjk_faces,
                            UiGlyphs glyphs = UiGlyphs::Cjk);

// Whether the text has a character of the CJK scripts (ideographs, kana, Hangul, full-width
// forms), which UiGlyphs::Latin lacks.
bool text_needs_cjk_glyphs(std::string_view utf8);

// The code points the interface's own texts use beyond ASCII (from the build-time scan).
const std::vector<uint32_t>& interface_text_codepoints();

}  // namespace vx

// ui/app/ui_fonts.h: the interface fonts in the toolkit's atlas.
//
// RedHatText comes first; the CJK fonts found through fontconfig are merged behind it, so a
// character RedHatText lacks is drawn from the first CJK font that has it. Only the glyphs
// the interface can show are baked: the characters of the program's own texts (collected
// from the sources at build time), the Latin, punctuation and kana blocks and, in the body
// size, the common simplified Chinese characters that typed titles and lettering need.
#pragma once
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

struct ImFont;
struct ImFontAtlas;

namespace vx {

// Text sizes in points that the interface bakes; other sizes are drawn from the nearest
// larger one, scaled down.
inline constexpr float UI_BODY_SIZE = 14.0f;
inline constexpr float UI_SMALL_SIZE = 11.5f;
inline constexpr float UI_HEADING_SIZE = 18.0f;

struct FontFileMapping;  // a font file mapped read-only for as long as the atlas may read it

struct UiFonts {
  ImFont* body = nullptr;     // the atlas default
  ImFont* small = nullptr;
  ImFont* heading = nullptr;
  std::vector<std::filesystem::path> cjk_files;  // merged behind RedHatText, in order
  std::vector<std::shared_ptr<const FontFileMapping>> mappings;
  std::shared_ptr<const void> ranges;  // glyph range arrays the atlas points into

  // The baked font to use for a text of `size` points and the scale that gives that size.
  std::pair<ImFont*, float> for_size(float size) const;
};

// Per CJK group, the first candidate whose face 0 opens, preferring a regular weight over a
// bold one (lettering prefers bold; interface text reads better in regular). Unreadable files
// are skipped; a file chosen by an earlier group is not added twice.
std::vector<std::filesystem::path> choose_interface_cjk_files(
    const std::vector<std::vector<std::filesystem::path>>& candidates);

// Adds the three sizes to the atlas (nothing is baked until the atlas is built). Never fails:
// without CJK files the interface shows Latin text only.
UiFonts add_interface_fonts(ImFontAtlas& atlas, const std::vector<std::filesystem::path>& cjk_files);

// The code points the interface's own texts use beyond ASCII (from the build-time scan).
const std::vector<uint32_t>& interface_text_codepoints();

}  // namespace vx

#include "ui/app/ui_fonts.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <optional>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "core/export/font_set.h"
#include "imgui.h"
#include "imgui_freetype.h"
#include "ui/app/chrome.h"

extern "C" const unsigned char vx_embed_font_RedHatText[], vx_embed_font_RedHatText_end[];

namespace vx {

struct FontFileMapping {
  void* data = nullptr;
  size_t size = 0;
  ~FontFileMapping() {
    if (data) munmap(data, size);
  }
};

// Mapped, not read: a CJK collection is tens of megabytes, of which the atlas touches a few
// tables and the glyphs it bakes.
static std::shared_ptr<const FontFileMapping> map_font_file(const std::filesystem::path& path) {
  // Not blocking: a FIFO left at a font's name is refused below instead of waited on.
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return nullptr;
  struct stat st {};
  std::shared_ptr<FontFileMapping> m;
  // The atlas takes an int length.
  if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0 && st.st_size < INT32_MAX) {
    void* p = mmap(nullptr, static_cast<size_t>(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
    if (p != MAP_FAILED) {
      m = std::make_shared<FontFileMapping>();
      m->data = p;
      m->size = static_cast<size_t>(st.st_size);
    }
  }
  ::close(fd);
  return m;
}

std::vector<FontFace> choose_interface_cjk_faces(
    const std::vector<std::vector<std::filesystem::path>>& candidates, size_t first_group) {
  std::vector<FontFace> chosen;
  FT_Library lib = nullptr;
  if (FT_Init_FreeType(&lib) != 0) return chosen;
  std::vector<size_t> order(candidates.size());
  for (size_t g = 0; g < order.size(); ++g) order[g] = g;
  if (first_group < order.size())
    std::rotate(order.begin(), order.begin() + first_group, order.begin() + first_group + 1);
  for (size_t g : order) {
    std::optional<FontFace> regular, any;
    for (const auto& path : candidates[g]) {
      FontFace face_of{path, cjk_face_index(g, path)};
      FT_Face face = nullptr;
      if (FT_New_Face(lib, path.c_str(), FT_Long(face_of.index), &face) != 0) continue;
      bool bold = (face->style_flags & FT_STYLE_FLAG_BOLD) != 0;
      FT_Done_Face(face);
      if (!any) any = face_of;
      if (!bold) {
        regular = face_of;
        break;
      }
    }
    auto pick = regular ? regular : any;
    auto same_file = [&](const FontFace& f) { return f.file == pick->file; };
    if (pick && std::none_of(chosen.begin(), chosen.end(), same_file)) chosen.push_back(*pick);
  }
  FT_Done_FreeType(lib);
  return chosen;
}

size_t interface_cjk_group(int ui_lang) {
  switch (ui_lang) {
    case 3: return 1;  // Japanese
    case 4: return 2;  // Korean
    default: return 0;  // Chinese, simplified and traditional, and the others' typed text
  }
}

const std::vector<uint32_t>& interface_text_codepoints() {
  static const std::vector<uint32_t> CODEPOINTS = {
#include "ui_glyphs.inc"
  };
  return CODEPOINTS;
}

namespace {

struct GlyphRanges {
  ImVector<ImWchar> interface_only;  // every size
  ImVector<ImWchar> with_common_cjk;  // the body size
};

// From U+2E80 on: the CJK radicals, punctuation, kana, ideographs, Hangul and full-width forms.
constexpr uint32_t FIRST_CJK = 0x2E80;

void add_text(ImFontGlyphRangesBuilder& b, std::string_view utf8) {
  for (size_t i = 0; i < utf8.size();) {
    char32_t cp = next_utf8_char(utf8, i);
    if (cp <= 0xFFFF) b.AddChar(static_cast<ImWchar>(cp));
  }
}

std::shared_ptr<GlyphRanges> build_ranges(ImFontAtlas& atlas, UiGlyphs glyphs) {
  static const ImWchar LATIN[] = {
      0x0020, 0x024F,  // Latin, Latin-1, Latin Extended-A and -B
      0x2000, 0x206F,  // general punctuation
      0x2190, 0x21FF,  // arrows
      0};
  static const ImWchar CJK[] = {
      0x3000, 0x30FF,  // CJK punctuation, hiragana, katakana
      0xFF00, 0xFFEF,  // full-width forms
      0};
  auto ranges = std::make_shared<GlyphRanges>();
  ImFontGlyphRangesBuilder b;
  b.AddRanges(LATIN);
  const bool cjk = glyphs == UiGlyphs::Cjk;
  if (cjk) b.AddRanges(CJK);
  for (uint32_t cp : interface_text_codepoints())
    if (cp <= 0xFFFF && (cjk || cp < FIRST_CJK)) b.AddChar(static_cast<ImWchar>(cp));  // 16-bit atlas
  // The language menu names each language in its own script, whatever the interface's.
  for (auto name : LANGUAGE_SHORT_LABELS) add_text(b, name);
  for (auto name : LANGUAGE_DISPLAY_NAMES) add_text(b, name);
  add_text(b, VERTICAL_LETTERING_LABEL);
  b.BuildRanges(&ranges->interface_only);
  if (cjk) b.AddRanges(atlas.GetGlyphRangesChineseSimplifiedCommon());
  b.BuildRanges(&ranges->with_common_cjk);
  return ranges;
}

}  // namespace

bool text_needs_cjk_glyphs(std::string_view utf8) {
  for (size_t i = 0; i < utf8.size();) {
    // Asked of the book's texts every frame: a byte below 0xE2 (never a continuation of a CJK
    // character) starts or continues a character below U+2000.
    if (static_cast<unsigned char>(utf8[i]) < 0xE2) {
      ++i;
      continue;
    }
    char32_t c = next_utf8_char(utf8, i);
    if (c < FIRST_CJK) continue;
    // Radicals to Yi, Hangul syllables, compatibility ideographs and forms, full-width forms.
    if (c <= 0xA4CF || (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0xF900 && c <= 0xFAFF) ||
        (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFFEF))
      return true;
  }
  return false;
}

UiFonts add_interface_fonts(ImFontAtlas& atlas, const std::vector<FontFace>& cjk_faces,
                            UiGlyphs glyphs) {
  UiFonts fonts;
  fonts.glyphs = glyphs;
  atlas.FontBuilderIO = ImGuiFreeType::GetBuilderForFreeType();
  auto ranges = build_ranges(atlas, glyphs);
  fonts.ranges = ranges;
  for (const auto& face : cjk_faces)
    if (auto m = map_font_file(face.file)) {
      fonts.cjk_faces.push_back(face);
      fonts.mappings.push_back(std::move(m));
    }
  // The atlas copies font data it is told it does not own (each CJK collection, tens of
  // megabytes, once per size). So it is handed the data as its own, which it takes without a
  // copy, and the entry is then marked as not owned, so the atlas never frees it: the embedded
  // font lives for the whole run and the mappings as long as these fonts.
  auto add_font = [&](void* data, int bytes, float size, ImFontConfig config, const ImWchar* glyphs) {
    config.FontDataOwnedByAtlas = true;
    ImFont* font = atlas.AddFontFromMemoryTTF(data, bytes, size, &config, glyphs);
    if (!atlas.ConfigData.empty() && atlas.ConfigData.back().FontData == data)
      atlas.ConfigData.back().FontDataOwnedByAtlas = false;
    return font;
  };
  auto add = [&](float size, const ImVector<ImWchar>& glyphs) {
    void* data = const_cast<unsigned char*>(vx_embed_font_RedHatText);
    int bytes = static_cast<int>(vx_embed_font_RedHatText_end - vx_embed_font_RedHatText);
    ImFont* font = add_font(data, bytes, size, ImFontConfig(), glyphs.Data);
    for (size_t i = 0; i < fonts.mappings.size(); ++i) {
      const auto& m = fonts.mappings[i];
      ImFontConfig merge;
      merge.MergeMode = true;
      merge.FontNo = static_cast<int>(fonts.cjk_faces[i].index);
      add_font(m->data, static_cast<int>(m->size), size, merge, glyphs.Data);
    }
    return font;
  };
  fonts.body = add(UI_BODY_SIZE, ranges->with_common_cjk);
  fonts.small = add(UI_SMALL_SIZE, ranges->interface_only);
  fonts.heading = add(UI_HEADING_SIZE, ranges->interface_only);
  return fonts;
}

std::pair<ImFont*, float> UiFonts::for_size(float size) const {
  ImFont* f = size <= UI_SMALL_SIZE ? small : size <= UI_BODY_SIZE ? body : heading;
  float baked = f == small ? UI_SMALL_SIZE : f == body ? UI_BODY_SIZE : UI_HEADING_SIZE;
  return {f, size / baked};
}

}  // namespace vx

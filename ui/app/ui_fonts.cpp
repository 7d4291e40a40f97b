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
#include "core/model/project.h"
#include "ui/app/chrome.h"
#include "ui/app/translation.h"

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

std::vector<std::optional<FontFace>> interface_cjk_group_faces(
    const std::vector<std::vector<std::filesystem::path>>& candidates) {
  std::vector<std::optional<FontFace>> faces(candidates.size());
  FT_Library lib = nullptr;
  if (FT_Init_FreeType(&lib) != 0) return faces;
  for (size_t g = 0; g < candidates.size(); ++g) {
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
    faces[g] = regular ? regular : any;
  }
  FT_Done_FreeType(lib);
  return faces;
}

std::vector<FontFace> interface_cjk_chain(const std::vector<std::optional<FontFace>>& group_faces,
                                          size_t first_group) {
  std::vector<FontFace> chosen;
  std::vector<size_t> order(group_faces.size());
  for (size_t g = 0; g < order.size(); ++g) order[g] = g;
  if (first_group < order.size())
    std::rotate(order.begin(), order.begin() + first_group, order.begin() + first_group + 1);
  for (size_t g : order) {
    const auto& pick = group_faces[g];
    auto same_file = [&](const FontFace& f) { return f.file == pick->file; };
    if (pick && std::none_of(chosen.begin(), chosen.end(), same_file)) chosen.push_back(*pick);
  }
  return chosen;
}

std::vector<FontFace> choose_interface_cjk_faces(
    const std::vector<std::vector<std::filesystem::path>>& candidates, size_t first_group) {
  return interface_cjk_chain(interface_cjk_group_faces(candidates), first_group);
}

size_t interface_cjk_group(int ui_lang) {
  switch (ui_lang) {
    case 3: return 1;  // Japanese
    case 4: return 2;  // Korean
    default: return 0;  // Chinese, simplified and traditional, and the others' typed text
  }
}

int interface_glyph_set(int ui_lang) {
  switch (ui_lang) {
    case 1:
    case 2: return 1;
    case 3: return 3;
    case 4: return 4;
    default: return 0;
  }
}

const std::vector<uint32_t>& interface_text_codepoints() {
  static const std::vector<uint32_t> CODEPOINTS = {
#include "ui_glyphs.inc"
  };
  return CODEPOINTS;
}

namespace {

// From U+2E80 on: the CJK radicals, punctuation, kana, ideographs, Hangul and full-width forms.
constexpr uint32_t FIRST_CJK = 0x2E80;

// Baked in every size whatever is shown.
constexpr ImWchar LATIN[] = {
    0x0020, 0x024F,  // Latin, Latin-1, Latin Extended-A and -B
    0x2000, 0x206F,  // general punctuation
    0x2190, 0x21FF,  // arrows
    0};

bool always_baked(uint32_t cp) {
  for (size_t i = 0; LATIN[i]; i += 2)
    if (cp >= LATIN[i] && cp <= LATIN[i + 1]) return true;
  return cp < 0x20;
}

bool is_kana(char32_t c) { return (c >= 0x3040 && c <= 0x30FF && c != 0x30FB) || (c >= 0x31F0 && c <= 0x31FF); }
bool is_hangul(char32_t c) {
  return (c >= 0x1100 && c <= 0x11FF) || (c >= 0x3130 && c <= 0x318F) || (c >= 0xAC00 && c <= 0xD7AF);
}

// The group a text's own script tells: Korean for Hangul, Japanese for kana, else none.
int text_group(std::string_view utf8) {
  bool kana = false;
  for (size_t i = 0; i < utf8.size();) {
    if (static_cast<unsigned char>(utf8[i]) < 0xE1) {  // below U+1000
      ++i;
      continue;
    }
    const char32_t c = next_utf8_char(utf8, i);
    if (is_hangul(c)) return 2;
    kana = kana || is_kana(c);
  }
  return kana ? 1 : -1;
}

void add_text(ImFontGlyphRangesBuilder& b, std::string_view utf8) {
  for (size_t i = 0; i < utf8.size();) {
    char32_t cp = next_utf8_char(utf8, i);
    if (cp <= 0xFFFF) b.AddChar(static_cast<ImWchar>(cp));
  }
}

uint64_t text_identity(std::string_view text) {
  const uint64_t p = reinterpret_cast<uintptr_t>(text.data());
  return (p * 0x9E3779B97F4A7C15ull) ^ (uint64_t(text.size()) * 0xC2B2AE3D27D4EB4Full + (p >> 29));
}

}  // namespace

bool UiGlyphWants::add(std::string_view utf8, bool every_size) {
  bool added = false;
  int group = -2;  // not yet asked
  const uint8_t want = every_size ? 3 : 1;
  for (size_t i = 0; i < utf8.size();) {
    // Asked of typed text every frame and of every new text: ASCII bytes are passed over.
    if (static_cast<unsigned char>(utf8[i]) < 0x80) {
      ++i;
      continue;
    }
    const char32_t c = next_utf8_char(utf8, i);
    if (c > 0xFFFF || always_baked(c)) continue;  // the atlas holds 16-bit characters only
    uint8_t& st = state_[c];
    if ((st & want) == want && (st >> 2) != 0) continue;
    if (group == -2) group = text_group(utf8);
    const uint8_t was = st;
    st |= want;
    if ((st >> 2) == 0 && group >= 0) st = uint8_t((st & 3) | ((group + 1) << 2));
    if ((was & want) != want) {
      added = true;
      if (c >= FIRST_CJK) any_cjk_ = true;
    }
  }
  return added;
}

bool UiGlyphWants::add_book(const ComicProject& book) {
  if (seen_.size() > (size_t{1} << 16)) seen_.clear();  // texts come and go: start again
  bool added = false;
  auto text = [&](std::string_view t, bool every_size) {
    if (t.empty()) return;
    if (!seen_.insert(text_identity(t) ^ (every_size ? 1 : 0)).second) return;
    added = add(t, every_size) || added;
  };
  text(book.title, true);
  for (const auto& beat : book.script) {
    text(beat.content, false);
    if (beat.speaker) text(*beat.speaker, true);
  }
  for (const auto& page : book.pages) {
    text(page.name, true);
    for (const auto& layer : page.layers) text(layer.name, true);
    for (const auto& e : page.elements) text(e.text, false);
  }
  return added;
}

bool UiGlyphWants::add_label(std::string_view t) {
  if (t.empty() || !seen_.insert(text_identity(t) ^ 1).second) return false;
  return add(t, true);
}

bool UiGlyphWants::wanted(uint32_t cp, bool body) const {
  if (cp > 0xFFFF) return false;
  return (state_[cp] & (body ? 1 : 2)) != 0;
}

int UiGlyphWants::group_of(uint32_t cp) const {
  if (cp > 0xFFFF) return -1;
  return int(state_[cp] >> 2) - 1;
}

namespace {

// Per size, the characters to bake, and per CJK group those whose forms are that group's.
struct SizeRanges {
  ImVector<ImWchar> all;
  ImVector<ImWchar> by_group[3];
  bool has_group[3] = {false, false, false};
};

struct GlyphRanges {
  SizeRanges interface_only;  // the small and heading sizes
  SizeRanges body;
  bool cjk = false;
};

std::shared_ptr<GlyphRanges> build_ranges(const UiGlyphRequest& request) {
  auto ranges = std::make_shared<GlyphRanges>();
  const int set = interface_glyph_set(request.ui_lang);
  // The interface's own characters, and the group they are written in when it is known.
  ImFontGlyphRangesBuilder own;
  own.AddRanges(LATIN);
  for (uint32_t cp : interface_text_codepoints())
    if (cp <= 0xFFFF && (set == 1 || cp < FIRST_CJK)) own.AddChar(static_cast<ImWchar>(cp));
  int own_group = -1;
  if (set == 3 || set == 4) {
    own_group = set == 3 ? 1 : 2;
    for (std::string_view t : table_texts(static_cast<UiLanguage>(request.ui_lang))) add_text(own, t);
  }
  // The language menu names each language in its own script, whatever the interface's.
  for (auto name : LANGUAGE_SHORT_LABELS) add_text(own, name);
  for (auto name : LANGUAGE_DISPLAY_NAMES) add_text(own, name);
  add_text(own, VERTICAL_LETTERING_LABEL);
  ranges->cjk = set != 0 || (request.wants && request.wants->any_cjk());

  auto fill = [&](SizeRanges& out, bool body) {
    ImFontGlyphRangesBuilder all = own;
    ImFontGlyphRangesBuilder groups[3];
    if (own_group >= 0)
      for (std::string_view t : table_texts(static_cast<UiLanguage>(request.ui_lang))) {
        add_text(groups[own_group], t);
        out.has_group[own_group] = true;
      }
    if (request.wants)
      for (uint32_t cp = 0x80; cp <= 0xFFFF; ++cp) {
        if (!request.wants->wanted(cp, body)) continue;
        all.AddChar(static_cast<ImWchar>(cp));
        const int g = request.wants->group_of(cp);
        if (g >= 0 && g < 3) {
          groups[g].AddChar(static_cast<ImWchar>(cp));
          out.has_group[g] = true;
        }
      }
    all.BuildRanges(&out.all);
    for (int g = 0; g < 3; ++g)
      if (out.has_group[g]) groups[g].BuildRanges(&out.by_group[g]);
  };
  fill(ranges->interface_only, false);
  fill(ranges->body, true);
  return ranges;
}

}  // namespace

bool text_needs_cjk_glyphs(std::string_view utf8) {
  for (size_t i = 0; i < utf8.size();) {
    // A byte below 0xE2 (never a continuation of a CJK character) starts or continues a
    // character below U+2000.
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
  UiGlyphRequest request;
  request.ui_lang = glyphs == UiGlyphs::Cjk ? 1 : 0;
  return add_interface_fonts(atlas, cjk_faces, request);
}

UiFonts add_interface_fonts(ImFontAtlas& atlas, const std::vector<FontFace>& cjk_faces,
                            const UiGlyphRequest& request) {
  UiFonts fonts;
  atlas.FontBuilderIO = ImGuiFreeType::GetBuilderForFreeType();
  auto ranges = build_ranges(request);
  fonts.glyphs = ranges->cjk ? UiGlyphs::Cjk : UiGlyphs::Latin;
  fonts.ranges = ranges;
  fonts.lang_glyphs = interface_glyph_set(request.ui_lang);
  fonts.group_faces = request.group_faces;
  // Each file is mapped once, whichever faces of it are merged.
  std::vector<std::pair<std::filesystem::path, std::shared_ptr<const FontFileMapping>>> mapped;
  auto mapping_of = [&](const std::filesystem::path& file) -> std::shared_ptr<const FontFileMapping> {
    for (const auto& [f, m] : mapped)
      if (f == file) return m;
    auto m = map_font_file(file);
    mapped.emplace_back(file, m);
    if (m) fonts.mappings.push_back(m);
    return m;
  };
  std::vector<std::shared_ptr<const FontFileMapping>> chain;
  for (const auto& face : cjk_faces)
    if (auto m = mapping_of(face.file)) {
      fonts.cjk_faces.push_back(face);
      chain.push_back(std::move(m));
    }
  // A group's own face goes before the chain for the characters of texts in its language,
  // unless the chain starts with it anyway.
  std::vector<std::pair<size_t, std::shared_ptr<const FontFileMapping>>> own_faces;
  for (size_t g = 0; g < request.group_faces.size() && g < 3; ++g) {
    const auto& face = request.group_faces[g];
    if (!face || (!fonts.cjk_faces.empty() && fonts.cjk_faces.front() == *face)) continue;
    if (auto m = mapping_of(face->file)) own_faces.emplace_back(g, std::move(m));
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
  auto merge = [&](const FontFileMapping& m, uint32_t index, float size, const ImWchar* glyphs) {
    ImFontConfig config;
    config.MergeMode = true;
    config.FontNo = static_cast<int>(index);
    add_font(m.data, static_cast<int>(m.size), size, config, glyphs);
  };
  auto add = [&](float size, const SizeRanges& r) {
    void* data = const_cast<unsigned char*>(vx_embed_font_RedHatText);
    int bytes = static_cast<int>(vx_embed_font_RedHatText_end - vx_embed_font_RedHatText);
    ImFont* font = add_font(data, bytes, size, ImFontConfig(), r.all.Data);
    for (const auto& [g, m] : own_faces)
      if (r.has_group[g]) merge(*m, request.group_faces[g]->index, size, r.by_group[g].Data);
    for (size_t i = 0; i < chain.size(); ++i) merge(*chain[i], fonts.cjk_faces[i].index, size, r.all.Data);
    return font;
  };
  fonts.body = add(UI_BODY_SIZE, ranges->body);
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

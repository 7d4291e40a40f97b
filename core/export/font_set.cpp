/*
 * Parses font files into shared, immutable Font objects, finds fallback fonts for Chinese,
 * Japanese and Korean, and chooses the font for a text. FontSet::load and import_font_file bring
 * in the bytes, Font::parse checks them and copies the metrics, and later glyph queries reach
 * FreeType through Font::face(). The FreeType handles live in the thread-local t_faces, so threads
 * share font bytes but no handle. Fallback candidates come from a fontconfig query made once per
 * process, and load() looks up their face indices by path. A bad file yields an error or is passed
 * over, while a built-in font that does not parse aborts the program.
 */
#include "core/export/font_set.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <mutex>

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H
#include FT_OUTLINE_H

#include <fmt/format.h>

#include "core/drawing/content_hash.h"
#include "core/model/file_read.h"

// Each pair marks the first byte of an embedded font and the position one past its last, so the
// length is the difference of the two addresses.
extern "C" const unsigned char vx_embed_font_RedHatText[], vx_embed_font_RedHatText_end[];
extern "C" const unsigned char vx_embed_font_Bangers[], vx_embed_font_Bangers_end[];
extern "C" const unsigned char vx_embed_font_BebasNeue[], vx_embed_font_BebasNeue_end[];

namespace vx {
namespace {

// Larger than any real font file (the biggest CJK collections are a few tens of MiB), small
// enough that a wrong pick cannot exhaust memory.
constexpr size_t MAX_FONT_FILE_BYTES = size_t{512} << 20;

// Builds its table by including FreeType's error list a second time with the macros below, which
// turn each error into a {code, text} row. The include guard has to be undefined first, or that
// second include would expand to nothing.
std::string freetype_error_text(FT_Error error) {
#undef FTERRORS_H_
#define FT_ERRORDEF(e, v, s) {v, s},
#define FT_ERROR_START_LIST {
#define FT_ERROR_END_LIST {0, nullptr}};
  static const struct {
    int code;
    const char* text;
  } TEXTS[] =
#include FT_ERRORS_H
      ;
  // The list ends with a {0, nullptr} row, so the text is tested before it is returned.
  for (const auto& t : TEXTS)
    if (t.text && t.code == error) return t.text;
  // The width of 4 counts the "0x" prefix: code 5 prints as 0x05.
  return fmt::format("FreeType error {:#04x}", error);
}

// The faces this thread has opened, one per font. Entries hold their font so its bytes outlive
// the face; an entry whose font nobody else holds any more is closed at the next miss.
struct ThreadFaces {
  struct Entry {
    FontRef font;
    FT_Face face;
  };
  // Created by lib() on first use. A failed start leaves it null, so the next call tries again.
  FT_Library library = nullptr;
  std::vector<Entry> entries;

  // Runs at thread exit. The order matters: faces close while their library and their font bytes
  // still exist, then the entries release the fonts, and the library goes last.
  ~ThreadFaces() {
    for (auto& e : entries) FT_Done_Face(e.face);
    entries.clear();
    if (library) FT_Done_FreeType(library);
  }

  FT_Library lib() {
    if (!library && FT_Init_FreeType(&library) != 0) library = nullptr;
    return library;
  }

  // A linear search by address. The address identifies the font reliably because each entry keeps
  // its font alive, so no other Font can occupy that address meanwhile.
  FT_Face find(const Font* font) const {
    for (const auto& e : entries)
      if (e.font.get() == font) return e.face;
    return nullptr;
  }

  void prune() {
    std::erase_if(entries, [](Entry& e) {
      // A count of 1 means that this entry is the sole owner. The face is closed here, before
      // erase_if destroys the entry and perhaps the bytes the face reads from. Entries of other
      // threads count as owners too, so a font used by two threads stays until one of them lets
      // go.
      if (e.font.use_count() > 1) return false;
      FT_Done_Face(e.face);
      return true;
    });
  }
};

thread_local ThreadFaces t_faces;

// FreeType selects a Unicode character map itself when it opens a face that has one. For the rest,
// such as some symbol fonts, the first map is used, since with none selected every character
// look-up returns glyph 0.
void select_charmap(FT_Face face) {
  if (face->charmap) return;
  if (FT_Select_Charmap(face, FT_ENCODING_UNICODE) == 0) return;
  if (face->num_charmaps > 0) FT_Set_Charmap(face, face->charmaps[0]);
}

// Opens a face on the calling thread's library. FreeType does not copy the memory, so the bytes
// must outlive the face, and the caller must either store the face in t_faces or close it.
Result<FT_Face> open_face(std::span<const unsigned char> bytes, uint32_t face_index) {
  FT_Library lib = t_faces.lib();
  if (!lib) return fail("could not start the font parser");
  // FreeType reads the bits above the low 16 as a named instance of a variable font, so a larger
  // number would not mean a plain face index.
  if (face_index > 0xFFFF) return fail(freetype_error_text(FT_Err_Invalid_Argument));
  FT_Face face = nullptr;
  FT_Error err = FT_New_Memory_Face(lib, bytes.data(), static_cast<FT_Long>(bytes.size()),
                                    static_cast<FT_Long>(face_index), &face);
  if (err != 0) return fail(freetype_error_text(err));
  select_charmap(face);
  return face;
}

}  // namespace

// ---- Font ----

Font::Font(Private, std::shared_ptr<const std::vector<unsigned char>> owned,
           std::span<const unsigned char> bytes, uint32_t face_index)
    : owned_(std::move(owned)), data_(bytes.data()), size_(bytes.size()), face_index_(face_index) {}

// All the public parse functions end here. `bytes` must either lie inside `owned` or, when `owned`
// is null, last as long as the program.
Result<FontRef> Font::parse(std::shared_ptr<const std::vector<unsigned char>> owned,
                            std::span<const unsigned char> bytes, uint32_t face_index) {
  if (bytes.empty()) return fail("empty file");
  // Only the sfnt container (TrueType, OpenType, collections): FreeType would also open
  // bitmap and Type 1 formats, and its error for text is whichever driver tried last.
  static constexpr std::string_view TAGS[] = {{"\0\1\0\0", 4}, "OTTO", "true", "ttcf"};
  // A file shorter than four bytes gives a shorter head, which equals none of the tags. The first
  // tag needs its explicit length because it contains zero bytes, at which a plain literal would
  // end.
  std::string_view head(reinterpret_cast<const char*>(bytes.data()), std::min<size_t>(bytes.size(), 4));
  if (std::find(std::begin(TAGS), std::end(TAGS), head) == std::end(TAGS)) return fail("unknown file format");
  auto face = open_face(bytes, face_index);
  if (!face) return std::unexpected(face.error());
  FT_Face f = *face;
  // Only outline fonts in the sfnt container (TrueType, OpenType, collections).
  if (!FT_IS_SFNT(f) || !FT_IS_SCALABLE(f) || f->units_per_EM == 0) {
    // The face is not yet in t_faces, so nothing else would close it on this path.
    FT_Done_Face(f);
    return fail("not a TrueType or OpenType outline font");
  }
  // Fonts are created through make_shared because face() later calls shared_from_this(), which
  // needs an owning shared_ptr.
  auto font = std::make_shared<Font>(Private{}, std::move(owned), bytes, face_index);
  font->ascent_ = f->ascender;
  font->descent_ = f->descender;
  // Descent is negative below the baseline, so subtracting it adds: an ascent of 900 and a descent
  // of -300 give 1200.
  int height = font->ascent_ - font->descent_;
  // A font claiming no height would scale every glyph by infinity; its em square stands in.
  font->height_ = static_cast<float>(height > 0 ? height : f->units_per_EM);
  if (f->family_name) font->family_ = f->family_name;
  // The parsing thread keeps the face it just opened instead of opening another later.
  t_faces.prune();
  // The entry holds a second reference to the font, so the face stays open at least as long as
  // some caller keeps the returned pointer.
  t_faces.entries.push_back({font, f});
  return FontRef(std::move(font));
}

Result<FontRef> Font::parse_static(std::span<const unsigned char> bytes) { return parse(nullptr, bytes, 0); }

Result<FontRef> Font::parse_owned(std::vector<unsigned char> bytes) {
  return parse_face(std::make_shared<const std::vector<unsigned char>>(std::move(bytes)), 0);
}

Result<FontRef> Font::parse_face(std::shared_ptr<const std::vector<unsigned char>> bytes, uint32_t face_index) {
  if (!bytes) return fail("empty file");
  // The view is taken before `bytes` is moved from. Moving the shared_ptr leaves the vector where
  // it is, so the view stays valid.
  std::span<const unsigned char> view(bytes->data(), bytes->size());
  return parse(std::move(bytes), view, face_index);
}

// Looks for this thread's face first and opens one only on a miss, which is also when unused faces
// are closed. The result belongs to t_faces: callers must not close it or hand it to another
// thread. A failed open is not remembered, so the next call tries again.
FT_FaceRec_* Font::face() const {
  if (FT_Face f = t_faces.find(this)) return f;
  t_faces.prune();
  auto face = open_face(bytes(), face_index_);
  if (!face) return nullptr;
  t_faces.entries.push_back({shared_from_this(), *face});
  return *face;
}

uint32_t Font::glyph_index(char32_t ch) const {
  FT_Face f = face();
  return f ? FT_Get_Char_Index(f, ch) : 0;
}

float Font::advance(uint32_t glyph) const {
  FT_Face f = face();
  FT_Fixed adv = 0;
  // With FT_LOAD_NO_SCALE the advance arrives in whole font units instead of 16.16 fixed point, so
  // a plain cast is enough.
  if (!f || FT_Get_Advance(f, glyph, FT_LOAD_NO_SCALE, &adv) != 0) return 0;
  return static_cast<float>(adv);
}

// Loads the glyph into the face's single glyph slot, then has FreeType replay its contours through
// Sink into `out`. On every false return the command list is empty, but the box keeps its earlier
// values. The vector is cleared rather than replaced, so a caller that reuses `out` avoids new
// allocations.
bool Font::outline(uint32_t glyph, GlyphOutline& out) const {
  out.commands.clear();
  FT_Face f = face();
  if (!f) return false;
  constexpr FT_Int32 FLAGS =
      FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP | FT_LOAD_IGNORE_TRANSFORM;
  if (FT_Load_Glyph(f, glyph, FLAGS) != 0) return false;
  if (f->glyph->format != FT_GLYPH_FORMAT_OUTLINE || f->glyph->outline.n_contours <= 0) return false;

  using Verb = GlyphOutline::Verb;
  // Callbacks for FT_Outline_Decompose. `u` is the GlyphOutline being filled, and a return of 0
  // tells FreeType to go on.
  struct Sink {
    static GlyphOutline& of(void* u) { return *static_cast<GlyphOutline*>(u); }
    static float fx(const FT_Vector* v) { return static_cast<float>(v->x); }
    static float fy(const FT_Vector* v) { return static_cast<float>(v->y); }
    static int move(const FT_Vector* to, void* u) {
      auto& o = of(u);
      // FreeType reports where a contour starts but not where it ends, so each new start closes
      // the contour before it. Two contours thus give Move ... Close Move ... Close, with the last
      // Close added after the decomposition.
      if (!o.commands.empty()) o.commands.push_back({Verb::Close, {}, {}});
      o.commands.push_back({Verb::Move, {fx(to)}, {fy(to)}});
      return 0;
    }
    static int line(const FT_Vector* to, void* u) {
      of(u).commands.push_back({Verb::Line, {fx(to)}, {fy(to)}});
      return 0;
    }
    static int conic(const FT_Vector* c, const FT_Vector* to, void* u) {
      of(u).commands.push_back({Verb::Quad, {fx(c), fx(to)}, {fy(c), fy(to)}});
      return 0;
    }
    static int cubic(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* u) {
      of(u).commands.push_back({Verb::Cubic, {fx(c1), fx(c2), fx(to)}, {fy(c1), fy(c2), fy(to)}});
      return 0;
    }
  };
  // The two zeros are shift and delta, which leave the coordinates in font units.
  FT_Outline_Funcs funcs{Sink::move, Sink::line, Sink::conic, Sink::cubic, 0, 0};
  if (FT_Outline_Decompose(&f->glyph->outline, &funcs, &out) != 0) {
    out.commands.clear();
    return false;
  }
  if (out.commands.empty()) return false;
  out.commands.push_back({Verb::Close, {}, {}});
  FT_BBox box;
  // The control box also encloses off-curve control points, so it can be larger than the drawn
  // shape.
  FT_Outline_Get_CBox(&f->glyph->outline, &box);
  out.x_min = static_cast<float>(box.xMin);
  out.y_min = static_cast<float>(box.yMin);
  out.x_max = static_cast<float>(box.xMax);
  out.y_max = static_cast<float>(box.yMax);
  return true;
}

namespace {

// Reads n bytes as a big-endian number, the byte order of font files: 01 02 with n = 2 gives
// 0x0102 = 258. There is no bounds check, so callers test the size first, and n may be at most 4.
uint32_t be(std::span<const unsigned char> b, size_t at, size_t n) {
  uint32_t v = 0;
  for (size_t i = 0; i < n; ++i) v = v << 8 | b[at + i];
  return v;
}

// FreeType opens a face whose tables run past the end of the file and reads the missing glyphs
// as empty ones, so a cut-off file is found from its table directory.
Status check_tables_in_file(std::span<const unsigned char> b, uint32_t face_index) {
  size_t dir = 0;
  if (b.size() >= 12 && be(b, 0, 4) == 0x74746366) {  // "ttcf"
    // A collection starts with a 12-byte header whose last four bytes count the faces, followed by
    // one 4-byte offset per face. Face 2 therefore needs 12 + 4 * 3 = 24 bytes, and its offset
    // lies at byte 20.
    if (face_index >= be(b, 8, 4) || b.size() < 12 + 4 * (size_t{face_index} + 1))
      return fail("the file is cut off inside its list of fonts");
    dir = be(b, 12 + 4 * size_t{face_index}, 4);
  }
  if (b.size() < dir + 12) return fail("the file is cut off inside its table directory");
  const size_t tables = be(b, dir + 4, 2);
  // The directory has a 12-byte header and 16 bytes per table: 10 tables starting at offset 0 need
  // 172 bytes.
  if (b.size() < dir + 12 + 16 * tables) return fail("the file is cut off inside its table directory");
  for (size_t i = 0; i < tables; ++i) {
    const size_t rec = dir + 12 + 16 * i;
    // Bytes 8 to 11 of a record hold the table's offset and 12 to 15 its length, counted from the
    // start of the file even in a collection. The sum is made in 64 bits, since two large 32-bit
    // values would wrap and look small.
    const uint64_t end = uint64_t{be(b, rec + 8, 4)} + be(b, rec + 12, 4);
    if (end > b.size()) {
      std::string tag(reinterpret_cast<const char*>(b.data() + rec), 4);
      while (!tag.empty() && tag.back() == ' ') tag.pop_back();
      // The tag comes straight from the file and goes into an error message, so bytes that are not
      // UTF-8 are replaced, and the message reads "its a table".
      if (!is_valid_utf8(tag)) tag = "a";
      return fail(fmt::format("the file is cut off: its {} table ends past the end of the file", tag));
    }
  }
  return {};
}

}  // namespace

// Checks the table directory first, because FreeType can report glyphs from a missing part as
// empty without an error. The sampled glyphs then catch damage that the directory does not show.
Status Font::check_glyphs() const {
  if (auto tables = check_tables_in_file(bytes(), face_index_); !tables) return tables;
  FT_Face f = face();
  if (!f) return fail("the font cannot be opened");
  if (f->num_glyphs <= 0) return fail("the font holds no glyphs");
  std::vector<FT_UInt> glyphs;
  // Characters the font lacks map to glyph 0 and are left out, so a Latin font is not refused for
  // having no U+4E00.
  for (char32_t ch : {U'A', U'a', U'0', U'\u4E00'})
    if (FT_UInt g = FT_Get_Char_Index(f, ch)) glyphs.push_back(g);
  FT_UInt first = 0;
  FT_Get_First_Char(f, &first);
  if (first) glyphs.push_back(first);
  // Samples the middle and the end of the font: 1000 glyphs give 500 and 999. A font with one
  // glyph gives 0 twice, which only repeats the load.
  glyphs.push_back(static_cast<FT_UInt>(f->num_glyphs / 2));
  glyphs.push_back(static_cast<FT_UInt>(f->num_glyphs - 1));
  constexpr FT_Int32 FLAGS =
      FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP | FT_LOAD_IGNORE_TRANSFORM;
  bool drawn = false;
  for (FT_UInt g : glyphs) {
    if (FT_Error err = FT_Load_Glyph(f, g, FLAGS); err != 0)
      return fail("glyph " + std::to_string(g) + " cannot be read (" + freetype_error_text(err) +
                  "); the file may be cut off");
    // One outline among the samples is enough, since a sound font may well have a blank glyph in
    // the middle or at the end.
    drawn = drawn || (f->glyph->format == FT_GLYPH_FORMAT_OUTLINE && f->glyph->outline.n_contours > 0);
  }
  if (!drawn) return fail("no glyph has an outline; the file may be cut off");
  return {};
}

// ---- Files ----

Result<std::vector<unsigned char>> read_font_file(const std::filesystem::path& path) {
  auto bytes = read_regular_file(path, MAX_FONT_FILE_BYTES);
  if (!bytes) return fail(bytes.error());
  return std::vector<unsigned char>(bytes->begin(), bytes->end());
}

namespace {

// Returns one list per entry of CJK_FONT_GROUPS, in the same order. The lists stay empty when
// fontconfig cannot start, so a group number is a valid index either way.
std::vector<std::vector<FontFace>> ask_fontconfig_for_cjk_faces() {
  std::vector<std::vector<FontFace>> groups;
  FcConfig* config = FcInitLoadConfigAndFonts();
  for (const auto& group : CJK_FONT_GROUPS) {
    auto& faces = groups.emplace_back();
    if (!config) continue;
    // Copied into a string because fontconfig expects zero-terminated text, which a string_view
    // does not promise.
    std::string lang(group.language);
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>("sans-serif"));
    FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>(lang.c_str()));
    FcPatternAddInteger(pattern, FC_WEIGHT, FC_WEIGHT_BOLD);
    // Both substitutions must run before the sort: the first applies the user's configuration
    // rules, the second fills in the properties still unset.
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcFontSet* sorted = FcFontSort(config, pattern, FcFalse, nullptr, &result);
    // The sort puts the face made for the language first among a collection's faces (the
    // configuration prefers "Noto Sans CJK SC" for zh-cn), so each file keeps its first face.
    for (int i = 0; sorted && i < sorted->nfont && faces.size() < 8; ++i) {
      FcPattern* font = sorted->fonts[i];
      FcLangSet* langs = nullptr;
      FcChar8* file = nullptr;
      int index = 0;
      // Sorting ranks fonts but also returns ones that do not cover the language. Only an exact
      // match passes: a font listing zh-tw alone differs in territory from zh-cn and is skipped.
      if (FcPatternGetLangSet(font, FC_LANG, 0, &langs) != FcResultMatch ||
          FcLangSetHasLang(langs, reinterpret_cast<const FcChar8*>(lang.c_str())) != FcLangEqual)
        continue;
      if (FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch) continue;
      if (FcPatternGetInteger(font, FC_INDEX, 0, &index) != FcResultMatch || index < 0) index = 0;
      // `file` points into the font's pattern, so the path is copied out before the font set is
      // destroyed below.
      std::filesystem::path p(reinterpret_cast<const char*>(file));
      if (std::none_of(faces.begin(), faces.end(), [&](const FontFace& f) { return f.file == p; }))
        faces.push_back({std::move(p), static_cast<uint32_t>(index & 0xFFFF)});  // the named instance bits dropped
    }
    if (sorted) FcFontSetDestroy(sorted);
    FcPatternDestroy(pattern);
  }
  if (config) FcConfigDestroy(config);
  return groups;
}

}  // namespace

const std::vector<std::vector<FontFace>>& system_cjk_font_faces() {
  // The static is initialised once, even when several threads arrive together. The reference stays
  // valid, and fonts installed while the program runs are not noticed.
  static const std::vector<std::vector<FontFace>> faces = ask_fontconfig_for_cjk_faces();
  return faces;
}

std::vector<std::vector<std::filesystem::path>> system_cjk_font_candidates() {
  std::vector<std::vector<std::filesystem::path>> groups;
  for (const auto& faces : system_cjk_font_faces()) {
    auto& files = groups.emplace_back();
    for (const auto& f : faces) files.push_back(f.file);
  }
  return groups;
}

// Compares paths exactly as fontconfig spelled them, without resolving links, so callers must pass
// the path they got from the candidate list.
uint32_t cjk_face_index(size_t group, const std::filesystem::path& file) {
  const auto& groups = system_cjk_font_faces();
  if (group >= groups.size()) return 0;
  for (const auto& f : groups[group])
    if (f.file == file) return f.index;
  return 0;
}

// ---- Text ----

char32_t next_utf8_char(std::string_view text, size_t& pos) {
  auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
  unsigned char lead = byte(pos);
  if (lead < 0x80) {
    ++pos;
    return lead;
  }
  // The lead byte gives the length. Continuation bytes (0x80 to 0xBF) get 0 because they cannot
  // start a character, and leads above 0xF4 would lie beyond U+10FFFF.
  size_t len = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
  if (len == 0 || lead > 0xF4 || pos + len > text.size()) {
    ++pos;
    return 0xFFFD;
  }
  // The mask keeps the payload bits of the lead: 0x1F, 0x0F or 0x07 for two, three or four bytes.
  // For E6 BC AB that gives 6, then 0x1BC, then 0x6F2B.
  char32_t ch = lead & (0x7F >> len);
  for (size_t i = 1; i < len; ++i) {
    unsigned char b = byte(pos + i);
    if ((b & 0xC0) != 0x80) {
      ++pos;
      return 0xFFFD;
    }
    ch = (ch << 6) | (b & 0x3F);
  }
  static constexpr char32_t MIN_OF_LEN[] = {0, 0, 0x80, 0x800, 0x10000};
  // Refuses characters written longer than needed (C0 AF would be 0x2F, below the two-byte minimum
  // 0x80), values past the Unicode range, and surrogates such as ED A0 80, which decodes to
  // 0xD800.
  if (ch < MIN_OF_LEN[len] || ch > 0x10FFFF || (ch >= 0xD800 && ch <= 0xDFFF)) {
    ++pos;
    return 0xFFFD;
  }
  pos += len;
  return ch;
}

// The inverse of next_utf8_char: U+6F2B takes the three-byte branch and becomes E6 BC AB. The
// value is not checked, so pass a valid character.
void append_utf8(std::string& out, char32_t ch) {
  if (ch < 0x80) {
    out += static_cast<char>(ch);
  } else if (ch < 0x800) {
    out += static_cast<char>(0xC0 | (ch >> 6));
    out += static_cast<char>(0x80 | (ch & 0x3F));
  } else if (ch < 0x10000) {
    out += static_cast<char>(0xE0 | (ch >> 12));
    out += static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (ch & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (ch >> 18));
    out += static_cast<char>(0x80 | ((ch >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (ch & 0x3F));
  }
}

// ---- FontSet ----

namespace {

struct BuiltInFonts {
  FontRef red_hat_text, bangers, bebas_neue;
};

// The built-in fonts are part of the program, so a failure here cannot be answered by choosing
// another file; the reason is printed and the program stops.
FontRef parse_built_in(const char* name, const unsigned char* begin, const unsigned char* end) {
  auto font = Font::parse_static({begin, static_cast<size_t>(end - begin)});
  if (!font) {
    std::fprintf(stderr, "embedded %s font: %s\n", name, font.error().c_str());
    std::abort();
  }
  return *font;
}

const BuiltInFonts& built_in_fonts() {
  static const BuiltInFonts fonts{
      parse_built_in("RedHatText", vx_embed_font_RedHatText, vx_embed_font_RedHatText_end),
      parse_built_in("Bangers", vx_embed_font_Bangers, vx_embed_font_Bangers_end),
      parse_built_in("BebasNeue", vx_embed_font_BebasNeue, vx_embed_font_BebasNeue_end)};
  return fonts;
}

}  // namespace

FontSet FontSet::load() { return load(system_cjk_font_candidates()); }

// For each group, walks the candidates until one yields a font, then moves to the next group. A
// group without a usable file adds nothing, so positions in cjk_fallbacks need not match group
// numbers.
FontSet FontSet::load(const std::vector<std::vector<std::filesystem::path>>& cjk_candidates) {
  const auto& built_in = built_in_fonts();
  FontSet set{built_in.red_hat_text, built_in.bangers, built_in.bebas_neue, {}, {}};
  // Several groups often name the same collection: each file is read once, each of its faces
  // parsed once, and the faces of one file share its bytes.
  struct File {
    std::filesystem::path path;
    std::shared_ptr<const std::vector<unsigned char>> bytes;  // null when it could not be read
  };
  struct Face {
    std::filesystem::path path;
    uint32_t index;
    FontRef font;  // null when it failed
  };
  std::vector<File> files;
  std::vector<Face> faces;
  for (size_t g = 0; g < cjk_candidates.size(); ++g) {
    for (const auto& path : cjk_candidates[g]) {
      std::error_code ec;
      // The resolved path is the cache key, so two links to one file share an entry. The original
      // path is still used for the index look-up, which compares fontconfig's own spelling.
      auto key = std::filesystem::weakly_canonical(path, ec);
      if (ec) key = path;
      const uint32_t index = cjk_face_index(g, path);
      auto seen = std::find_if(faces.begin(), faces.end(),
                               [&](const Face& f) { return f.path == key && f.index == index; });
      FontRef font;
      if (seen != faces.end()) {
        font = seen->font;
      } else {
        auto file = std::find_if(files.begin(), files.end(), [&](const File& f) { return f.path == key; });
        if (file == files.end()) {
          std::shared_ptr<const std::vector<unsigned char>> bytes;
          // A failed read is stored as null bytes, so later groups naming the same file do not
          // read it again.
          if (auto read = read_font_file(path)) bytes = std::make_shared<const std::vector<unsigned char>>(std::move(*read));
          file = files.insert(files.end(), {key, std::move(bytes)});
        }
        if (file->bytes)
          if (auto parsed = Font::parse_face(file->bytes, index)) font = *parsed;
        // Failures are recorded as well: a null font here makes the next group skip this face at
        // once.
        faces.push_back({key, index, font});
      }
      if (font) {
        set.cjk_fallbacks.push_back(std::move(font));
        break;
      }
    }
  }
  return set;
}

// `name` must not refer to the name inside one of the entries, because erasing moves and destroys
// those strings while they are being compared.
void remove_font_by_name(std::vector<CustomFont>& fonts, std::string_view name) {
  std::erase_if(fonts, [&](const CustomFont& f) { return f.name == name; });
}

// Nothing in the set changes until the file has been read, parsed and checked, so any error leaves
// it as it was. A collection is imported with its face 0.
Result<std::string> FontSet::import_font_file(const std::filesystem::path& path) {
  auto bytes = read_font_file(path);
  if (!bytes) return fail("Failed to read font: " + bytes.error());
  auto font = Font::parse_owned(std::move(*bytes));
  if (font) {
    if (auto glyphs = (*font)->check_glyphs(); !glyphs) font = fail(glyphs.error());
  }
  if (!font) {
    std::string ext = path.extension().string();
    // The extension only chooses the wording of the error, in any letter case: "plain.TTC" is
    // reported as .ttc. The format itself is judged by the file's content.
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    return fail((ext == ".ttc" ? "Invalid .ttc font: " : "Invalid TTF/OTF font: ") + font.error());
  }
  std::string name = path.has_filename() ? path.stem().string() : std::string();
  if (name.empty() || !is_valid_utf8(name)) name = "CustomFont";
  // Removing before appending keeps names unique, and it means a replaced font moves to the end of
  // the list.
  remove_font_by_name(custom_fonts, name);
  custom_fonts.push_back({name, std::move(*font)});
  return name;
}

// An exact custom name wins first, then the script of the text, then a built-in name found
// anywhere in font_name. The reference stays valid only while something, usually this set, holds
// the font.
const Font& FontSet::font_for(std::optional<std::string_view> font_name, std::string_view text) const {
  if (font_name)
    for (const auto& custom : custom_fonts)
      if (custom.name == *font_name) return *custom.font;
  if (!cjk_fallbacks.empty()) {
    bool wide = false, latin = false;
    // Stops at the first ASCII letter or digit, since one is enough to rule out the fallback.
    // Characters that are neither, such as "..." or spaces, decide nothing, so text made only of
    // them goes on to the name rules.
    for (size_t i = 0; i < text.size() && !latin;) {
      char32_t ch = next_utf8_char(text, i);
      if (ch >= 0x2E80) wide = true;
      else if ((ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9')) latin = true;
    }
    // Only the first fallback is consulted, whatever language the characters belong to.
    if (wide && !latin) return *cjk_fallbacks.front();
  }
  if (font_name && font_name->find("Bangers") != std::string_view::npos) return *bangers;
  if (font_name && font_name->find("Bebas") != std::string_view::npos) return *bebas_neue;
  return *default_font;
}

void hash_font_set(ContentHash& h, const FontSet& fonts) {
  h.word(reinterpret_cast<uintptr_t>(fonts.default_font.get()));
  h.word(reinterpret_cast<uintptr_t>(fonts.bangers.get()));
  h.word(reinterpret_cast<uintptr_t>(fonts.bebas_neue.get()));
  // Each list is preceded by its length, so a font at the end of one list cannot be mistaken for
  // the start of the next.
  h.word(fonts.cjk_fallbacks.size());
  for (const FontRef& f : fonts.cjk_fallbacks) h.word(reinterpret_cast<uintptr_t>(f.get()));
  h.word(fonts.custom_fonts.size());
  for (const CustomFont& f : fonts.custom_fonts) {
    // The name is hashed along with the address because font_for selects custom fonts by name: the
    // same font under another name can letter a text differently.
    hash_value(h, f.name);
    h.word(reinterpret_cast<uintptr_t>(f.font.get()));
  }
}

}  // namespace vx

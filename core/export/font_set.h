// core/export/font_set.h: the lettering fonts (three built in, CJK system fallbacks, imported
// custom fonts) and the choice of a font for an element.
#pragma once
#include "core/model/unicode_text.h"  // is_valid_utf8
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/model/result.h"

struct FT_FaceRec_;  // FreeType's face record

namespace vx {

// ---- Fonts ----

// One glyph outline in font units, y up, as a list of path commands.
struct GlyphOutline {
  enum class Verb : uint8_t { Move, Line, Quad, Cubic, Close };
  struct Command {
    Verb verb;
    float x[3], y[3];  // end point last: Move/Line use [0], Quad [0..1], Cubic [0..2]
  };
  std::vector<Command> commands;
  float x_min = 0, y_min = 0, x_max = 0, y_max = 0;  // control box, font units
};

// A parsed TrueType or OpenType face (of a collection, the face its index names); immutable
// and shared.
//
// Threads: a Font may be read from any number of threads at once. The bytes and metrics are
// immutable; glyph look-ups go through a FreeType face that each thread opens lazily over the
// shared bytes for itself (FreeType faces must not be used by two threads at once), so the
// UI thread and an export worker never touch the same face.
class Font : public std::enable_shared_from_this<Font> {
 public:
  // Borrows bytes that live as long as the program (the built-in fonts).
  static Result<std::shared_ptr<const Font>> parse_static(std::span<const unsigned char> bytes);
  // Takes the whole file's bytes; face 0 of a collection.
  static Result<std::shared_ptr<const Font>> parse_owned(std::vector<unsigned char> bytes);
  // One face of a file whose bytes several faces share (the faces of one collection).
  static Result<std::shared_ptr<const Font>> parse_face(std::shared_ptr<const std::vector<unsigned char>> bytes,
                                                        uint32_t face_index);

  int ascent() const { return ascent_; }    // font units, up from the baseline
  int descent() const { return descent_; }  // font units, negative below the baseline
  float height() const { return height_; }  // ascent - descent, kept positive
  std::string_view family() const { return family_; }
  uint32_t face_index() const { return face_index_; }  // within its file; 0 for a single font

  uint32_t glyph_index(char32_t ch) const;  // 0 when the font lacks the character
  float advance(uint32_t glyph) const;      // font units; 0 for an unreadable glyph
  // Fills `out` with the glyph's outline; false for a glyph without one (a space).
  bool outline(uint32_t glyph, GlyphOutline& out) const;
  // Every table lies inside the file, a few glyphs spread over the font (common letters, the
  // first, middle and last glyph) load, and at least one has an outline: a cut-off file opens
  // but draws nothing. The error is the reason.
  Status check_glyphs() const;

  std::span<const unsigned char> bytes() const { return {data_, size_}; }

  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;
  ~Font() = default;

 private:
  struct Private {};

 public:
  Font(Private, std::shared_ptr<const std::vector<unsigned char>> owned,
       std::span<const unsigned char> bytes, uint32_t face_index);

 private:
  static Result<std::shared_ptr<const Font>> parse(std::shared_ptr<const std::vector<unsigned char>> owned,
                                                   std::span<const unsigned char> bytes, uint32_t face_index);
  FT_FaceRec_* face() const;  // this thread's face, opened on first use; null if it fails

  std::shared_ptr<const std::vector<unsigned char>> owned_;  // empty for built-in data
  const unsigned char* data_ = nullptr;
  size_t size_ = 0;
  int ascent_ = 0, descent_ = 0;
  float height_ = 1;
  uint32_t face_index_ = 0;
  std::string family_;
};

using FontRef = std::shared_ptr<const Font>;

struct CustomFont {
  std::string name;  // the file stem; unique within the list
  FontRef font;
};

// ---- CJK fallback groups ----

// Tried in this order; each adds at most one font: the first candidate file whose face parses.
// Candidates come from fontconfig's fonts for the group's language, and so does the face: a
// collection holding several languages' forms (Noto Sans CJK) opens the face fontconfig
// names for the group's language (SC for "zh-cn", KR for "ko").
struct CjkFontGroup {
  std::string_view name;      // "Chinese", "Japanese", "Korean"
  std::string_view language;  // fontconfig language tag
};
inline constexpr CjkFontGroup CJK_FONT_GROUPS[] = {
    {"Chinese", "zh-cn"}, {"Japanese", "ja"}, {"Korean", "ko"}};

// One face of a font file.
struct FontFace {
  std::filesystem::path file;
  uint32_t index = 0;
  bool operator==(const FontFace&) const = default;
};

// Candidate faces per group of CJK_FONT_GROUPS, in group order, best match first (sans-serif,
// bold preferred, only fonts that cover the language), each file once per group. Asked of
// fontconfig once per process.
const std::vector<std::vector<FontFace>>& system_cjk_font_faces();
// The files of system_cjk_font_faces(), group by group.
std::vector<std::vector<std::filesystem::path>> system_cjk_font_candidates();
// The face of `file` that fontconfig prefers for the group's language; 0 for a file that
// fontconfig does not list for it.
uint32_t cjk_face_index(size_t group, const std::filesystem::path& file);

// ---- The font set ----

// Cheap to copy: a copy shares the parsed fonts and never their data. Changed only by imports
// on the UI thread; an export worker keeps its own copy. Made by load(): a default-constructed
// set holds no fonts and must not be asked for one.
struct FontSet {
  FontRef default_font;                // RedHatText: every name that matches nothing else
  FontRef bangers;                     // Bangers
  FontRef bebas_neue;                  // BebasNeue
  std::vector<FontRef> cjk_fallbacks;  // zero to three, one per group at most, group order
  std::vector<CustomFont> custom_fonts;  // import order

  // Never fails for want of system fonts. A built-in font that does not parse ends the
  // program ("embedded RedHatText font: ...").
  static FontSet load();
  // Same, with the candidate files of each CJK group given (one list per group, in the order
  // of CJK_FONT_GROUPS); each file opens the face cjk_face_index names for its group.
  static FontSet load(const std::vector<std::vector<std::filesystem::path>>& cjk_candidates);

  // Adds the font, or replaces the entry of the same name; returns its name. Errors:
  // "Failed to read font: {}", "Invalid .ttc font: {}", "Invalid TTF/OTF font: {}" (also for a
  // font whose glyphs do not load, see Font::check_glyphs).
  Result<std::string> import_font_file(const std::filesystem::path& path);

  // The font that letters a text with an element's font name (absent without letter
  // options). Allocates nothing.
  const Font& font_for(std::optional<std::string_view> font_name, std::string_view text) const;
};

// Removes every entry named exactly `name`, keeping the others in order.
void remove_font_by_name(std::vector<CustomFont>& fonts, std::string_view name);

// ---- Text as characters (UTF-8) ----

// The character at `pos`, moving `pos` past it; a malformed byte reads as U+FFFD.
char32_t next_utf8_char(std::string_view text, size_t& pos);
void append_utf8(std::string& out, char32_t ch);

// Reads a whole font file: a regular file only (a FIFO or a device is refused before a byte is
// read), of bounded size; the error is the reason (read_regular_file's texts).
Result<std::vector<unsigned char>> read_font_file(const std::filesystem::path& path);

class ContentHash;
// Which fonts letter a text: the set's fonts by address. A holder of the digest keeps the set
// alive, so no other font can take an address while it is in use.
void hash_font_set(ContentHash& h, const FontSet& fonts);

}  // namespace vx

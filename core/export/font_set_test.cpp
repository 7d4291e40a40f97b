/*
 * Exercises font parsing, fallback loading, imports, font choice and the UTF-8 helpers against
 * real files and the built-in fonts. Most tests start from no_system_fonts(), a shared set that
 * ignores the machine's fonts, and write the built-in fonts' bytes to disk when they need a valid
 * font file. Two tests do use system fonts and expect Noto Sans CJK to be installed. Fonts are
 * mostly compared by address or family name, because the same bytes parsed twice give two distinct
 * fonts.
 */
#include "core/export/font_set.h"

#include <cstdlib>
#include <fstream>
#include <thread>

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace vx {
namespace {

namespace fs = std::filesystem;

// The directory is not emptied between runs, so tests overwrite their files or remove them first.
fs::path test_dir() {
  const char* env = std::getenv("VX_TEST_TMP");
  fs::path dir = fs::path(env ? env : "/tmp") / "font_set_test";
  fs::create_directories(dir);
  return dir;
}

fs::path write_file(const std::string& name, std::span<const unsigned char> bytes) {
  fs::path path = test_dir() / name;
  // The stream is a temporary that closes at the end of this statement, so the whole file is
  // written before the path is returned.
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  return path;
}

fs::path write_text(const std::string& name, const std::string& text) {
  return write_file(name, {reinterpret_cast<const unsigned char*>(text.data()), text.size()});
}

// An empty candidate list gives no fallbacks whatever is installed. The set is shared between
// tests and const, so a test that changes it works on a copy.
const FontSet& no_system_fonts() {
  static const FontSet set = FontSet::load({});
  return set;
}

TEST(FontSet, BuiltInFontsParseAndMapLatin) {
  const FontSet& set = no_system_fonts();
  EXPECT_EQ(set.default_font->family(), "Red Hat Text");
  EXPECT_EQ(set.bangers->family(), "Bangers");
  EXPECT_EQ(set.bebas_neue->family(), "Bebas Neue");
  EXPECT_TRUE(set.cjk_fallbacks.empty());
  for (const FontRef& f : {set.default_font, set.bangers, set.bebas_neue}) {
    EXPECT_GT(f->ascent(), 0);
    EXPECT_LT(f->descent(), 0);
    uint32_t a = f->glyph_index('A');
    ASSERT_NE(a, 0u);
    EXPECT_GT(f->advance(a), 0);
    GlyphOutline out;
    ASSERT_TRUE(f->outline(a, out));
    EXPECT_GT(out.x_max, out.x_min);
    EXPECT_GT(out.y_max, 0);
    EXPECT_FALSE(f->outline(f->glyph_index(' '), out));  // a space has no outline
  }
  // The default font has no glyph for this character, which is the situation the fallbacks exist
  // for.
  EXPECT_EQ(set.default_font->glyph_index(U'漫'), 0u);
}

TEST(FontSet, FontForChoosesByRulesInOrder) {
  FontSet set = no_system_fonts();
  // Parses Bangers' bytes again to stand in for a CJK font. The result has its own address, so the
  // cases below can tell the fallback from the built-in Bangers.
  FontRef cjk = Font::parse_owned(std::vector<unsigned char>(set.bangers->bytes().begin(),
                                                             set.bangers->bytes().end()))
                    .value();
  set.cjk_fallbacks = {cjk};
  const Font* def = set.default_font.get();
  const Font* bang = set.bangers.get();
  const Font* bebas = set.bebas_neue.get();
  struct Case {
    std::optional<std::string_view> name;
    std::string_view text;
    const Font* want;
  } cases[] = {
      {std::nullopt, "", def},
      {std::nullopt, "Hello", def},
      {"Bangers", "Hello", bang},
      {"bangers", "Hello", def},  // case-sensitive
      {"MyBangersRemix", "Hello", bang},
      {"BebasNeue", "Hi", bebas},
      {"Bebas", "Hi", bebas},
      {"RedHatText", "Hi", def},
      {"Bangers", "漫画，好！", cjk.get()},
      {std::nullopt, "漫画", cjk.get()},
      {"Bangers", "漫画a", bang},  // one Latin letter
      {"Bangers", "漫画7", bang},  // one digit
      {"Bangers", "！？", cjk.get()},  // fullwidth marks count as wide characters
      {"Bangers", "...", bang},
  };
  for (const auto& c : cases)
    EXPECT_EQ(&set.font_for(c.name, c.text), c.want) << (c.name ? *c.name : "<none>") << " / " << c.text;

  set.cjk_fallbacks.clear();
  // Without a fallback the wide text no longer matters, and the name decides.
  EXPECT_EQ(&set.font_for("Bangers", "漫画"), bang);
}

TEST(FontSet, CjkGroupsTakeFirstFileThatParsesInGroupOrder) {
  const FontSet& base = no_system_fonts();
  fs::path missing = test_dir() / "no-such-font.ttc";
  fs::path junk = write_text("junk.ttf", "not a font at all");
  fs::path bebas = write_file("sys-bebas.ttf", base.bebas_neue->bytes());
  fs::path bangers = write_file("sys-bangers.ttf", base.bangers->bytes());

  // Group one skips an absent file and one that does not parse, then takes Bebas and never reaches
  // Bangers. Group two adds nothing, so the second fallback comes from group three.
  FontSet set = FontSet::load({{missing, junk, bebas, bangers}, {missing, junk}, {bangers, bebas}});
  ASSERT_EQ(set.cjk_fallbacks.size(), 2u);
  EXPECT_EQ(set.cjk_fallbacks[0]->family(), "Bebas Neue");
  EXPECT_EQ(set.cjk_fallbacks[1]->family(), "Bangers");

  EXPECT_TRUE(FontSet::load({{missing}, {junk}, {}}).cjk_fallbacks.empty());

  // The same file named by two groups is read once and shared.
  FontSet twice = FontSet::load({{bebas}, {bebas}, {}});
  ASSERT_EQ(twice.cjk_fallbacks.size(), 2u);
  // Equal pointers show that the second group reused the parsed font instead of parsing the file
  // again.
  EXPECT_EQ(twice.cjk_fallbacks[0], twice.cjk_fallbacks[1]);
}

TEST(FontSet, SystemCandidatesCoverEachGroup) {
  auto groups = system_cjk_font_candidates();
  ASSERT_EQ(groups.size(), std::size(CJK_FONT_GROUPS));
  for (const auto& g : groups) ASSERT_FALSE(g.empty()) << "fonts-noto-cjk is expected on this machine";
  FontSet set = FontSet::load(groups);
  ASSERT_EQ(set.cjk_fallbacks.size(), 3u);
  // The first fallback must cover Korean and Japanese as well as Chinese, because font_for uses
  // only the first one for all wide text.
  for (char32_t ch : {U'漫', U'画', U'한', U'국', U'あ', U'\uFE12'})
    EXPECT_NE(set.cjk_fallbacks[0]->glyph_index(ch), 0u) << static_cast<uint32_t>(ch);
}

// Debian's Noto Sans CJK collection holds one face per language's glyph forms; each group
// opens its own, and the faces of the one file share its bytes.
TEST(FontSet, CjkGroupsOpenTheFaceOfTheirLanguage) {
  FontSet set = FontSet::load();
  ASSERT_EQ(set.cjk_fallbacks.size(), 3u) << "fonts-noto-cjk is expected on this machine";
  struct Case {
    size_t group;
    std::string_view language, family;
  } cases[] = {{0, "zh-cn", "Noto Sans CJK SC"}, {1, "ja", "Noto Sans CJK JP"}, {2, "ko", "Noto Sans CJK KR"}};
  for (const auto& c : cases) {
    ASSERT_EQ(CJK_FONT_GROUPS[c.group].language, c.language);
    EXPECT_EQ(set.cjk_fallbacks[c.group]->family(), c.family) << c.language;
  }
  EXPECT_NE(set.cjk_fallbacks[0]->face_index(), 0u);  // face 0 is the Japanese one
  EXPECT_NE(set.cjk_fallbacks[2]->face_index(), 0u);
  // Different faces but the same data pointer: the collection was read into memory once for all
  // groups.
  EXPECT_EQ(set.cjk_fallbacks[0]->bytes().data(), set.cjk_fallbacks[2]->bytes().data());
}

TEST(FontSet, ImportAddsOrReplacesByFileStem) {
  FontSet set = no_system_fonts();
  const FontSet& base = no_system_fonts();
  auto first = set.import_font_file(write_file("Comic.ttf", base.bebas_neue->bytes()));
  ASSERT_TRUE(first) << first.error();
  EXPECT_EQ(*first, "Comic");
  ASSERT_TRUE(set.import_font_file(write_file("Other.ttf", base.bebas_neue->bytes())));
  // The stem is "Comic" again despite the other extension, so this replaces the first import. The
  // new entry goes to the end, which leaves "Other" in front.
  ASSERT_TRUE(set.import_font_file(write_file("Comic.otf", base.bangers->bytes())));
  ASSERT_EQ(set.custom_fonts.size(), 2u);
  EXPECT_EQ(set.custom_fonts[0].name, "Other");
  EXPECT_EQ(set.custom_fonts[1].name, "Comic");
  EXPECT_EQ(set.custom_fonts[1].font->family(), "Bangers");
  EXPECT_EQ(&set.font_for("Comic", "Hi"), set.custom_fonts[1].font.get());

  // A custom font named like a built-in one wins over it, by exact name only.
  ASSERT_TRUE(set.import_font_file(write_file("Bangers.ttf", base.default_font->bytes())));
  EXPECT_EQ(&set.font_for("Bangers", "Hi"), set.custom_fonts.back().font.get());
  // "MyBangers" is not the custom font's exact name, so it falls through to the built-in rule,
  // which accepts "Bangers" anywhere in the name.
  EXPECT_EQ(&set.font_for("MyBangers", "Hi"), set.bangers.get());

  // The imported font owns its bytes: it survives the file.
  fs::remove(test_dir() / "Comic.otf");
  // Index 1 is still Comic, because the later import was appended after it.
  EXPECT_NE(set.custom_fonts[1].font->glyph_index('A'), 0u);
}

TEST(FontSet, ImportErrorsLeaveSetUnchanged) {
  FontSet set = no_system_fonts();
  fs::path fifo = test_dir() / "pipe.ttf";
  // mkfifo fails when the path exists, so a pipe left by an earlier run is removed first.
  fs::remove(fifo);
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  struct Case {
    fs::path path;
    std::string error;
  } cases[] = {
      {test_dir() / "absent.ttf", "Failed to read font: No such file or directory"},
      {test_dir(), "Failed to read font: Is a directory"},
      {write_text("plain.ttf", "hello, this is text\n"), "Invalid TTF/OTF font: unknown file format"},
      {write_text("plain.TTC", "hello, this is text\n"), "Invalid .ttc font: unknown file format"},
      {write_text("empty.otf", ""), "Invalid TTF/OTF font: empty file"},
      {fifo, "Failed to read font: not a regular file"},  // no writer: must not block
      {"/dev/zero", "Failed to read font: not a regular file"},
  };
  for (const auto& c : cases) {
    auto r = set.import_font_file(c.path);
    ASSERT_FALSE(r) << c.path;
    EXPECT_EQ(r.error(), c.error);
  }
  EXPECT_TRUE(set.custom_fonts.empty());
}

// A cut-off file still opens (its table directory is whole) but its glyphs do not load: it
// would letter blank, so the import refuses it.
TEST(FontSet, ImportRefusesACutOffFont) {
  FontSet set = no_system_fonts();
  std::span<const unsigned char> whole = no_system_fonts().bebas_neue->bytes();
  // The cuts range from half the file to its last hundredth, so both heavy and slight losses are
  // covered.
  for (double kept : {0.5, 0.9, 0.99}) {
    std::span<const unsigned char> cut = whole.first(static_cast<size_t>(whole.size() * kept));
    // Parsing alone must still succeed, which shows that the refusal below comes from
    // check_glyphs.
    ASSERT_TRUE(Font::parse_owned({cut.begin(), cut.end()})) << kept;
    auto r = set.import_font_file(write_file("Cut.ttf", cut));
    ASSERT_FALSE(r) << kept;
    EXPECT_TRUE(r.error().starts_with("Invalid TTF/OTF font: ")) << r.error();
    EXPECT_NE(r.error().find("cut off"), std::string::npos) << r.error();
  }
  EXPECT_TRUE(set.custom_fonts.empty());
  // The uncut bytes are accepted, so the failures above are due to the cut and not to the font or
  // the way it is written.
  EXPECT_TRUE(set.import_font_file(write_file("Whole.ttf", whole)));
}

TEST(FontSet, RemoveByNameKeepsOrderOfOthers) {
  const FontSet& base = no_system_fonts();
  // All entries share one font, so only the names can decide what is removed, and the two entries
  // named "A" must both go.
  std::vector<CustomFont> list{{"A", base.bangers}, {"B", base.bangers}, {"A", base.bangers}, {"C", base.bangers}};
  remove_font_by_name(list, "A");
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].name, "B");
  EXPECT_EQ(list[1].name, "C");
}

// A clone shares the fonts; two threads reading the same fonts get identical glyph data.
TEST(FontSet, CloneSharesFontsAcrossThreads) {
  FontSet set = no_system_fonts();
  FontSet clone = set;
  EXPECT_EQ(clone.default_font, set.default_font);

  // Reduces every printable ASCII glyph of the three built-in fonts to one number. The weights for
  // x and y differ, so swapped coordinates would change the sum.
  auto digest = [](const FontSet& fonts) {
    double sum = 0;
    GlyphOutline out;
    for (const FontRef& f : {fonts.default_font, fonts.bangers, fonts.bebas_neue})
      for (char32_t ch = 33; ch < 127; ++ch) {
        uint32_t g = f->glyph_index(ch);
        sum += g + f->advance(g);
        if (f->outline(g, out))
          for (const auto& c : out.commands) sum += c.x[0] * 0.5 + c.y[0] * 0.25 + static_cast<int>(c.verb);
      }
    return sum;
  };
  // The main thread computes the expected value first. Exact comparison of doubles works here
  // because each run adds the same values in the same order.
  double want = digest(set);
  double got[2] = {};
  // Both threads read the same Font objects through one clone, while each opens its own FreeType
  // faces on first use.
  std::thread a([&] { got[0] = digest(clone); });
  std::thread b([&] { got[1] = digest(clone); });
  a.join();
  b.join();
  EXPECT_EQ(got[0], want);
  EXPECT_EQ(got[1], want);
}

TEST(Utf8, DecodesAndRejectsMalformed) {
  // One character each of one, two, three and four bytes, so every length branch is decoded and
  // then encoded again.
  std::string s = "a\xC3\xA9\xE6\xBC\xAB\xF0\x9F\x98\x80";
  std::u32string chars;
  for (size_t i = 0; i < s.size();) chars += next_utf8_char(s, i);
  EXPECT_EQ(chars, U"aé漫😀");
  std::string back;
  for (char32_t c : chars) append_utf8(back, c);
  EXPECT_EQ(back, s);
  EXPECT_TRUE(is_valid_utf8(s));
  // In order: a sequence cut short, an overlong form, a surrogate, a byte that never occurs in
  // UTF-8, and good text followed by a cut sequence.
  for (std::string bad : {"\xC3", "\xC0\xAF", "\xED\xA0\x80", "\xFF", "ab\xE6\xBC"}) {
    EXPECT_FALSE(is_valid_utf8(bad));
    size_t i = 0;
    EXPECT_EQ(next_utf8_char(bad, i), bad[0] == 'a' ? U'a' : U'\uFFFD');
    // Malformed input must advance by exactly one byte. The last case also gives 1, because its
    // first character is a plain "a".
    EXPECT_EQ(i, 1u);
  }
}

}  // namespace
}  // namespace vx

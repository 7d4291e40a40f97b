/*
 * Tables of cases pin down text lookup by language number and language code parsing, with the
 * fallback each gives when nothing matches.
 */
#include "ui/app/translation.h"

#include <gtest/gtest.h>

namespace vx {
namespace {

// Language 2 falls back to the caller's Chinese text, here "ZH", as for "DRAWING LAYERS";
// languages from 3 up fall back to the English key. Keys match whole and by case, so "open" and
// "Ope" come back unchanged.
TEST(Translation, PicksByLanguage) {
  struct Case {
    UiLanguage lang;
    const char* en;
    const char* want;
  } cases[] = {
      {0, "Open", "Open"},          {1, "Open", "ZH"},       {2, "Open", "打開"},
      {5, "Open", "Öffnen"},        {2, "DRAWING LAYERS", "ZH"}, {3, "DRAWING LAYERS", "描画レイヤー"},
      {6, "DRAWING LAYERS", "DRAWING LAYERS"}, {5, "Dup", "Dup"}, {4, "Dup", "복제"},
      {3, "open", "open"},          {7, "Ope", "Ope"},       {8, "Open ", "Open "},
      {0, "Opened comic book", "Opened comic book"}, {3, "Opened comic book", "Opened comic book"},
      {2, "Opened comic book", "ZH"}, {3, "BRUSH TIP & DYNAMICS", "ブラシ＆筆圧設定"},
      {5, "Export", "Export"},      {8, "333 Layouts", "333 Layouts"},
  };
  for (auto c : cases) EXPECT_EQ(tr(c.lang, c.en, "ZH"), c.want) << int(c.lang) << " " << c.en;
}

// An unlisted region or another letter case gives 0, English: "zh-TW" does not become 2.
TEST(Translation, ParsesLanguageCodes) {
  struct Case {
    const char* code;
    UiLanguage lang;
  } cases[] = {{"zh", 1}, {"zh-Hans", 1}, {"zh-Hant", 2}, {"ja", 3}, {"ko", 4}, {"de", 5}, {"fr", 6},
               {"es", 7}, {"pt", 8},      {"pt-BR", 8},   {"en", 0}, {"EN", 0}, {"", 0},  {"ZH-HANS", 0},
               {"zh-TW", 0}, {"pt-PT", 0}};
  for (auto c : cases) EXPECT_EQ(parse_lang_code(c.code), c.lang) << c.code;
  // Each code's position in LANGUAGE_CODES must equal its language number.
  for (UiLanguage i = 0; i < 9; ++i) EXPECT_EQ(parse_lang_code(LANGUAGE_CODES[i]), i);
}

}  // namespace
}  // namespace vx

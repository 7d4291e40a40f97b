// ui/app/translation.h: the interface language and `tr`, which every visible text passes.
#pragma once
#include <cstdint>
#include <string_view>
#include <vector>

namespace vx {

// 0 English, 1 Simplified Chinese, 2 Traditional Chinese, 3 Japanese, 4 Korean, 5 German,
// 6 French, 7 Spanish, 8 Brazilian Portuguese. Only 0..8 are ever held.
using UiLanguage = uint8_t;

inline constexpr std::string_view LANGUAGE_CODES[9] = {"en", "zh-Hans", "zh-Hant", "ja", "ko",
                                                      "de", "fr",      "es",      "pt-BR"};

// The text to show for the pair (en, zh): one of the two, or a constant of the table.
// Allocates nothing; called for every visible text on every frame.
std::string_view tr(UiLanguage lang, std::string_view en, std::string_view zh);

// The table's texts for a language (2..8; none for the others): what the interface shows in it
// besides English and the Chinese texts, for the font atlas.
std::vector<std::string_view> table_texts(UiLanguage lang);

// Exact, case-sensitive; anything unlisted is English.
UiLanguage parse_lang_code(std::string_view code);

// Messages with inserted values are never table keys: Chinese template for 1 and 2.
inline bool uses_chinese_template(UiLanguage lang) { return lang == 1 || lang == 2; }

}  // namespace vx

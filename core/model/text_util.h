// core/model/text_util.h: small text helpers shared by the model and the exports.
#pragma once
#include <string_view>

namespace vx {

// Removes characters with the Unicode White_Space property from both ends (UTF-8).
std::string_view trim_unicode_space(std::string_view text);

}  // namespace vx

// core/model/unicode_text.h: the few Unicode text rules that book operations need
// (white space, lower case, UTF-8 validity), on UTF-8 strings.
#pragma once
#include <string>
#include <string_view>

namespace vx {

// Without Unicode white space (White_Space property) at either end.
std::string_view trim_unicode(std::string_view text);
// Unicode lower-case mapping of the whole text; invalid UTF-8 is first made valid.
std::string unicode_lower(std::string_view text);
bool is_valid_utf8(std::string_view text);
// Each invalid UTF-8 sequence replaced by U+FFFD.
std::string utf8_lossy(std::string_view text);

}  // namespace vx

/*
 * Trims white space from UTF-8 text by repeatedly asking for the length of one white-space
 * character at an end and cutting that many bytes. The front goes first, so text of nothing but
 * white space is already empty when the back is tried. The result is a view into the caller's
 * text.
 */
#include "core/model/text_util.h"

namespace vx {

// Length of the white-space character at the front (or back) of s, or 0.
static size_t white_space_at(std::string_view s, bool at_end) {
  static constexpr std::string_view MULTI[] = {
      "\xC2\x85", "\xC2\xA0", "\xE1\x9A\x80", "\xE2\x80\x80", "\xE2\x80\x81", "\xE2\x80\x82",
      "\xE2\x80\x83", "\xE2\x80\x84", "\xE2\x80\x85", "\xE2\x80\x86", "\xE2\x80\x87",
      "\xE2\x80\x88", "\xE2\x80\x89", "\xE2\x80\x8A", "\xE2\x80\xA8", "\xE2\x80\xA9",
      "\xE2\x80\xAF", "\xE2\x81\x9F", "\xE3\x80\x80"};
  if (s.empty()) return 0;
  char c = at_end ? s.back() : s.front();
  if (c == ' ' || (c >= '\t' && c <= '\r')) return 1;
  for (auto m : MULTI)
    if (at_end ? s.ends_with(m) : s.starts_with(m)) return m.size();
  return 0;
}

std::string_view trim_unicode_space(std::string_view text) {
  while (size_t n = white_space_at(text, false)) text.remove_prefix(n);
  while (size_t n = white_space_at(text, true)) text.remove_suffix(n);
  return text;
}

}  // namespace vx

#include "core/model/color.h"

namespace vx {

static int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Unicode white space, as UTF-8, at the given end of s: the length of the match or 0.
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

Rgba8 parse_hex_color(std::string_view text) {
  while (size_t n = white_space_at(text, false)) text.remove_prefix(n);
  while (size_t n = white_space_at(text, true)) text.remove_suffix(n);
  while (!text.empty() && text.front() == '#') text.remove_prefix(1);
  if (text.size() != 6 && text.size() != 8) return {};
  uint8_t ch[4] = {0, 0, 0, 255};
  for (size_t i = 0; i < text.size(); i += 2) {
    int hi = hex_digit(text[i]), lo = hex_digit(text[i + 1]);
    if (hi < 0 || lo < 0) return {};
    ch[i / 2] = static_cast<uint8_t>(hi * 16 + lo);
  }
  return {ch[0], ch[1], ch[2], ch[3]};
}

std::string default_stroke_hex() { return "#17263C"; }
std::string default_page_background_hex() { return "#F3ECD9"; }
std::string default_fill_hex() { return "#FFFFFF"; }

}  // namespace vx

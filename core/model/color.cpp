/*
 * Reads colour text two hex digits at a time into bytes, falling back to white, and supplies the
 * default colour texts.
 */
#include "core/model/color.h"

#include "core/model/unicode_text.h"

namespace vx {

static int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

Rgba8 parse_hex_color(std::string_view text) {
  text = trim_unicode(text);
  while (!text.empty() && text.front() == '#') text.remove_prefix(1);
  // Past this check the length is even, so text[i + 1] below stays in range.
  if (text.size() != 6 && text.size() != 8) return {};
  uint8_t ch[4] = {0, 0, 0, 255};
  for (size_t i = 0; i < text.size(); i += 2) {
    int hi = hex_digit(text[i]), lo = hex_digit(text[i + 1]);
    if (hi < 0 || lo < 0) return {};
    // "17" gives 1 * 16 + 7 = 23.
    ch[i / 2] = static_cast<uint8_t>(hi * 16 + lo);
  }
  return {ch[0], ch[1], ch[2], ch[3]};
}

std::string default_stroke_hex() { return "#17263C"; }
std::string default_page_background_hex() { return "#F3ECD9"; }
std::string default_fill_hex() { return "#FFFFFF"; }

}  // namespace vx

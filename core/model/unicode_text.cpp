/*
 * Applies Unicode rules to UTF-8 strings. Validation and repair both walk the text with
 * sequence_at, which gives the length of one well-formed character or 0. Lower-casing passes valid
 * text to GLib and repairs other text first, while pure ASCII is mapped here without GLib.
 * Trimming works separately, by matching white-space characters at the two ends, and returns a
 * view into the caller's text.
 */
#include "core/model/unicode_text.h"

#include <cstdint>

#include <glib.h>

namespace vx {

namespace {

// Length of a well-formed UTF-8 sequence at s[i], or 0.
size_t sequence_at(std::string_view s, size_t i) {
  auto b = [&](size_t k) { return static_cast<unsigned char>(s[i + k]); };
  size_t left = s.size() - i;
  unsigned char c = b(0);
  if (c < 0x80) return 1;
  // Compares k with the bytes left before reading, so a sequence cut off at the end of the text is
  // refused without reading past it.
  auto cont = [&](size_t k) { return k < left && (b(k) & 0xC0) == 0x80; };
  if (c >= 0xC2 && c <= 0xDF) return cont(1) ? 2 : 0;
  if (c >= 0xE0 && c <= 0xEF) {
    if (!cont(1) || !cont(2)) return 0;
    if (c == 0xE0 && b(1) < 0xA0) return 0;   // overlong
    if (c == 0xED && b(1) >= 0xA0) return 0;  // surrogate
    return 3;
  }
  if (c >= 0xF0 && c <= 0xF4) {
    if (!cont(1) || !cont(2) || !cont(3)) return 0;
    if (c == 0xF0 && b(1) < 0x90) return 0;
    if (c == 0xF4 && b(1) >= 0x90) return 0;  // beyond U+10FFFF
    return 4;
  }
  // Reached by a continuation byte with no lead, by C0 and C1, which could only start overlong
  // forms, and by F5 and above.
  return 0;
}

// Unicode White_Space, as UTF-8, at the given end of s: the length of the match or 0.
size_t white_space_at(std::string_view s, bool at_end) {
  static constexpr std::string_view MULTI[] = {
      "\xC2\x85",     "\xC2\xA0",     "\xE1\x9A\x80", "\xE2\x80\x80", "\xE2\x80\x81",
      "\xE2\x80\x82", "\xE2\x80\x83", "\xE2\x80\x84", "\xE2\x80\x85", "\xE2\x80\x86",
      "\xE2\x80\x87", "\xE2\x80\x88", "\xE2\x80\x89", "\xE2\x80\x8A", "\xE2\x80\xA8",
      "\xE2\x80\xA9", "\xE2\x80\xAF", "\xE2\x81\x9F", "\xE3\x80\x80"};
  if (s.empty()) return 0;
  char c = at_end ? s.back() : s.front();
  if (c == ' ' || (c >= '\t' && c <= '\r')) return 1;
  for (auto m : MULTI)
    if (at_end ? s.ends_with(m) : s.starts_with(m)) return m.size();
  return 0;
}

}  // namespace

std::string_view trim_unicode(std::string_view text) {
  while (size_t n = white_space_at(text, false)) text.remove_prefix(n);
  while (size_t n = white_space_at(text, true)) text.remove_suffix(n);
  return text;
}

bool is_valid_utf8(std::string_view text) {
  for (size_t i = 0; i < text.size();) {
    size_t n = sequence_at(text, i);
    if (!n) return false;
    i += n;
  }
  return true;
}

std::string utf8_lossy(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    size_t n = sequence_at(text, i);
    if (n) {
      out.append(text.substr(i, n));
      i += n;
    } else {
      out.append("\xEF\xBF\xBD");
      // Moves on by one byte only, so a good character right after a bad byte is still found. A
      // text ending in the cut-off pair E2 82 gets two replacement characters.
      ++i;
    }
  }
  return out;
}

std::string unicode_lower(std::string_view text) {
  bool ascii = true;
  for (char c : text) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
  // Here A to Z map the same way in any locale, whereas GLib's mapping can depend on the current
  // one.
  if (ascii) {
    std::string out(text);
    for (char& c : out)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
  }
  std::string valid = is_valid_utf8(text) ? std::string(text) : utf8_lossy(text);
  std::string out;
  // The mapping works on NUL-terminated pieces; a NUL inside the text is kept as it is.
  for (size_t start = 0;;) {
    size_t nul = valid.find('\0', start);
    size_t end = nul == std::string::npos ? valid.size() : nul;
    // GLib expects valid UTF-8 and returns a new string that the caller frees. The lower-case form
    // may differ in byte length, so it is appended and not written over the input.
    gchar* lower = g_utf8_strdown(valid.data() + start, static_cast<gssize>(end - start));
    out += lower;
    g_free(lower);
    if (nul == std::string::npos) return out;
    out += '\0';
    start = nul + 1;
  }
}

}  // namespace vx

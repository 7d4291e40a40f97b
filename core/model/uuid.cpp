/*
 * Creates, writes and reads UUIDs. Reading strips an optional wrapper, settles from the length
 * whether hyphens are expected, and then packs 32 hex digits into 16 bytes; writing does the
 * reverse. The version and variant bits are set on creation but not checked on reading.
 */
#include "core/model/uuid.h"

#include <uuid/uuid.h>

#include <fmt/format.h>

namespace vx {

Uuid Uuid::create() {
  Uuid id;
  uuid_generate_random(id.bytes.data());
  return id;
}

std::string Uuid::to_string() const {
  static constexpr char HEX[] = "0123456789abcdef";
  std::string s;
  s.reserve(36);
  for (int i = 0; i < 16; ++i) {
    if (i == 4 || i == 6 || i == 8 || i == 10) s += '-';
    s += HEX[bytes[i] >> 4];
    s += HEX[bytes[i] & 15];
  }
  return s;
}

bool Uuid::is_nil() const {
  for (auto b : bytes)
    if (b) return false;
  return true;
}

static int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

Result<Uuid> parse_uuid(std::string_view text) {
  std::string_view body = text;
  // Both wrappers are accepted only around the hyphenated form: 9 + 36 = 45 and 2 + 36 = 38
  // characters.
  if (body.size() == 45 && body.starts_with("urn:uuid:")) body.remove_prefix(9);
  else if (body.size() == 38 && body.front() == '{' && body.back() == '}') body = body.substr(1, 36);
  bool hyphenated = body.size() == 36;
  if (!hyphenated && body.size() != 32)
    return fail(fmt::format("invalid length: expected 32 or 36 characters, found {}", text.size()));
  Uuid id;
  int digit = 0;
  for (size_t i = 0; i < body.size(); ++i) {
    char c = body[i];
    bool hyphen_place = hyphenated && (i == 8 || i == 13 || i == 18 || i == 23);
    if (hyphen_place) {
      if (c != '-') return fail(fmt::format("invalid group: expected `-` at {}", i + 1));
      continue;
    }
    int v = hex_value(c);
    if (v < 0) {
      std::string shown = (static_cast<unsigned char>(c) < 0x80) ? std::string(1, c) : "non-ASCII byte";
      return fail(fmt::format("invalid character: expected [0-9a-fA-F-], found `{}` at {}", shown, i + 1));
    }
    // Two digits fill one byte, high half first: "6f" gives 0x06, then 0x6F. Either accepted
    // length leaves exactly 32 digits, so the index stays within 15.
    id.bytes[digit / 2] = static_cast<uint8_t>(id.bytes[digit / 2] << 4 | v);
    ++digit;
  }
  return id;
}

}  // namespace vx

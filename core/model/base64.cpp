/*
 * Converts between bytes and base64 text, three bytes to four symbols, by way of a 24-bit group
 * held in a uint32_t. Both public encoders share one routine, and the decoding table is built from
 * the encoding alphabet at compile time, so the two directions cannot drift apart. Decoding
 * handles the unpadded groups in a loop and a padded last group separately, and returns a failure
 * at the first thing it rejects.
 */
#include "core/model/base64.h"

#include <array>

#include <fmt/format.h>

namespace vx {

static constexpr char ALPHABET[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

static std::string encode(const uint8_t* p, size_t n) {
  // Filling with '=' up front supplies the padding: one leftover byte overwrites two of its four
  // places and leaves "==".
  std::string out((n + 2) / 3 * 4, '=');
  char* o = out.data();
  size_t i = 0;
  for (; i + 3 <= n; i += 3, o += 4) {
    // "Man" becomes 0x4D616E, whose six-bit pieces 19, 22, 5 and 46 select "TWFu".
    uint32_t v = uint32_t(p[i]) << 16 | uint32_t(p[i + 1]) << 8 | p[i + 2];
    o[0] = ALPHABET[v >> 18];
    o[1] = ALPHABET[v >> 12 & 63];
    o[2] = ALPHABET[v >> 6 & 63];
    o[3] = ALPHABET[v & 63];
  }
  if (size_t rest = n - i) {
    // The second byte is read just when it exists; otherwise its bits stay zero, as the decoder
    // demands.
    uint32_t v = uint32_t(p[i]) << 16 | (rest == 2 ? uint32_t(p[i + 1]) << 8 : 0);
    o[0] = ALPHABET[v >> 18];
    o[1] = ALPHABET[v >> 12 & 63];
    if (rest == 2) o[2] = ALPHABET[v >> 6 & 63];
  }
  return out;
}

std::string base64_encode(std::string_view bytes) {
  return encode(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}
std::string base64_encode(const std::vector<uint8_t>& bytes) { return encode(bytes.data(), bytes.size()); }

static constexpr std::array<int8_t, 256> DECODE = [] {
  std::array<int8_t, 256> t{};
  // '=' keeps -1 like any other foreign byte, so padding inside an ordinary group is rejected.
  t.fill(-1);
  for (int i = 0; i < 64; ++i) t[static_cast<unsigned char>(ALPHABET[i])] = static_cast<int8_t>(i);
  return t;
}();

Result<std::vector<uint8_t>> base64_decode(std::string_view text) {
  if (text.size() % 4) return fail("Invalid input length");
  size_t pad = 0;
  if (!text.empty() && text.back() == '=') pad = text.size() >= 2 && text[text.size() - 2] == '=' ? 2 : 1;
  // Padding implies at least four characters, so the subtraction cannot go below zero.
  std::vector<uint8_t> out(text.size() / 4 * 3 - pad);
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  size_t full = text.size() / 4 - (pad ? 1 : 0);
  uint8_t* o = out.data();
  for (size_t q = 0; q < full; ++q, p += 4, o += 3) {
    int a = DECODE[p[0]], b = DECODE[p[1]], c = DECODE[p[2]], d = DECODE[p[3]];
    // The OR is negative as soon as one value is -1, so one test covers four symbols. It also
    // guarantees that the search below stops within the group.
    if ((a | b | c | d) < 0) {
      int k = 0;
      while (DECODE[p[k]] >= 0) ++k;
      return fail(fmt::format("Invalid symbol {}, offset {}.", int(p[k]), q * 4 + k));
    }
    uint32_t v = uint32_t(a) << 18 | uint32_t(b) << 12 | uint32_t(c) << 6 | uint32_t(d);
    o[0] = static_cast<uint8_t>(v >> 16);
    o[1] = static_cast<uint8_t>(v >> 8);
    o[2] = static_cast<uint8_t>(v);
  }
  if (pad) {
    size_t at = full * 4;
    int a = DECODE[p[0]], b = DECODE[p[1]], c = pad == 1 ? DECODE[p[2]] : 0;
    if (a < 0 || b < 0 || c < 0) return fail(fmt::format("Invalid symbol, offset {}.", at));
    uint32_t v = uint32_t(a) << 18 | uint32_t(b) << 12 | uint32_t(c) << 6;
    // Bits that belong to no output byte must be zero, or several texts would decode to the same
    // bytes. In "TR==", R is 17, binary 010001, and its low four bits are left over.
    if (pad == 2 ? (v & 0xFFFF) : (v & 0xFF)) return fail(fmt::format("Invalid last symbol, offset {}.", at + 3 - pad));
    o[0] = static_cast<uint8_t>(v >> 16);
    if (pad == 1) o[1] = static_cast<uint8_t>(v >> 8);
  }
  return out;
}

}  // namespace vx

// core/export/render_wire.h: the messages between the program and its render helper
// (render_worker.cpp asks, render_helper.cpp answers).
#pragma once
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vx::render_wire {

// Request: one kind byte, then its fields. Answer: 1 and the value, or 0 and an error text.
// Numbers are little-endian as the machine writes them: both ends are this program.

enum class Kind : uint8_t { Svg = 1, PdfCount = 2, PdfPage = 3 };

constexpr uint64_t MAX_REQUEST_BYTES = uint64_t{1} << 30;
constexpr uint64_t MAX_ANSWER_BYTES = uint64_t{1} << 31;

struct Writer {
  std::vector<uint8_t> out;
  void u8(uint8_t v) { out.push_back(v); }
  void u32(uint32_t v) { raw(&v, 4); }
  void u64(uint64_t v) { raw(&v, 8); }
  void raw(const void* p, size_t n) {
    auto* b = static_cast<const uint8_t*>(p);
    out.insert(out.end(), b, b + n);
  }
  void text(std::string_view s) {
    u64(s.size());
    raw(s.data(), s.size());
  }
};

struct Reader {
  std::span<const uint8_t> in;
  size_t at = 0;
  bool ok = true;
  bool take(void* p, size_t n) {
    if (!ok || in.size() - at < n) return ok = false;
    std::memcpy(p, in.data() + at, n);
    at += n;
    return true;
  }
  uint8_t u8() {
    uint8_t v = 0;
    take(&v, 1);
    return v;
  }
  uint32_t u32() {
    uint32_t v = 0;
    take(&v, 4);
    return v;
  }
  uint64_t u64() {
    uint64_t v = 0;
    take(&v, 8);
    return v;
  }
  std::span<const uint8_t> bytes() {
    uint64_t n = u64();
    if (!ok || in.size() - at < n) {
      ok = false;
      return {};
    }
    auto s = in.subspan(at, n);
    at += n;
    return s;
  }
  std::string text() {
    auto s = bytes();
    return {reinterpret_cast<const char*>(s.data()), s.size()};
  }
};

}  // namespace vx::render_wire

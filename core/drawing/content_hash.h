// core/drawing/content_hash.h: a 128-bit digest of what a record holds, for the render caches.
//
// Records are walked through their JSON key tables, so every stored field counts and a field
// added later counts without a change here. Large pictures are not read: a SharedText counts by
// its buffer's identity, and the buffer is pinned (kept alive) by whoever keeps the digest, so
// no other picture can take that identity while the digest is in use.
#pragma once
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include "core/model/panel.h"
#include "core/model/shared_text.h"
#include "core/model/stroke.h"

namespace vx {

struct Digest {
  uint64_t a = 0, b = 0;
  bool operator==(const Digest&) const = default;
};

class ContentHash {
 public:
  void word(uint64_t w) {
    a_ = mix(a_ ^ w, 0x9E3779B97F4A7C15ull);
    b_ = mix(b_ + w, 0xC2B2AE3D27D4EB4Full) ^ (b_ >> 31);
  }
  void bytes(const void* data, size_t n) {
    const auto* p = static_cast<const unsigned char*>(data);
    word(n);
    // Long runs (texts of megabytes, stroke points) in four independent lanes, folded in after.
    if (n >= 256) {
      uint64_t lane[4] = {a_, b_, a_ ^ 0x452821E638D01377ull, b_ ^ 0xBE5466CF34E90C6Cull};
      for (; n >= 32; n -= 32, p += 32)
        for (int i = 0; i < 4; ++i) {
          uint64_t w;
          std::memcpy(&w, p + 8 * i, 8);
          lane[i] = mix(lane[i] ^ w, 0x9E3779B97F4A7C15ull + 2 * uint64_t(i));
        }
      for (uint64_t l : lane) word(l);
    }
    for (; n >= 8; n -= 8, p += 8) {
      uint64_t w;
      std::memcpy(&w, p, 8);
      word(w);
    }
    uint64_t tail = 0;
    std::memcpy(&tail, p, n);
    word(tail);
  }
  void text(const SharedText& t) {
    word(reinterpret_cast<uintptr_t>(t.buffer.get()));
    word(t.size());
    if (t.buffer) pins_.push_back(t.buffer);
  }
  Digest digest() const { return {mix(a_, b_ | 1), b_ ^ (a_ >> 17)}; }
  // The buffers named by identity; keep them as long as the digest.
  std::vector<std::shared_ptr<const std::string>> take_pins() { return std::move(pins_); }

 private:
  static uint64_t mix(uint64_t x, uint64_t k) {
    __uint128_t m = __uint128_t(x) * k;
    return uint64_t(m) ^ uint64_t(m >> 64);
  }
  uint64_t a_ = 0x243F6A8885A308D3ull, b_ = 0x13198A2E03707344ull;
  std::vector<std::shared_ptr<const std::string>> pins_;
};

template <class T> void hash_value(ContentHash& h, const T& v);

struct HashFields {
  ContentHash& h;
  const char* skip = nullptr;  // a key left out (hashed apart by the caller)
  template <class T> void required(const char* key, const T& v) {
    if (!skip || std::string_view(key) != skip) hash_value(h, v);
  }
  template <class T, class D> void defaulted(const char* key, const T& v, const D&) {
    if (!skip || std::string_view(key) != skip) hash_value(h, v);
  }
  template <class T> void optional(const char*, const T& v) { hash_value(h, v); }
  template <class T> void optional_tail(const char*, const T& v) { hash_value(h, v); }
};

template <class T> struct IsOptional : std::false_type {};
template <class T> struct IsOptional<std::optional<T>> : std::true_type {};

template <class T>
concept HasKeyTable = requires(HashFields& f, const T& v) { json_fields(f, v); };
template <class T>
concept Sequence = requires(const T& v) {
  v.size();
  v.begin();
  v.end();
  typename T::value_type;
};

template <class T> void hash_value(ContentHash& h, const T& v) {
  if constexpr (std::is_same_v<T, bool>) {
    h.word(v ? 1 : 0);
  } else if constexpr (std::is_enum_v<T> || std::is_integral_v<T>) {
    h.word(uint64_t(int64_t(v)));
  } else if constexpr (std::is_floating_point_v<T>) {
    double d = double(v);
    uint64_t w;
    std::memcpy(&w, &d, 8);
    h.word(w);
  } else if constexpr (std::is_same_v<T, std::string>) {
    h.bytes(v.data(), v.size());
  } else if constexpr (std::is_same_v<T, SharedText>) {
    h.text(v);
  } else if constexpr (std::is_same_v<T, Uuid>) {
    h.bytes(v.bytes.data(), v.bytes.size());
  } else if constexpr (std::is_same_v<T, ComicPanelShape>) {
    h.word(v.value.index());
    if (auto* r = std::get_if<ComicPanelShape::Rounded>(&v.value)) hash_value(h, r->corner_radius);
    if (auto* p = std::get_if<ComicPanelShape::Polygon>(&v.value)) hash_value(h, p->points);
  } else if constexpr (IsOptional<T>::value) {
    h.word(v.has_value() ? 1 : 0);
    if (v) hash_value(h, *v);
  } else if constexpr (HasKeyTable<T>) {
    HashFields fields{h};
    json_fields(fields, v);
  } else if constexpr (Sequence<T>) {
    using E = typename T::value_type;
    if constexpr (std::is_same_v<E, StrokePoint>) {
      static_assert(sizeof(StrokePoint) == 3 * sizeof(float));
      h.bytes(std::data(v), v.size() * sizeof(StrokePoint));
    } else {
      h.word(v.size());
      for (const E& e : v) hash_value(h, e);
    }
  } else {
    static_assert(sizeof(T) == 0, "no digest for this type");
  }
}

}  // namespace vx

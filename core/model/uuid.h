// core/model/uuid.h: record ids, random version-4 UUIDs.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/model/result.h"

namespace vx {

struct Uuid {
  std::array<uint8_t, 16> bytes{};  // big-endian, as written

  static Uuid create();  // random version 4 from the system's random source
  std::string to_string() const;  // lower-case 8-4-4-4-12
  bool is_nil() const;
  auto operator<=>(const Uuid&) const = default;
};

// Reads 32 hex digits plain or hyphenated 8-4-4-4-12, optionally in braces or after
// "urn:uuid:"; either case. The error is the reason only (callers add their prefix).
Result<Uuid> parse_uuid(std::string_view text);

}  // namespace vx

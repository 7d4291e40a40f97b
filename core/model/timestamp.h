// core/model/timestamp.h: UTC times with nanosecond precision, written as RFC 3339.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "core/model/result.h"

namespace vx {

struct Timestamp {
  int64_t seconds = 0;  // since 1970-01-01T00:00:00Z
  uint32_t nanos = 0;   // 0..999'999'999

  static Timestamp now();  // the system clock at full precision
  auto operator<=>(const Timestamp&) const = default;
};

// YYYY-MM-DDTHH:MM:SS, a fraction of 3, 6 or 9 digits only when not zero, then "Z".
std::string format_rfc3339(Timestamp t);

// Any RFC 3339 date and time with any UTC offset, converted to UTC. The error is the reason.
Result<Timestamp> parse_rfc3339(std::string_view text);

}  // namespace vx

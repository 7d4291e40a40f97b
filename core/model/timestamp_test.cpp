/*
 * Checks the RFC 3339 text of Timestamp in both directions: the length of the fraction, conversion
 * of offsets to UTC, the exact reason given for refused input, and the system clock. The expected
 * reasons are compared as whole strings, so a change of wording in the parser has to be made here
 * too.
 */
#include "core/model/timestamp.h"

#include <gtest/gtest.h>

#include "core/model/json.h"

namespace vx {
namespace {

TEST(Timestamp, WritesFractionOnlyAsNeeded) {
  auto base = *parse_rfc3339("2025-03-03T09:05:07Z");
  struct Case {
    uint32_t nanos;
    const char* text;
  } cases[] = {{0, "2025-03-03T09:05:07Z"},
               {250'000'000, "2025-03-03T09:05:07.250Z"},
               {250'001'000, "2025-03-03T09:05:07.250001Z"},
               {250'000'001, "2025-03-03T09:05:07.250000001Z"}};
  // Each case is written and read back, so a fraction that lost digits either way would show.
  for (auto c : cases) {
    Timestamp t{base.seconds, c.nanos};
    EXPECT_EQ(format_rfc3339(t), c.text);
    EXPECT_EQ(*parse_rfc3339(c.text), t) << c.text;
  }
}

TEST(Timestamp, OffsetsConvertToUtc) {
  EXPECT_EQ(format_rfc3339(*parse_rfc3339("2025-03-03T11:05:07+02:00")), "2025-03-03T09:05:07Z");
  EXPECT_EQ(format_rfc3339(*parse_rfc3339("2025-01-01T00:30:00-01:00")), "2025-01-01T01:30:00Z");
  EXPECT_EQ(format_rfc3339(*parse_rfc3339("1969-12-31T23:59:59.5Z")), "1969-12-31T23:59:59.500Z");
  // 2024 is a leap year; the same day in 2025 is among the refusals below.
  EXPECT_EQ(format_rfc3339(*parse_rfc3339("2024-02-29T12:00:00Z")), "2024-02-29T12:00:00Z");
  EXPECT_EQ(format_rfc3339(parse_rfc3339("2016-12-31T23:59:60Z").value()), "2017-01-01T00:00:00Z");
  // Local midnight at -01:00 is 01:00 UTC, just inside the first year that can be written.
  EXPECT_EQ(format_rfc3339(parse_rfc3339("0000-01-01T00:00:00-01:00").value()), "0000-01-01T01:00:00Z");
}

// The cases cover text that stops early, a wrong separator, fields out of range, and results that
// leave years 0000 to 9999 only once the offset is applied.
TEST(Timestamp, Refusals) {
  struct Case {
    const char* text;
    const char* reason;
  } cases[] = {{"2025-03-03", "premature end of input"},
               {"2025-03-03T09:05:07", "premature end of input"},
               {"2025-03-03X09:05:07Z", "input contains invalid characters"},
               {"2025-02-29T09:05:07Z", "input is out of range"},
               {"2025-03-03T24:00:00Z", "input is out of range"},
               {"2025-03-03T09:05:61Z", "input is out of range"},
               {"0000-01-01T00:30:00+01:00", "input is out of range"},  // would be year -1
               {"9999-12-31T23:30:00-01:00", "input is out of range"},  // would be year 10000
               {"2025-03-03T09:05:07Zjunk", "trailing input"}};
  for (auto c : cases) {
    auto r = parse_rfc3339(c.text);
    EXPECT_EQ(r ? "<read>" : r.error(), c.reason) << c.text;
  }
  // Column 4 is the last character of true.
  EXPECT_EQ(parse_json<Timestamp>("true").error(),
            "invalid type: boolean `true`, expected an RFC 3339 formatted date and time string at line 1 column 4");
}

TEST(Timestamp, NowIsRecent) {
  auto t = Timestamp::now();
  EXPECT_GT(t.seconds, 1'700'000'000);
  EXPECT_LT(t.nanos, 1'000'000'000u);
}

}  // namespace
}  // namespace vx

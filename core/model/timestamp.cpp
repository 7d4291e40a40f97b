/*
 * Converts between a UTC count of seconds and nanoseconds and RFC 3339 text. Both directions rest
 * on a pair of day-number functions that treat March as the first month, so that a leap day falls
 * at the end of the year. Parsing first scans the characters with Scan, then checks the ranges,
 * and only then does the arithmetic. Seconds are rounded down, so nanos is a non-negative part
 * also before 1970.
 */
#include "core/model/timestamp.h"

#include <chrono>

#include <fmt/format.h>

namespace vx {

Timestamp Timestamp::now() {
  auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(
                std::chrono::system_clock::now().time_since_epoch()).count();
  int64_t s = ns / 1'000'000'000, rem = ns % 1'000'000'000;
  // Division rounds toward zero, so a time before 1970 can leave a negative rest: -1 ns gives s =
  // 0 and rem = -1, corrected to s = -1 and rem = 999'999'999.
  if (rem < 0) { rem += 1'000'000'000; --s; }
  return {s, static_cast<uint32_t>(rem)};
}

// Days since 1970-01-01 for a proleptic Gregorian date, and back (H. Hinnant's algorithms).
static int64_t days_from_civil(int64_t y, unsigned m, unsigned d) {
  // January and February count with the year before. For 1970-01-01 this gives y = 1969, era 4,
  // yoe 369, doy 306 and doe 135080, and 4 * 146097 + 135080 - 719468 is day 0.
  y -= m <= 2;
  // Rounds down for negative years too: y = -1 gives era -1 and yoe 399, which keeps yoe in
  // 0..399.
  int64_t era = (y >= 0 ? y : y - 399) / 400;
  unsigned yoe = static_cast<unsigned>(y - era * 400);
  unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

static void civil_from_days(int64_t z, int64_t& y, unsigned& m, unsigned& d) {
  z += 719468;
  int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  unsigned doe = static_cast<unsigned>(z - era * 146097);
  unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  y = static_cast<int64_t>(yoe) + era * 400;
  unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  unsigned mp = (5 * doy + 2) / 153;
  d = doy - (153 * mp + 2) / 5 + 1;
  // mp counts from March as 0, so 10 and 11 are January and February, which belong to the next
  // calendar year; the line below adds it.
  m = mp < 10 ? mp + 3 : mp - 9;
  y += m <= 2;
}

std::string format_rfc3339(Timestamp t) {
  int64_t days = t.seconds / 86400, secs = t.seconds % 86400;
  // The time of day must not be negative: -1 second becomes 86399 on day -1, which is
  // 1969-12-31T23:59:59.
  if (secs < 0) { secs += 86400; --days; }
  int64_t y;
  unsigned m, d;
  civil_from_days(days, y, m, d);
  std::string s = fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}", y, m, d, secs / 3600,
                              secs / 60 % 60, secs % 60);
  // Picks the shortest of the three lengths that loses nothing: 250'001'000 is no whole number of
  // milliseconds but is one of microseconds, so it is written as .250001.
  if (t.nanos % 1'000'000 == 0) {
    if (t.nanos) s += fmt::format(".{:03}", t.nanos / 1'000'000);
  } else if (t.nanos % 1000 == 0) {
    s += fmt::format(".{:06}", t.nanos / 1000);
  } else {
    s += fmt::format(".{:09}", t.nanos);
  }
  s += 'Z';
  return s;
}

namespace {
struct Scan {
  std::string_view s;
  size_t i = 0;
  // Reads exactly n digits; false at the end of input or on a non-digit.
  bool digits(int n, int& out, std::string& err) {
    out = 0;
    for (int k = 0; k < n; ++k, ++i) {
      if (i >= s.size()) { err = "premature end of input"; return false; }
      char c = s[i];
      if (c < '0' || c > '9') { err = "input contains invalid characters"; return false; }
      out = out * 10 + (c - '0');
    }
    return true;
  }
  bool expect(std::string_view any_of, std::string& err) {
    if (i >= s.size()) { err = "premature end of input"; return false; }
    if (any_of.find(s[i]) == std::string_view::npos) { err = "input contains invalid characters"; return false; }
    ++i;
    return true;
  }
};
}  // namespace

Result<Timestamp> parse_rfc3339(std::string_view text) {
  Scan sc{text};
  std::string err;
  int year, month, day, hour, minute, second;
  if (!sc.digits(4, year, err) || !sc.expect("-", err) || !sc.digits(2, month, err) ||
      !sc.expect("-", err) || !sc.digits(2, day, err) || !sc.expect("Tt ", err) ||
      !sc.digits(2, hour, err) || !sc.expect(":", err) || !sc.digits(2, minute, err) ||
      !sc.expect(":", err) || !sc.digits(2, second, err))
    return fail(err);
  uint32_t nanos = 0;
  if (sc.i < text.size() && text[sc.i] == '.') {
    ++sc.i;
    int count = 0;
    uint32_t scale = 100'000'000;
    while (sc.i < text.size() && text[sc.i] >= '0' && text[sc.i] <= '9') {
      nanos += static_cast<uint32_t>(text[sc.i] - '0') * scale;  // digits past 9 are dropped
      // After the ninth digit scale reaches 0, so later digits are still read but add nothing.
      scale /= 10;
      ++count;
      ++sc.i;
    }
    if (count == 0) return fail(sc.i >= text.size() ? "premature end of input" : "input contains invalid characters");
  }
  if (sc.i >= text.size()) return fail("premature end of input");
  int64_t offset = 0;
  char z = text[sc.i];
  if (z == 'Z' || z == 'z') {
    ++sc.i;
  } else if (z == '+' || z == '-') {
    ++sc.i;
    int oh, om;
    if (!sc.digits(2, oh, err) || !sc.expect(":", err) || !sc.digits(2, om, err)) return fail(err);
    if (oh > 23 || om > 59) return fail("input is out of range");
    // The offset is how far local time is ahead of UTC, so it is subtracted below: 11:05 at +02:00
    // is 09:05 UTC.
    offset = (oh * 3600 + om * 60) * (z == '-' ? -1 : 1);
  } else {
    return fail("input contains invalid characters");
  }
  if (sc.i != text.size()) return fail("trailing input");
  static constexpr int DAYS[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  // Has to come before the DAYS lookup, which month 0 or 13 would take outside the table.
  if (month < 1 || month > 12) return fail("input is out of range");
  int dim = DAYS[month - 1] + (month == 2 && leap);
  // A leap second (:60) is valid text; it is kept as the first moment of the next second.
  if (day < 1 || day > dim || hour > 23 || minute > 59 || second > 60)
    return fail("input is out of range");
  int64_t secs = days_from_civil(year, month, day) * 86400 + hour * 3600 + minute * 60 + second - offset;
  // An offset can carry the time out of years 0000..9999, which have no text to write back.
  if (secs < days_from_civil(0, 1, 1) * 86400 || secs >= days_from_civil(10000, 1, 1) * 86400)
    return fail("input is out of range");
  return Timestamp{secs, nanos};
}

}  // namespace vx

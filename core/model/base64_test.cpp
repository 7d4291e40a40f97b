/*
 * Checks that decoding undoes encoding and that malformed text is refused.
 */
#include "core/model/base64.h"

#include <gtest/gtest.h>

namespace vx {
namespace {

TEST(Base64, RoundTripsEveryLengthModThree) {
  std::string bytes;
  for (int n = 0; n < 40; ++n) {
    auto back = base64_decode(base64_encode(bytes));
    ASSERT_TRUE(back) << n;
    EXPECT_EQ(std::string(back->begin(), back->end()), bytes);
    // Growing by one byte per round covers lengths 0 to 39, starting with byte values above 127.
    bytes += static_cast<char>(n * 37 + 200);
  }
  EXPECT_EQ(base64_encode(std::string_view("Man")), "TWFu");
  EXPECT_EQ(base64_encode(std::string_view("Ma")), "TWE=");
  EXPECT_EQ(base64_encode(std::string_view("M")), "TQ==");
}

TEST(Base64, DecodingIsStrict) {
  // The lengths 3 and 5 fail at once, while "TR==" and "TWF=" look well formed and fail on
  // leftover bits.
  for (const char* bad : {"TWE", "TWE=A", "TQ=", "TQ=A", "T===", "TW E", "TWF\n", "TR==", "TWF=", "=AAA"})
    EXPECT_FALSE(base64_decode(bad)) << bad;
  EXPECT_TRUE(base64_decode(""));
}

}  // namespace
}  // namespace vx

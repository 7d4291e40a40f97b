/*
 * Checks new ids, the accepted and refused text forms, and the messages that the JSON reader gives
 * for a bad id.
 */
#include "core/model/uuid.h"

#include <gtest/gtest.h>

#include "core/model/json.h"

namespace vx {
namespace {

TEST(Uuid, CreateIsVersion4AndUnique) {
  Uuid a = Uuid::create(), b = Uuid::create();
  EXPECT_NE(a, b);
  EXPECT_EQ(a.bytes[6] >> 4, 4);
  // The top two bits of byte 8 are 10 in the standard UUID variant.
  EXPECT_EQ(a.bytes[8] & 0xC0, 0x80);
  std::string s = a.to_string();
  EXPECT_EQ(s.size(), 36u);
  EXPECT_EQ(*parse_uuid(s), a);
}

TEST(Uuid, ReadsEveryAcceptedForm) {
  const char* canonical = "6f1c0d2e-8a44-4c1e-9b7a-2d8f3e5a9c01";
  // Upper case, no hyphens, braces and the urn prefix all have to give the same canonical text.
  for (const char* form : {"6f1c0d2e-8a44-4c1e-9b7a-2d8f3e5a9c01", "6F1C0D2E-8A44-4C1E-9B7A-2D8F3E5A9C01",
                           "6f1c0d2e8a444c1e9b7a2d8f3e5a9c01", "{6f1c0d2e-8a44-4c1e-9b7a-2d8f3e5a9c01}",
                           "urn:uuid:6f1c0d2e-8a44-4c1e-9b7a-2d8f3e5a9c01"}) {
    auto id = parse_uuid(form);
    ASSERT_TRUE(id) << form;
    EXPECT_EQ(id->to_string(), canonical) << form;
  }
  // Two wrong lengths, a character that is no hex digit, and a plus sign where the first hyphen
  // belongs.
  for (const char* bad : {"", "6f1c0d2e", "6f1c0d2e-8a44-4c1e-9b7a-2d8f3e5a9c0z", "6f1c0d2e+8a44-4c1e-9b7a-2d8f3e5a9c01"})
    EXPECT_FALSE(parse_uuid(bad)) << bad;
}

TEST(Uuid, JsonErrors) {
  auto bad = parse_json<Uuid>("\"nope\"");
  ASSERT_FALSE(bad);
  EXPECT_TRUE(bad.error().starts_with("UUID parsing failed: ")) << bad.error();
  // Column 6 is the closing quote.
  EXPECT_TRUE(bad.error().ends_with(" at line 1 column 6")) << bad.error();
  EXPECT_EQ(parse_json<Uuid>("5").error(), "invalid type: integer `5`, expected a formatted UUID string at line 1 column 1");
}

}  // namespace
}  // namespace vx

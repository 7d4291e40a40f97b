#include "core/model/page.h"

#include <gtest/gtest.h>

#include "core/model/json.h"

namespace vx {
namespace {

TEST(ComicPage, NewPageRoundTrips) {
  ComicPage page = ComicPage::create(1);
  auto text = to_json(page);
  ASSERT_TRUE(text) << text.error();
  auto back = parse_json<ComicPage>(*text);
  ASSERT_TRUE(back) << back.error();
  EXPECT_EQ(*back, page);
}

}  // namespace
}  // namespace vx

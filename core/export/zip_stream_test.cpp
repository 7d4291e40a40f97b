#include "core/export/zip_stream.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/export/export_test_support.h"
#include "core/model/test_temp_folder.h"

namespace vx {
namespace {

namespace fs = std::filesystem;
using namespace vx::testing;

// Each entry is on disk once it is added, before the archive is finished: an export keeps one
// page in memory, not all of them. The finished archive reads back whole, in order, with each
// entry's method and the fixed date.
TEST(ZipStream, WritesEachEntryAsItIsAdded) {
  TempFolder dir;
  const fs::path target = dir.path / "book.cbz", temp = dir.path / "book.cbz.tmp";
  auto zip = ZipStream::create(target, temp);
  ASSERT_TRUE(zip) << zip.error();
  const std::vector<uint8_t> page(300000, 0x5A);
  ASSERT_TRUE(zip->add("page-001.jpg", page, ZipMethod::Stored));
  const auto after_one = fs::file_size(temp);
  EXPECT_GE(after_one, page.size());
  ASSERT_TRUE(zip->add("page-002.jpg", page, ZipMethod::Stored));
  EXPECT_GE(fs::file_size(temp), after_one + page.size());
  ASSERT_TRUE(zip->add("notes/caf\u00e9.txt", std::string(5000, 'a') + "end", ZipMethod::Deflated));
  EXPECT_FALSE(fs::exists(target));
  ASSERT_TRUE(zip->commit());
  EXPECT_EQ(dir.names(), std::vector<std::string>{"book.cbz"});

  auto test = run_command("unzip -t " + shell_quoted(target));
  EXPECT_EQ(test.exit_code, 0) << test.output;
  EXPECT_EQ(zip_listing(target), (std::vector<std::string>{"page-001.jpg stor 19800101.000000",
                                                           "page-002.jpg stor 19800101.000000",
                                                           "notes/caf\u00e9.txt defN 19800101.000000"}));
  auto text = run_command("unzip -p " + shell_quoted(target) + " 'notes/caf*.txt'");
  EXPECT_EQ(text.output, std::string(5000, 'a') + "end");
}

TEST(ZipStream, EmptyArchiveAndDroppedArchive) {
  TempFolder dir;
  {
    auto zip = ZipStream::create(dir.path / "empty.cbz", dir.path / "empty.cbz.tmp");
    ASSERT_TRUE(zip);
    ASSERT_TRUE(zip->commit());
  }
  EXPECT_EQ(read_file_bytes(dir.path / "empty.cbz"), std::string("PK\x05\x06", 4) + std::string(18, '\0'));
  {
    auto zip = ZipStream::create(dir.path / "dropped.cbz", dir.path / "dropped.cbz.tmp");
    ASSERT_TRUE(zip);
    ASSERT_TRUE(zip->add("a.txt", std::string_view("a"), ZipMethod::Stored));
  }
  EXPECT_EQ(dir.names(), std::vector<std::string>{"empty.cbz"});
}

}  // namespace
}  // namespace vx

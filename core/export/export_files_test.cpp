#include "core/export/export_files.h"

#include <gtest/gtest.h>

#include "core/model/project_file.h"
#include "core/model/test_temp_folder.h"

namespace vx {
namespace {

namespace fs = std::filesystem;

// An export through a link replaces the file it points to, in that file's folder; the link
// stays a link. Whole files and archives alike.
TEST(ExportFiles, WritesThroughLinksToTheirFile) {
  TempFolder dir;
  fs::create_directories(dir / "out");
  fs::create_directories(dir / "desk");
  for (const char* name : {"page.png", "book.cbz"}) {
    write_file_bytes(dir / "out" / name, "old");
    fs::create_symlink(fs::path("../out") / name, dir / "desk" / name);
  }
  ASSERT_TRUE(write_export_file(dir / "desk" / "page.png", std::string_view("new picture")));
  auto zip = ZipExport::create(dir / "desk" / "book.cbz", archive_temp_path(dir / "desk" / "book.cbz", "cbz.tmp"));
  ASSERT_TRUE(zip) << zip.error();
  ASSERT_TRUE(zip->add("p1.txt", std::string_view("one"), ZipMethod::Stored));
  EXPECT_TRUE(fs::exists(dir / "out" / "book.cbz.tmp"));  // built beside the file it replaces
  ASSERT_TRUE(zip->commit());

  for (const char* name : {"page.png", "book.cbz"}) EXPECT_TRUE(fs::is_symlink(dir / "desk" / name)) << name;
  EXPECT_EQ(read_file_bytes(dir / "out" / "page.png"), "new picture");
  EXPECT_TRUE(read_file_bytes(dir / "out" / "book.cbz").starts_with("PK"));
  EXPECT_EQ(dir.names(), (std::vector<std::string>{"desk", "out"}));

  fs::create_symlink("/dev/null", dir / "desk" / "null.cbz");
  auto refused = ZipExport::create(dir / "desk" / "null.cbz", archive_temp_path(dir / "desk" / "null.cbz", "cbz.tmp"));
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), "Could not replace " + (dir / "desk" / "null.cbz").string() + ": not a regular file");
  auto whole = write_export_file(dir / "desk" / "null.cbz", std::string_view("x"));
  EXPECT_EQ(whole.error(), "Could not replace " + (dir / "desk" / "null.cbz").string() + ": not a regular file");
}

// A legal file name can always be exported to: the temporary name is cut to fit.
// A killed export's temporary files (its own and the ZIP library's) go before the next export
// of that file needs their space; the file of an export still running (locked) is kept.
TEST(ExportFiles, LeftoversOfKilledExportsGoLiveOnesStay) {
  TempFolder dir;
  const fs::path target = dir / "book.cbz", temp = archive_temp_path(target, "cbz.tmp");
  const fs::path library_leftover = dir / "book.cbz.tmp.Ab12Cd", other = dir / "other.cbz.tmp.Ab12Cd";
  for (const auto& p : {temp, library_leftover, other}) write_file_bytes(p, "partial");
  {
    auto zip = ZipExport::create(target, temp);
    ASSERT_TRUE(zip) << zip.error();
    EXPECT_FALSE(fs::exists(library_leftover));
    EXPECT_TRUE(fs::exists(other));
    // A second export of the same file while this one runs leaves it alone.
    auto second = ZipExport::create(target, temp);
    ASSERT_FALSE(second);
    EXPECT_EQ(second.error(), "Could not create temp file: another export is writing " + temp.string());
    ASSERT_TRUE(zip->add("p1.txt", std::string_view("one"), ZipMethod::Stored));
    ASSERT_TRUE(zip->commit());
  }
  EXPECT_FALSE(fs::exists(temp));
  EXPECT_TRUE(fs::exists(target));
  const fs::path pdf = dir / "book.pdf", pdf_temp = archive_temp_path(pdf, "pdf.tmp");
  write_file_bytes(pdf_temp, "partial");
  auto file = StreamedExportFile::create(pdf, pdf_temp);
  ASSERT_TRUE(file) << file.error();
  EXPECT_FALSE(StreamedExportFile::create(pdf, pdf_temp));
  ASSERT_TRUE(file->write("%PDF"));
  ASSERT_TRUE(file->commit());
  EXPECT_EQ(read_file_bytes(pdf), "%PDF");
}

TEST(ExportFiles, LongNamesExport) {
  TempFolder dir;
  const std::string stem(250, 'e');
  ASSERT_TRUE(write_export_file(dir / (stem + ".png"), std::string_view("picture")));
  const fs::path target = dir / (stem + ".cbz");
  auto zip = ZipExport::create(target, archive_temp_path(target, "cbz.tmp"));
  ASSERT_TRUE(zip) << zip.error();
  ASSERT_TRUE(zip->add("p1.txt", std::string_view("one"), ZipMethod::Stored));
  ASSERT_TRUE(zip->commit());
  EXPECT_EQ(dir.names(), (std::vector<std::string>{stem + ".cbz", stem + ".png"}));
}

}  // namespace
}  // namespace vx

#include "core/export/export_files.h"

#include <gtest/gtest.h>

#include "core/export/export_test_support.h"
#include "core/model/project_file.h"
#include "core/model/test_temp_folder.h"

namespace vx {
namespace {

namespace fs = std::filesystem;
using namespace vx::testing;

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

// A made entry is made only as the archive is written, in entry order, beside entries given
// whole; the archive reads back with each entry's method and the fixed date.
TEST(ZipExport, MakesEntriesAsTheyAreWritten) {
  VX_REQUIRE_TOOL("unzip");
  VX_REQUIRE_TOOL("zipinfo");
  TempFolder dir;
  const fs::path target = dir / "book.cbz";
  auto zip = ZipExport::create(target, archive_temp_path(target, "cbz.tmp"));
  ASSERT_TRUE(zip) << zip.error();
  std::vector<std::string> made;
  auto maker = [&](std::string name, std::vector<uint8_t> bytes) -> ZipEntryMaker {
    return [&made, name, bytes] {
      made.push_back(name);
      return Result<std::vector<uint8_t>>(bytes);
    };
  };
  const std::string text = std::string(5000, 'a') + "end";
  ASSERT_TRUE(zip->add("mimetype", std::string_view("application/x-cbz"), ZipMethod::Stored));
  ASSERT_TRUE(zip->add_made("page-001.jpg", maker("1", std::vector<uint8_t>(300000, 0x5A)), ZipMethod::Stored));
  ASSERT_TRUE(zip->add_made("page-002.jpg", maker("2", {}), ZipMethod::Stored));
  ASSERT_TRUE(zip->add_made("notes/caf\u00e9.txt", maker("3", {text.begin(), text.end()}), ZipMethod::Deflated));
  EXPECT_TRUE(made.empty());
  ASSERT_TRUE(zip->commit());
  EXPECT_EQ(made, (std::vector<std::string>{"1", "2", "3"}));
  EXPECT_EQ(dir.names(), std::vector<std::string>{"book.cbz"});

  auto test = run_command("unzip -t " + shell_quoted(target));
  EXPECT_EQ(test.exit_code, 0) << test.output;
  EXPECT_EQ(zip_listing(target), (std::vector<std::string>{"mimetype stor 19800101.000000",
                                                           "page-001.jpg stor 19800101.000000",
                                                           "page-002.jpg stor 19800101.000000",
                                                           "notes/caf\u00e9.txt defN 19800101.000000"}));
  EXPECT_EQ(run_command("unzip -p " + shell_quoted(target) + " 'notes/caf*.txt'").output, text);
  EXPECT_EQ(run_command("unzip -p " + shell_quoted(target) + " page-001.jpg").output, std::string(300000, 'Z'));
  // Given whole, the first entry has no extra field: its bytes follow its name.
  EXPECT_EQ(read_file_bytes(target).substr(26, 4 + 8 + 17), std::string("\x08\0\0\0mimetypeapplication/x-cbz", 29));
}

// The first maker error is what the archive fails with, word for word; no later entry is made
// and, once the archive is dropped, nothing is left on disk but the old file.
TEST(ZipExport, MakerErrorStopsTheArchive) {
  TempFolder dir;
  const fs::path target = dir / "book.cbz";
  write_file_bytes(target, "the old file");
  int calls = 0;
  {
    auto zip = ZipExport::create(target, archive_temp_path(target, "cbz.tmp"));
    ASSERT_TRUE(zip) << zip.error();
    for (int i = 1; i <= 3; ++i)
      ASSERT_TRUE(zip->add_made(
          "page-00" + std::to_string(i) + ".jpg",
          [&calls, i]() -> Result<std::vector<uint8_t>> {
            ++calls;
            if (i == 2) return fail("Pixmap alloc failed");
            return std::vector<uint8_t>(1000, uint8_t(i));
          },
          ZipMethod::Stored));
    auto done = zip->commit();
    ASSERT_FALSE(done);
    EXPECT_EQ(done.error(), "Pixmap alloc failed");
    EXPECT_EQ(calls, 2);
  }
  EXPECT_EQ(dir.names(), std::vector<std::string>{"book.cbz"});
  EXPECT_EQ(read_file_bytes(target), "the old file");
}

TEST(ZipExport, EmptyArchiveAndDroppedArchive) {
  TempFolder dir;
  {
    auto zip = ZipExport::create(dir / "empty.cbz", dir / "empty.cbz.tmp");
    ASSERT_TRUE(zip);
    ASSERT_TRUE(zip->commit());
  }
  EXPECT_EQ(read_file_bytes(dir / "empty.cbz"), std::string("PK\x05\x06", 4) + std::string(18, '\0'));
  {
    auto zip = ZipExport::create(dir / "dropped.cbz", dir / "dropped.cbz.tmp");
    ASSERT_TRUE(zip);
    ASSERT_TRUE(zip->add("a.txt", std::string_view("a"), ZipMethod::Stored));
    ASSERT_TRUE(zip->add_made("b.jpg", [] { return Result<std::vector<uint8_t>>(std::vector<uint8_t>(9)); },
                              ZipMethod::Stored));
  }
  EXPECT_EQ(dir.names(), std::vector<std::string>{"empty.cbz"});
}

}  // namespace
}  // namespace vx

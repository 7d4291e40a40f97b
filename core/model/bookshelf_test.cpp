/*
 * Runs the folder scan on real temporary folders and checks what it keeps, what it sets apart and
 * in which order. Books are written with save_project and damaged files as raw bytes, so the scan
 * meets both through the file system.
 */
#include "core/model/bookshelf.h"

#include <map>

#include <gtest/gtest.h>

#include "core/model/project_file.h"
#include "core/model/test_temp_folder.h"

namespace vx {
namespace {

std::vector<std::string> entry_names(const BookshelfScan& scan) {
  std::vector<std::string> out;
  for (auto& e : scan.entries) out.push_back(e.path.filename().string());
  return out;
}

TEST(Bookshelf, Sha256Hex) {
  EXPECT_EQ(sha256_hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  EXPECT_EQ(sha256_hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
}

TEST(Bookshelf, FoldersThatGiveNothing) {
  TempFolder dir;
  write_file_bytes(dir / "notes.txt", "x");
  write_file_bytes(dir / "a.orrincomic.0b6e.tmp", "x");  // what a failed save could leave
  // A folder with a project file's name must be neither entered nor reported as skipped.
  std::filesystem::create_directory(dir / "sub.orrincomic");
  ASSERT_TRUE(save_project(ComicProject::create("Inside"), dir / "sub.orrincomic" / "inner.orrincomic"));
  // Three cases: a folder without books, a path that does not exist, and a path that is a plain
  // file.
  for (auto folder : {dir.path, dir / "missing", dir / "notes.txt"}) {
    BookshelfScan scan = scan_bookshelf_folder(folder);
    EXPECT_TRUE(scan.entries.empty()) << folder;
    EXPECT_TRUE(scan.skipped.empty()) << folder;
  }
}

TEST(Bookshelf, SortsSetsApartAndFlagsSharedIds) {
  TempFolder dir;
  ComicProject first = ComicProject::create("First");
  ComicProject rival = first;  // same id, different bytes
  rival.title = "Rival";
  ComicProject other = ComicProject::create("Other");
  ASSERT_TRUE(save_project(first, dir / "b-first.orrincomic"));
  ASSERT_TRUE(save_project(rival, dir / "b.rival.ORRINCOMIC"));
  ASSERT_TRUE(save_project(other, dir / "a-other.orrincomic"));
  ASSERT_TRUE(save_project(other, dir / "Z-copy.orrincomic"));  // byte-identical to a-other, sorts first
  write_file_bytes(dir / "broken.orrincomic", "{ not json");
  write_file_bytes(dir / "c-broken-again.orrincomic", "{ not json");  // repeat of a broken file
  write_file_bytes(dir / "keyless.orrincomic", "{\"schemaVersion\": 1}");
  // A snapshot of names and contents, compared again at the end to show that scanning changes
  // nothing on disk.
  std::map<std::string, std::string> before;
  for (auto& name : dir.names()) before[name] = read_file_bytes(dir / name);

  BookshelfScan scan = scan_bookshelf_folder(dir.path);
  // The order is by byte value: 'Z' comes before 'a', and '-' before '.', so b-first precedes
  // b.rival. The upper-case extension is accepted too.
  EXPECT_EQ(entry_names(scan), (std::vector<std::string>{"Z-copy.orrincomic", "b-first.orrincomic",
                                                         "b.rival.ORRINCOMIC"}));
  // a-other was written before its copy but sorts after it, so it is the one set apart. Names
  // follow path order whatever the reason for skipping.
  EXPECT_EQ(scan.skipped, (std::vector<std::string>{"a-other.orrincomic", "broken.orrincomic",
                                                    "c-broken-again.orrincomic", "keyless.orrincomic"}));
  ASSERT_EQ(scan.entries.size(), 3u);
  // Its twin a-other has the same id but was set apart as a repeat, so it does not count as a
  // second holder.
  EXPECT_FALSE(scan.entries[0].duplicate_id);
  EXPECT_TRUE(scan.entries[1].duplicate_id);
  EXPECT_TRUE(scan.entries[2].duplicate_id);
  EXPECT_EQ(scan.entries[1].project.title, "First");
  EXPECT_EQ(scan.entries[2].project.title, "Rival");
  EXPECT_EQ(scan.entries[0].path, dir / "Z-copy.orrincomic");
  EXPECT_EQ(scan.entries[0].hash, sha256_hex(before["Z-copy.orrincomic"]));

  std::map<std::string, std::string> after;
  for (auto& name : dir.names()) after[name] = read_file_bytes(dir / name);
  EXPECT_EQ(after, before);
}

}  // namespace
}  // namespace vx

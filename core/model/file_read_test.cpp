/*
 * Exercises the whole-file reader on real paths: a temporary folder for ordinary files, a FIFO and
 * a missing name, and Linux's /proc and /dev for files whose reported size says little.
 */
#include "core/model/file_read.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "core/model/test_temp_folder.h"

namespace vx {
namespace {

TEST(ReadRegularFile, ReadsAWholeFileWithinItsLimit) {
  TempFolder dir;
  auto path = dir.path / "a.txt";
  write_file_bytes(path, "hello");
  EXPECT_EQ(read_regular_file(path, 5).value(), "hello");
  // The reported size of 5 already exceeds 4, so this is refused before any read.
  EXPECT_EQ(read_regular_file(path, 4).error(), "the file is larger than 4 bytes");
  EXPECT_TRUE(is_readable_regular_file(path, 5));
  EXPECT_FALSE(is_readable_regular_file(path, 4));
}

// The system's files report no size but have content: read to the end all the same, within
// the limit.
TEST(ReadRegularFile, ReadsPastTheSizeTheSystemReports) {
  auto status = read_regular_file("/proc/self/status", 1 << 20);
  ASSERT_TRUE(status) << status.error();
  EXPECT_NE(status->find("\nVmRSS:"), std::string::npos);
  EXPECT_EQ(status->back(), '\n');
  // With a limit of 10 the loop asks for at most 11 bytes; the eleventh shows that the file is too
  // large.
  EXPECT_EQ(read_regular_file("/proc/self/status", 10).error(), "the file is larger than 10 bytes");
}

TEST(ReadRegularFile, RefusesWhatIsNotAFileBeforeReading) {
  TempFolder dir;
  auto fifo = dir.path / "pipe";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_EQ(read_regular_file(fifo, 100).error(), NOT_A_REGULAR_FILE);  // no writer: must not block
  EXPECT_EQ(read_regular_file(dir.path, 100).error(), "Is a directory");
  // Reading this device would never reach an end, so its type has to refuse it.
  EXPECT_EQ(read_regular_file("/dev/zero", 100).error(), NOT_A_REGULAR_FILE);
  EXPECT_EQ(read_regular_file(dir.path / "missing", 100).error(), "No such file or directory");
  EXPECT_FALSE(is_readable_regular_file(fifo, 100));
}

}  // namespace
}  // namespace vx

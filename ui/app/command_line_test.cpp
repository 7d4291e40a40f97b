/*
 * Runs parse_command_line over a table of argument lists and compares both fields with what each
 * row expects. Two files and a folder are created on disk first, because the parser takes a
 * startup file only if it exists as a regular file.
 */
#include "ui/app/command_line.h"

#include <cstdlib>
#include <fstream>

#include <gtest/gtest.h>

namespace vx {
namespace {

TEST(CommandLine, Table) {
  const char* base = std::getenv("VX_TEST_TMP");
  auto dir = std::filesystem::path(base ? base : "/tmp") / "command_line_test";
  std::filesystem::create_directories(dir / "folder");
  std::string a = (dir / "a.orrincomic").string(), b = (dir / "b.orrincomic").string();
  // `shots` is never created: the parser takes the folder's name without looking at the disk.
  std::string folder = (dir / "folder").string(), shots = (dir / "shots").string();
  std::ofstream(a) << "{}";
  std::ofstream(b) << "{}";
  using Args = std::vector<std::string>;
  // An empty `shots` or `file` means the parser must leave that field unset.
  struct Case {
    Args args;
    std::optional<std::string> shots, file;
  } cases[] = {
      {{"vexlen"}, {}, {}},
      {{"vexlen", "--smoke-screenshots"}, {}, {}},
      {{"vexlen", "--smoke-screenshots", shots}, shots, {}},
      {{"vexlen", "--smoke-screenshots", shots, "--smoke-screenshots", "other"}, shots, {}},
      {{"vexlen", a, "--smoke-screenshots", shots}, shots, a},
      {{"vexlen", "--smoke-screenshots", shots, a}, shots, a},
      {{"vexlen", "--smoke-screenshots", a, b}, a, b},  // the folder's text is never the file
      {{"vexlen", "-" + a}, {}, {}},
      {{"vexlen", a, b}, {}, a},
      {{"vexlen", folder, "", b}, {}, b},
      {{"vexlen", (dir / "missing").string()}, {}, {}},
  };
  for (auto& c : cases) {
    auto cl = parse_command_line(c.args);
    std::string joined;
    for (auto& s : c.args) joined += s + " ";
    // Presence is compared separately, so a missing value is reported as a failure and an empty
    // optional is never dereferenced below.
    EXPECT_EQ(cl.screenshot_dir.has_value(), c.shots.has_value()) << joined;
    if (c.shots && cl.screenshot_dir) {
      EXPECT_EQ(*cl.screenshot_dir, *c.shots) << joined;
    }
    EXPECT_EQ(cl.startup_file.has_value(), c.file.has_value()) << joined;
    if (c.file && cl.startup_file) {
      EXPECT_EQ(*cl.startup_file, *c.file) << joined;
    }
  }
}

}  // namespace
}  // namespace vx

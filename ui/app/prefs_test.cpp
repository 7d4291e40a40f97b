/*
 * Checks how preferences are read, written and kept in order, mostly through real files on disk.
 * Hand-written JSON goes through load_text, which stores it and loads it back, and the result is
 * compared as a whole AppPrefs, so a wrong value in a neighbouring key fails the test too. Saving
 * is checked from the other side, by the bytes and the file names left behind. Tests that create
 * special files or list the folder use a TempFolder of their own; the others share one folder per
 * process and rely on distinct file names.
 */
#include "ui/app/prefs.h"

#include <cstdlib>
#include <fstream>
#include <iterator>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>

#include "core/model/test_temp_folder.h"

namespace vx {
namespace {

// Gives a path inside the shared folder and creates the folder but not the file. Nothing here
// removes the folder, so a file written by one test is still there for later tests in the same
// process.
std::filesystem::path temp_file(const char* name) {
  const char* base = std::getenv("VX_TEST_TMP");
  // One folder per test process: ctest runs the tests of this file side by side.
  auto dir = std::filesystem::path(base ? base : "/tmp") / ("prefs_test_" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  return dir / name;
}

// Reads in binary mode so the comparison sees the exact bytes. A file that cannot be opened reads
// as an empty string.
std::string read_all(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

AppPrefs load_text(const std::string& text) {
  auto f = temp_file("prefs.json");
  // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
  // file before the load. Opening it also cuts off the text of the previous call.
  std::ofstream(f, std::ios::binary) << text;
  return load_prefs_from(f);
}

TEST(Prefs, DefaultFileIsExactlyNineteenLines) {
  auto f = temp_file("default.json");
  save_prefs_to(f, AppPrefs::create_default());
  // The literal pins the key order of json_fields, the two-space indent, "1.0" for a whole number
  // and the lack of a newline after the last brace: 18 line breaks, hence 19 lines.
  EXPECT_EQ(read_all(f),
            "{\n  \"theme\": \"dark\",\n  \"lang\": \"en\",\n  \"show_guides\": true,\n  \"show_grid\": false,\n"
            "  \"tools_on_right\": false,\n  \"fill_source\": \"allVisible\",\n  \"brush\": {\n    \"tip\": \"pen\",\n"
            "    \"size\": 4.5,\n    \"opacity\": 1.0,\n    \"smoothing\": 0.35,\n    \"taper\": 0.45,\n"
            "    \"pressure\": 1.0,\n    \"colorHex\": \"#17263C\"\n  },\n  \"custom_font_paths\": [],\n"
            "  \"recent_files\": []\n}");
  EXPECT_EQ(load_prefs_from(f), AppPrefs::create_default());
}

// A key missing or of the wrong type takes its default alone; the others keep their values.
TEST(Prefs, EachKeyFallsBackOnItsOwn) {
  const AppPrefs D = AppPrefs::create_default();
  // "pressure" is left out on purpose of the expected changes as well: the brush that uses this
  // tail must come back with the default pressure.
  const std::string brush_tail = R"("opacity": 0.5, "smoothing": 0, "taper": 0, "colorHex": "#000000")";
  struct Case {
    std::string text;
    std::function<void(AppPrefs&)> want;  // applied to the defaults
  } cases[] = {
      {R"({"theme": "light"})", [](AppPrefs& p) { p.theme = "light"; }},
      {R"({"theme": "Light", "extra": [1, {"a": 2}]})", [](AppPrefs& p) { p.theme = "Light"; }},
      {R"({"theme": "light", "show_grid": "yes", "tools_on_right": true})",
       [](AppPrefs& p) { p.theme = "light", p.tools_on_right = true; }},
      {R"({"theme": "light", "fill_source": "AllVisible"})", [](AppPrefs& p) { p.theme = "light"; }},
      {R"({"theme": null, "lang": 5, "show_guides": false})", [](AppPrefs& p) { p.show_guides = false; }},
      {R"({"theme": "light", "recent_files": [1, "/b/a.orrincomic", null], "custom_font_paths": null})",
       [](AppPrefs& p) { p.theme = "light", p.recent_files = {"/b/a.orrincomic"}; }},
      {R"({"brush": {"tip": "Pen", "size": 4, )" + brush_tail + "}}",
       [](AppPrefs& p) { p.brush.size = 4, p.brush.opacity = 0.5, p.brush.smoothing = 0, p.brush.taper = 0,
                         p.brush.color_hex = "#000000"; }},
      {R"({"brush": {"tip": "marker", "size": "3", "opacity": 0.5, "wet": true}})",
       [](AppPrefs& p) { p.brush.tip = BrushTip::Marker, p.brush.opacity = 0.5; }},
      {R"({"theme": "light", "brush": [1, 2]})", [](AppPrefs& p) { p.theme = "light"; }},
  };
  for (const auto& c : cases) {
    // Starts again from the defaults for each case, so a change made by one case cannot leak into
    // the next.
    AppPrefs want = D;
    c.want(want);
    EXPECT_EQ(load_text(c.text), want) << c.text;
  }
}

TEST(Prefs, FilesThatAreNotJsonGiveTheDefaults) {
  const AppPrefs D = AppPrefs::create_default();
  // Three of these hold a complete "theme": "light" pair before or after the error, so a reader
  // that kept what it had understood so far would not equal the defaults.
  for (const char* bad : {"\xEF\xBB\xBF{\"theme\": \"light\"}", "{\"theme\": \"light\"} x", "",
                          "[\"light\"]", "{\"theme\": \"light\"", "{\"theme\": \"li\\qght\"}"})
    EXPECT_EQ(load_text(bad), D) << bad;
  EXPECT_EQ(load_prefs_from(temp_file("missing.json")), D);
}

// Which of two values was meant cannot be told: nothing of such a file is used.
TEST(Prefs, AKeyGivenTwiceGivesTheDefaultsForEveryKey) {
  const std::string brush_tail = R"("opacity": 0.5, "smoothing": 0, "taper": 0, "colorHex": "#000000")";
  // The repeats are, in order: two different values, the same value twice, a key that is not a
  // preference, and a key inside "brush", which must discard the outer "theme" as well.
  for (const std::string& text :
       {std::string(R"({"theme": "light", "fill_source": "inksOnly", "lang": "de", "lang": "fr"})"),
        std::string(R"({"theme": "light", "lang": "de", "lang": "de"})"),
        std::string(R"({"theme": "light", "extra": 1, "extra": 2})"),
        R"({"theme": "light", "brush": {"tip": "pen", "size": 3, "size": 4, )" + brush_tail + "}}"})
    EXPECT_EQ(load_text(text), AppPrefs::create_default()) << text;
}

// A FIFO, a device or a folder at the file's place gives the defaults, never a hang or an abort.
TEST(Prefs, WhatIsNotAFileGivesTheDefaults) {
  TempFolder dir;
  // Opening a FIFO for reading normally blocks until a writer appears, and none ever does here.
  // The link below leads to a device whose data never ends.
  ASSERT_EQ(::mkfifo((dir / "fifo.json").c_str(), 0600), 0);
  std::filesystem::create_symlink("/dev/zero", dir / "zero.json");
  std::filesystem::create_directories(dir / "folder.json");
  for (const char* name : {"fifo.json", "zero.json", "folder.json"})
    EXPECT_EQ(load_prefs_from(dir / name), AppPrefs::create_default()) << name;
  save_prefs_to(dir / "folder.json", AppPrefs::create_default());  // nothing to write over: ignored
  EXPECT_TRUE(std::filesystem::is_directory(dir / "folder.json"));
}

TEST(Prefs, AFontListedManyTimesIsListedOnce) {
  std::string text = R"({"custom_font_paths": [)";
  // Adds 400 entries in two spellings of one path. Each ends in a comma, which the entry after the
  // loop makes valid JSON.
  for (int i = 0; i < 200; ++i) text += R"("/fonts/Big.ttf", "/fonts//Big.ttf", )";
  text += R"("/fonts/Other.ttf"]})";
  EXPECT_EQ(load_text(text).custom_font_paths,
            (std::vector<std::filesystem::path>{"/fonts/Big.ttf", "/fonts/Other.ttf"}));
}

// The file is replaced whole; one that was not JSON is kept beside as "prefs.json.bad" first,
// one that was (even with a wrong-typed key) is simply replaced.
TEST(Prefs, SavingKeepsAFileThatWasNotJson) {
  TempFolder dir;
  const auto file = dir / "prefs.json";
  write_file_bytes(file, "theme = light\n");
  AppPrefs p;
  p.theme = "light";
  save_prefs_to(file, p);
  EXPECT_EQ(load_prefs_from(file), p);
  EXPECT_EQ(read_all(dir / "prefs.json.bad"), "theme = light\n");
  // This text is a JSON object despite the wrong type of "show_grid", so the save must leave the
  // earlier "prefs.json.bad" with its old content.
  write_file_bytes(file, R"({"theme": "light", "show_grid": "yes"})");
  save_prefs_to(file, p);
  EXPECT_EQ(read_all(dir / "prefs.json.bad"), "theme = light\n");
  EXPECT_EQ(dir.names(), (std::vector<std::string>{"prefs.json", "prefs.json.bad"}));  // no temporary left

  // Through a link the file it points to is replaced and the link stays.
  write_file_bytes(dir / "real.json", "{}");
  // The target is relative, so it has to be resolved from the link's folder and not from the
  // working directory.
  std::filesystem::create_symlink("real.json", dir / "linked.json");
  save_prefs_to(dir / "linked.json", p);
  EXPECT_TRUE(std::filesystem::is_symlink(dir / "linked.json"));
  EXPECT_EQ(load_prefs_from(dir / "real.json"), p);
}

TEST(Prefs, RecentFiles) {
  AppPrefs p;
  p.add_recent_file("/books/a.orrincomic");
  p.add_recent_file("/books/b.orrincomic");
  // Equal to the first entry by same_path, so it moves to the front instead of making a third
  // entry.
  p.add_recent_file("/books//a.orrincomic");
  ASSERT_EQ(p.recent_files.size(), 2u);
  EXPECT_EQ(p.recent_files[0], "/books//a.orrincomic");  // the form of the latest call
  EXPECT_EQ(p.recent_files[1], "/books/b.orrincomic");
  p.add_recent_file("/books/x/../a.orrincomic");  // another name, not the same entry
  EXPECT_EQ(p.recent_files.size(), 3u);
  // Three entries plus ten make thirteen, cut to eight: n9 down to n2 stay, while n1, n0 and the
  // three older ones drop out.
  for (int i = 0; i < 10; ++i) p.add_recent_file("/books/n" + std::to_string(i));
  ASSERT_EQ(p.recent_files.size(), MAX_RECENT_FILES);
  EXPECT_EQ(p.recent_files[0], "/books/n9");
  EXPECT_EQ(p.recent_files[7], "/books/n2");
}

TEST(Prefs, PathThatIsNotUtf8WritesNothing) {
  auto f = temp_file("utf8.json");
  std::ofstream(f, std::ios::binary) << "{\"theme\": \"light\"}";
  AppPrefs p;
  // The byte 0xFF occurs nowhere in valid UTF-8, yet a POSIX path may hold it. The theme in p is
  // "dark", so a save that went through would change the file.
  p.recent_files.push_back(std::filesystem::path(std::string("/books/\xff.orrincomic")));
  save_prefs_to(f, p);
  EXPECT_EQ(read_all(f), "{\"theme\": \"light\"}");
}

TEST(Prefs, SettingsFolder) {
  // Holds with or without an XDG config folder, since the "./Vexlen" fallback ends in the same
  // name.
  EXPECT_EQ(settings_dir().filename(), "Vexlen");
}

}  // namespace
}  // namespace vx

#include "ui/app/prefs.h"

#include <cstdlib>
#include <fstream>
#include <iterator>

#include <gtest/gtest.h>

namespace vx {
namespace {

std::filesystem::path temp_file(const char* name) {
  const char* base = std::getenv("VX_TEST_TMP");
  auto dir = std::filesystem::path(base ? base : "/tmp") / "prefs_test";
  std::filesystem::create_directories(dir);
  return dir / name;
}

std::string read_all(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

AppPrefs load_text(const std::string& text) {
  auto f = temp_file("prefs.json");
  std::ofstream(f, std::ios::binary) << text;
  return load_prefs_from(f);
}

TEST(Prefs, DefaultFileIsExactlyNineteenLines) {
  auto f = temp_file("default.json");
  save_prefs_to(f, AppPrefs::create_default());
  EXPECT_EQ(read_all(f),
            "{\n  \"theme\": \"dark\",\n  \"lang\": \"en\",\n  \"show_guides\": true,\n  \"show_grid\": false,\n"
            "  \"tools_on_right\": false,\n  \"fill_source\": \"allVisible\",\n  \"brush\": {\n    \"tip\": \"pen\",\n"
            "    \"size\": 4.5,\n    \"opacity\": 1.0,\n    \"smoothing\": 0.35,\n    \"taper\": 0.45,\n"
            "    \"pressure\": 1.0,\n    \"colorHex\": \"#17263C\"\n  },\n  \"custom_font_paths\": [],\n"
            "  \"recent_files\": []\n}");
  EXPECT_EQ(load_prefs_from(f), AppPrefs::create_default());
}

TEST(Prefs, PartialAndUnusableFiles) {
  AppPrefs light = AppPrefs::create_default();
  light.theme = "light";
  EXPECT_EQ(load_text("{\"theme\": \"light\"}"), light);
  EXPECT_EQ(load_text("{\"theme\": \"light\", \"extra\": [1, {\"a\": 2}]}"), light);
  EXPECT_EQ(load_text("{\"theme\": \"Light\"}").theme, "Light");
  const AppPrefs D = AppPrefs::create_default();
  for (const char* bad : {"{\"theme\": \"light\", \"show_grid\": \"yes\"}",
                          "{\"theme\": \"light\", \"fill_source\": \"AllVisible\"}",
                          "{\"theme\": \"light\", \"lang\": \"de\", \"lang\": \"fr\"}",
                          "\xEF\xBB\xBF{\"theme\": \"light\"}", "{\"theme\": \"light\"} x", "",
                          "{\"theme\": null}", "{\"recent_files\": [1]}",
                          "{\"theme\": \"light\", \"custom_font_paths\": null}",
                          "{\"theme\": \"light\", \"brush\": {\"tip\": \"pen\", \"size\": 3, \"size\": 4, "
                          "\"opacity\": 1, \"smoothing\": 0, \"taper\": 0, \"colorHex\": \"#000000\"}}",
                          "{\"theme\": \"light\", \"brush\": {\"tip\": \"Pen\", \"size\": 3, "
                          "\"opacity\": 1, \"smoothing\": 0, \"taper\": 0, \"colorHex\": \"#000000\"}}",
                          "{\"theme\": \"light\", \"brush\": {\"tip\": \"pen\", \"size\": \"3\", "
                          "\"opacity\": 1, \"smoothing\": 0, \"taper\": 0, \"colorHex\": \"#000000\"}}",
                          "{\"theme\": \"light\", \"brush\": {\"tip\": \"pen\", \"size\": 3, \"opacity\": 1, "
                          "\"smoothing\": 0, \"taper\": 0}}"})
    EXPECT_EQ(load_text(bad), D) << bad;
  auto no_pressure = load_text(
      "{\"brush\": {\"tip\": \"marker\", \"size\": 3, \"opacity\": 1, \"smoothing\": 0, \"taper\": 0, "
      "\"colorHex\": \"#000000\", \"wet\": true}}");
  EXPECT_EQ(no_pressure.brush.tip, BrushTip::Marker);
  EXPECT_EQ(no_pressure.brush.pressure, 1.0);
  EXPECT_EQ(no_pressure.brush.size, 3.0);
  EXPECT_EQ(load_prefs_from(temp_file("missing.json")), D);
}

TEST(Prefs, RecentFiles) {
  AppPrefs p;
  p.add_recent_file("/books/a.orrincomic");
  p.add_recent_file("/books/b.orrincomic");
  p.add_recent_file("/books//a.orrincomic");
  ASSERT_EQ(p.recent_files.size(), 2u);
  EXPECT_EQ(p.recent_files[0], "/books//a.orrincomic");  // the form of the latest call
  EXPECT_EQ(p.recent_files[1], "/books/b.orrincomic");
  p.add_recent_file("/books/x/../a.orrincomic");  // another name, not the same entry
  EXPECT_EQ(p.recent_files.size(), 3u);
  for (int i = 0; i < 10; ++i) p.add_recent_file("/books/n" + std::to_string(i));
  ASSERT_EQ(p.recent_files.size(), MAX_RECENT_FILES);
  EXPECT_EQ(p.recent_files[0], "/books/n9");
  EXPECT_EQ(p.recent_files[7], "/books/n2");
}

TEST(Prefs, PathThatIsNotUtf8WritesNothing) {
  auto f = temp_file("utf8.json");
  std::ofstream(f, std::ios::binary) << "{\"theme\": \"light\"}";
  AppPrefs p;
  p.recent_files.push_back(std::filesystem::path(std::string("/books/\xff.orrincomic")));
  save_prefs_to(f, p);
  EXPECT_EQ(read_all(f), "{\"theme\": \"light\"}");
}

TEST(Prefs, SettingsFolder) {
  EXPECT_EQ(settings_dir().filename(), "Vexlen");
}

}  // namespace
}  // namespace vx

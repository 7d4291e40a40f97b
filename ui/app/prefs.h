// ui/app/prefs.h: the settings folder and the preferences file "prefs.json".
#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/model/json.h"
#include "core/model/stroke.h"

namespace vx {

struct AppPrefs {
  std::string theme = "dark";  // exactly "light" selects the light theme
  std::string lang = "en";     // kept as written; parse_lang_code reads it at start
  bool show_guides = true;     // kept and written back; nothing reads it
  bool show_grid = false;
  bool tools_on_right = false;
  FillSource fill_source = FillSource::AllVisible;
  BrushProfile brush = BrushProfile::create_default();
  std::vector<std::filesystem::path> custom_font_paths;
  std::vector<std::filesystem::path> recent_files;  // newest first, at most 8

  static AppPrefs create_default() { return AppPrefs{}; }
  void add_recent_file(const std::filesystem::path& path);
  void set_theme(bool light) { theme = light ? "light" : "dark"; }
  bool operator==(const AppPrefs&) const = default;
};

inline constexpr size_t MAX_RECENT_FILES = 8;

// The XDG config folder joined with "Vexlen"; "./Vexlen" when there is none. Creates nothing.
std::filesystem::path settings_dir();
// settings_dir()/"Books", created with its parents (a failure is ignored).
std::filesystem::path books_dir();

// The preferences of a JSON object: a key that is missing or holds a value of another type
// (or an unknown variant) takes its default alone, inside "brush" too; a list keeps its
// strings; unknown keys are skipped; a font path listed again is dropped. None when the text
// is not one JSON object (with white space around), or an object in it names a key twice.
std::optional<AppPrefs> parse_prefs(std::string_view text);
// Anything that is not a regular file within the size limit, or not JSON, gives the defaults,
// silently.
AppPrefs load_prefs();
AppPrefs load_prefs_from(const std::filesystem::path& file);
// Writes the whole file to a temporary file, flushed and renamed over the old one (through a
// link, to the file it points to). An old file that parse_prefs refuses is first kept as
// "prefs.json.bad". Every failure is ignored; a path that is not UTF-8 stops the save before
// anything is written.
void save_prefs(const AppPrefs& prefs);
void save_prefs_to(const std::filesystem::path& file, const AppPrefs& prefs);

// Equal component by component, as the path type compares them (doubled separators ignored).
bool same_path(const std::filesystem::path& a, const std::filesystem::path& b);

// ---- JSON ----
bool read_json(JsonReader& r, std::filesystem::path& out);
void write_json(JsonWriter& w, const std::filesystem::path& p);

template <class V, RecordOf<BrushProfile> B> void json_fields(V& v, B& b) {
  v.required("tip", b.tip);
  v.required("size", b.size);
  v.required("opacity", b.opacity);
  v.required("smoothing", b.smoothing);
  v.required("taper", b.taper);
  v.defaulted("pressure", b.pressure, 1.0);
  v.required("colorHex", b.color_hex);
}
constexpr const char* json_record_name(const BrushProfile*) { return "BrushProfile"; }

template <class V, RecordOf<AppPrefs> P> void json_fields(V& v, P& p) {
  static const AppPrefs D;
  v.defaulted("theme", p.theme, D.theme);
  v.defaulted("lang", p.lang, D.lang);
  v.defaulted("show_guides", p.show_guides, D.show_guides);
  v.defaulted("show_grid", p.show_grid, D.show_grid);
  v.defaulted("tools_on_right", p.tools_on_right, D.tools_on_right);
  v.defaulted("fill_source", p.fill_source, D.fill_source);
  v.defaulted("brush", p.brush, D.brush);
  v.defaulted("custom_font_paths", p.custom_font_paths, D.custom_font_paths);
  v.defaulted("recent_files", p.recent_files, D.recent_files);
}
constexpr const char* json_record_name(const AppPrefs*) { return "AppPrefs"; }

}  // namespace vx

#include "ui/app/prefs.h"

#include <cstdio>

#include <algorithm>
#include <optional>

#include <glib.h>

#include "core/model/file_read.h"
#include "core/model/project_file.h"

namespace vx {

static bool valid_utf8(std::string_view s) { return g_utf8_validate(s.data(), static_cast<gssize>(s.size()), nullptr); }

bool read_json(JsonReader& r, std::filesystem::path& out) {
  std::string s;
  if (!read_json(r, s)) return false;
  out = std::filesystem::path(s);
  return true;
}

void write_json(JsonWriter& w, const std::filesystem::path& p) {
  const std::string& s = p.native();
  if (!valid_utf8(s) && w.error.empty()) w.error = "A path is not valid UTF-8 text: " + s;
  write_json(w, std::string_view(s));
}

// The path type compares element by element, so doubled separators make no difference; "."
// and ".." are names like any other.
bool same_path(const std::filesystem::path& a, const std::filesystem::path& b) { return a == b; }

void AppPrefs::add_recent_file(const std::filesystem::path& path) {
  std::erase_if(recent_files, [&](const std::filesystem::path& p) { return same_path(p, path); });
  recent_files.insert(recent_files.begin(), path);
  if (recent_files.size() > MAX_RECENT_FILES) recent_files.resize(MAX_RECENT_FILES);
}

std::filesystem::path settings_dir() {
  const char* base = g_get_user_config_dir();
  if (!base || !*base) return std::filesystem::path(".") / "Vexlen";
  return std::filesystem::path(base) / "Vexlen";
}

std::filesystem::path books_dir() {
  auto dir = settings_dir() / "Books";
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  return dir;
}

namespace {

// Far more than any preferences file; a larger one is not ours.
constexpr uint64_t MAX_PREFS_FILE_BYTES = uint64_t{16} << 20;

// Reads the value into `out` when it is of the type `out` takes; any other value is skipped
// and `out` keeps what it had (its default). False only when the text is not JSON.
template <class T>
bool read_or_keep(JsonReader& r, T& out) {
  const char* at = r.p;
  const int depth = r.remaining_depth;
  T value = out;
  if (read_json(r, value)) {
    out = std::move(value);
    return true;
  }
  r.p = at;
  r.remaining_depth = depth;
  r.error.clear();
  return json_skip_value(r);
}

// A list of paths: the strings in it, anything else in it skipped; not a list: `out` kept.
bool read_paths(JsonReader& r, std::vector<std::filesystem::path>& out) {
  if (json_peek(r) != '[') return json_skip_value(r);
  if (!json_enter(r)) return false;
  std::vector<std::filesystem::path> paths;
  bool first = true;
  while (json_next_element(r, first)) {
    if (json_peek(r) != '"') {
      if (!json_skip_value(r)) return false;
      continue;
    }
    std::string s;
    if (!read_json(r, s)) return false;
    paths.emplace_back(std::move(s));
  }
  if (!r.error.empty()) return false;
  json_leave(r);
  ++r.p;  // the ']' json_next_element stopped at
  out = std::move(paths);
  return true;
}

// Walks an object's members, handing each known key's value to `member` (which returns false
// only for text that is not JSON); unknown keys are skipped. Not an object: skipped whole.
// A key given twice makes the whole file unusable (false): which of the two was meant is
// anyone's guess.
template <class F>
bool read_members(JsonReader& r, F&& member) {
  if (json_peek(r) != '{') return json_skip_value(r);
  if (!json_enter(r)) return false;
  bool first = true;
  std::string key;
  std::vector<std::string> seen;
  while (json_next_key(r, first, key)) {
    if (std::find(seen.begin(), seen.end(), key) != seen.end()) return false;
    seen.push_back(key);
    if (!json_colon(r)) return false;
    std::optional<bool> known = member(key);
    if (known ? !*known : !json_skip_value(r)) return false;
  }
  if (!r.error.empty()) return false;
  json_leave(r);
  ++r.p;  // the '}' json_next_key stopped at
  return true;
}

bool read_brush(JsonReader& r, BrushProfile& b) {
  return read_members(r, [&](const std::string& key) -> std::optional<bool> {
    if (key == "tip") return read_or_keep(r, b.tip);
    if (key == "size") return read_or_keep(r, b.size);
    if (key == "opacity") return read_or_keep(r, b.opacity);
    if (key == "smoothing") return read_or_keep(r, b.smoothing);
    if (key == "taper") return read_or_keep(r, b.taper);
    if (key == "pressure") return read_or_keep(r, b.pressure);
    if (key == "colorHex") return read_or_keep(r, b.color_hex);
    return std::nullopt;
  });
}

}  // namespace

std::optional<AppPrefs> parse_prefs(std::string_view text) {
  JsonReader r = JsonReader::create(text);
  if (json_peek(r) != '{') return std::nullopt;  // one object, nothing else
  AppPrefs p;
  bool ok = read_members(r, [&](const std::string& key) -> std::optional<bool> {
    if (key == "theme") return read_or_keep(r, p.theme);
    if (key == "lang") return read_or_keep(r, p.lang);
    if (key == "show_guides") return read_or_keep(r, p.show_guides);
    if (key == "show_grid") return read_or_keep(r, p.show_grid);
    if (key == "tools_on_right") return read_or_keep(r, p.tools_on_right);
    if (key == "fill_source") return read_or_keep(r, p.fill_source);
    if (key == "brush") return read_brush(r, p.brush);
    if (key == "custom_font_paths") return read_paths(r, p.custom_font_paths);
    if (key == "recent_files") return read_paths(r, p.recent_files);
    return std::nullopt;
  });
  if (!ok || json_peek(r) != '\0' || r.p != r.end) return std::nullopt;
  // A font listed again is the same font: it is imported once.
  std::vector<std::filesystem::path> fonts;
  for (auto& f : p.custom_font_paths)
    if (std::none_of(fonts.begin(), fonts.end(), [&](const auto& g) { return same_path(f, g); }))
      fonts.push_back(std::move(f));
  p.custom_font_paths = std::move(fonts);
  return p;
}

AppPrefs load_prefs_from(const std::filesystem::path& file) {
  auto bytes = read_regular_file(file, MAX_PREFS_FILE_BYTES);
  if (!bytes) return AppPrefs::create_default();
  return parse_prefs(*bytes).value_or(AppPrefs::create_default());
}

AppPrefs load_prefs() { return load_prefs_from(settings_dir() / "prefs.json"); }

void save_prefs_to(const std::filesystem::path& file, const AppPrefs& prefs) {
  auto text = to_json(prefs);
  if (!text) return;
  // A file that was never preferences (not JSON at all) is kept beside, not overwritten.
  auto target = resolve_save_target(file);
  if (!target) return;  // a folder or a device at that name: nothing to write over
  if (is_readable_regular_file(*target, UINT64_MAX)) {
    auto old = read_regular_file(*target, MAX_PREFS_FILE_BYTES);
    if (!old || !parse_prefs(*old)) {
      std::filesystem::path bad = *target;
      bad += ".bad";
      if (::rename(target->c_str(), bad.c_str()) != 0) return;
    }
  }
  // Whole or not at all: a crash or a full disk mid-save leaves the old file.
  (void)replace_file_atomically(file, *text);
}

void save_prefs(const AppPrefs& prefs) { save_prefs_to(settings_dir() / "prefs.json", prefs); }

}  // namespace vx

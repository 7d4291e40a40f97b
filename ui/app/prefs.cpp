#include "ui/app/prefs.h"

#include <fcntl.h>
#include <unistd.h>

#include <fstream>
#include <iterator>

#include <glib.h>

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

AppPrefs load_prefs_from(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return AppPrefs::create_default();
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return AppPrefs::create_default();
  JsonReader r = JsonReader::create(text);
  if (json_peek(r) != '{') return AppPrefs::create_default();  // one object, nothing else
  auto prefs = parse_json<AppPrefs>(text);
  return prefs ? *prefs : AppPrefs::create_default();
}

AppPrefs load_prefs() { return load_prefs_from(settings_dir() / "prefs.json"); }

void save_prefs_to(const std::filesystem::path& file, const AppPrefs& prefs) {
  std::error_code ec;
  std::filesystem::create_directories(file.parent_path(), ec);
  auto text = to_json(prefs);
  if (!text) return;
  int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return;
  const char* p = text->data();
  size_t left = text->size();
  while (left > 0) {
    ssize_t n = ::write(fd, p, left);
    if (n <= 0) break;
    p += n;
    left -= static_cast<size_t>(n);
  }
  ::close(fd);
}

void save_prefs(const AppPrefs& prefs) { save_prefs_to(settings_dir() / "prefs.json", prefs); }

}  // namespace vx

#include "core/model/project_file.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <mutex>
#include <system_error>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fmt/format.h>
#include <png.h>
#include <webp/decode.h>

#include "core/model/builtin_pictures.h"
#include "core/model/file_read.h"
#include "core/model/json.h"
#include "core/model/unicode_text.h"

namespace vx {

namespace fs = std::filesystem;

namespace {

std::string errno_text(int err) { return std::system_category().message(err); }

// Closes on every path out; close errors after a successful fsync carry no news about data.
struct Fd {
  int fd = -1;
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
  int release() {
    int f = fd;
    fd = -1;
    return f;
  }
};

}  // namespace

std::optional<std::string> project_file_refusal(const fs::path& path) {
  Fd f{::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY)};
  if (f.fd < 0) return std::nullopt;
  struct stat st {};
  if (::fstat(f.fd, &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  if (static_cast<uint64_t>(st.st_size) > MAX_PROJECT_FILE_BYTES)
    return fmt::format("the file is larger than {} bytes ({} GiB), the most a book may have",
                       MAX_PROJECT_FILE_BYTES, MAX_PROJECT_FILE_BYTES >> 30);
  // A chunk at a time, so that even a file of nothing but blanks costs no memory.
  char chunk[4096];
  uint64_t at = 0, line = 1, line_start = 0;
  bool in_mark = true;
  for (;;) {
    ssize_t n = ::read(f.fd, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return std::nullopt;  // empty, or unreadable: the reader says why
    for (ssize_t i = 0; i < n; ++i, ++at) {
      unsigned char c = static_cast<unsigned char>(chunk[i]);
      in_mark = in_mark && at < 3 && c == static_cast<unsigned char>("\xEF\xBB\xBF"[at]);
      if (in_mark) continue;  // a UTF-8 byte-order mark: the parser judges it
      if (c == ' ' || c == '\t' || c == '\r') continue;
      if (c == '\n') {
        ++line;
        line_start = at + 1;
        continue;
      }
      if (c == '{' || c == '[') return std::nullopt;
      return fmt::format("{} at line {} column {}", NOT_A_BOOK_START, line, at - line_start + 1);
    }
  }
}

Result<std::string> read_project_bytes(const fs::path& path) {
  if (auto refused = project_file_refusal(path)) return fail(std::move(*refused));
  return read_regular_file(path, MAX_PROJECT_FILE_BYTES);
}

namespace {

// The name part of a temporary name, cut so that "{part}.{uuid}.tmp" fits a file name.
std::string temp_name_part(const fs::path& target) {
  std::string name = target.filename().string();
  if (name.empty() || !is_valid_utf8(name)) name = "book";
  constexpr size_t ROOM = MAX_FILE_NAME_BYTES - (1 + 36 + 4);
  if (name.size() > ROOM) {
    size_t cut = ROOM;
    while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;  // not inside a character
    name.resize(cut);
  }
  return name;
}

bool is_uuid_text(std::string_view s) {
  if (s.size() != 36) return false;
  for (size_t i = 0; i < s.size(); ++i) {
    char c = s[i];
    bool dash = i == 8 || i == 13 || i == 18 || i == 23;
    if (dash ? c != '-' : !((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

// Some file systems cannot flush a folder; that is no reason to fail a save.
bool sync_folder(const fs::path& folder, const FileSteps& steps, std::string& reason) {
  Fd d{::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
  if (d.fd < 0) {
    reason = errno_text(errno);
    return false;
  }
  if (steps.fsync(d.fd) != 0 && errno != EINVAL && errno != ENOTSUP) {
    reason = errno_text(errno);
    return false;
  }
  return true;
}

}  // namespace

std::string display_path(const fs::path& path) { return utf8_lossy(path.native()); }

std::string temp_name_for(const fs::path& target) {
  return fmt::format("{}.{}.tmp", temp_name_part(target), Uuid::create().to_string());
}

Result<fs::path> resolve_save_target(const fs::path& path) {
  fs::path at = path;
  for (int links = 0;; ++links) {
    struct stat st {};
    if (::lstat(at.c_str(), &st) != 0) {
      // A new file or the missing end of a link; a folder that is missing or is a file is
      // reported by the step that creates the folder.
      if (errno == ENOENT || errno == ENOTDIR) return at;
      return fail(errno_text(errno));
    }
    if (S_ISREG(st.st_mode)) return at;
    if (S_ISDIR(st.st_mode)) return fail(errno_text(EISDIR));
    if (!S_ISLNK(st.st_mode)) return fail(NOT_A_REGULAR_FILE);
    if (links == MAX_LINKS_FOLLOWED) return fail(errno_text(ELOOP));
    std::error_code ec;
    fs::path next = fs::read_symlink(at, ec);
    if (ec) return fail(ec.message());
    at = next.is_absolute() ? next : at.parent_path() / next;
  }
}

TempLock take_writer_lock(int fd, const fs::path& path) {
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0)
    return errno == EWOULDBLOCK || errno == EINTR ? TempLock::Lost : TempLock::Unsupported;  // a cleaner has it
  struct stat held {}, named {};
  if (::fstat(fd, &held) != 0 || ::stat(path.c_str(), &named) != 0 || held.st_dev != named.st_dev ||
      held.st_ino != named.st_ino)
    return TempLock::Lost;
  return TempLock::Held;
}

LeftoverCheck remove_if_unlocked(const fs::path& path) {
  Fd f{::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY)};
  if (f.fd < 0) return errno == ENOENT ? LeftoverCheck::Gone : LeftoverCheck::Held;
  struct stat held {};
  if (::fstat(f.fd, &held) != 0 || !S_ISREG(held.st_mode)) return LeftoverCheck::Held;
  if (::flock(f.fd, LOCK_EX | LOCK_NB) != 0)
    return errno == EWOULDBLOCK || errno == EINTR ? LeftoverCheck::Held : LeftoverCheck::Unsupported;
  // Still the file that was locked: not one a writer has just made under a name freed meanwhile.
  struct stat named {};
  if (::lstat(path.c_str(), &named) != 0 || named.st_dev != held.st_dev || named.st_ino != held.st_ino)
    return LeftoverCheck::Gone;
  ::unlink(path.c_str());
  return LeftoverCheck::Removed;
}

void remove_stale_temp_files(const fs::path& target, std::chrono::system_clock::time_point now) {
  const std::string part = temp_name_part(target);
  const fs::path folder = target.parent_path();
  const auto oldest = std::chrono::system_clock::to_time_t(now - STALE_TEMP_AGE);
  std::error_code ec;
  fs::directory_iterator it(folder.empty() ? fs::path(".") : folder, ec), end;
  std::vector<fs::path> ours;
  for (; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    // "{part}.{uuid}.tmp", exactly: another book's leftovers and the user's files stay.
    if (name.size() != part.size() + 1 + 36 + 4 || !name.starts_with(part) || name[part.size()] != '.' ||
        !name.ends_with(".tmp") || !is_uuid_text(std::string_view(name).substr(part.size() + 1, 36)))
      continue;
    ours.push_back(it->path());
  }
  for (const auto& path : ours) {
    if (remove_if_unlocked(path) != LeftoverCheck::Unsupported) continue;
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_mtime > oldest) continue;
    ::unlink(path.c_str());
  }
}

FileSteps FileSteps::system() {
  return {[](int fd, const void* data, size_t size) { return ::write(fd, data, size); },
          [](int fd) { return ::fsync(fd); },
          [](const char* from, const char* to) { return ::rename(from, to); }};
}

std::expected<void, ReplaceError> replace_file_atomically(const fs::path& target, std::string_view bytes,
                                                          const FileSteps& steps) {
  return replace_file_atomically(
      target,
      [&](const std::function<bool(std::string_view)>& put) {
        put(bytes);  // a failed write is reported by the write step
        return true;
      },
      steps);
}

std::expected<void, ReplaceError> replace_file_atomically(
    const fs::path& target, const std::function<bool(const std::function<bool(std::string_view)>& put)>& produce,
    const FileSteps& steps) {
  auto error = [](ReplaceStep step, std::string reason) {
    return std::unexpected(ReplaceError{step, std::move(reason)});
  };
  auto resolved = resolve_save_target(target);
  if (!resolved) return error(ReplaceStep::Target, resolved.error());
  const fs::path& file = *resolved;
  fs::path folder = file.parent_path();
  if (!folder.empty()) {
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) return error(ReplaceStep::CreateFolder, ec.message());
  }
  // Before anything is written: a leftover of a killed save may hold the space this one needs.
  remove_stale_temp_files(file, std::chrono::system_clock::now());
  fs::path temp;
  Fd f;
  for (int attempt = 0;; ++attempt) {
    temp = folder / temp_name_for(file);
    f.fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (f.fd < 0) return error(ReplaceStep::CreateTemp, errno_text(errno));
    if (take_writer_lock(f.fd, temp) != TempLock::Lost) break;
    ::close(f.release());  // taken for a leftover by another save's cleanup: a new name
    if (attempt == 3) return error(ReplaceStep::CreateTemp, errno_text(EBUSY));
  }
  // A book kept private stays private when it is replaced.
  struct stat old {};
  if (::stat(file.c_str(), &old) == 0 && S_ISREG(old.st_mode)) ::fchmod(f.fd, old.st_mode & 07777);
  // A failed save must not leave a partial copy taking up space beside the target.
  auto abandon = [&](ReplaceStep step, int err) {
    std::string reason = errno_text(err);
    if (f.fd >= 0) ::close(f.release());
    ::unlink(temp.c_str());
    return error(step, std::move(reason));
  };
  int write_error = 0;
  auto put = [&](std::string_view bytes) {
    for (size_t done = 0; done < bytes.size() && !write_error;) {
      ssize_t n = steps.write(f.fd, bytes.data() + done, bytes.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) write_error = errno;
      else if (n == 0) write_error = EIO;  // no progress and no error: never spin
      else done += static_cast<size_t>(n);
    }
    return !write_error;
  };
  const bool made = produce(put);
  if (write_error) return abandon(ReplaceStep::Write, write_error);
  if (!made) {
    abandon(ReplaceStep::Write, 0);
    return error(ReplaceStep::Write, "");
  }
  if (steps.fsync(f.fd) != 0) return abandon(ReplaceStep::Sync, errno);
  // Renamed while still locked, so that no cleanup takes the finished file for a leftover;
  // closing after a successful flush carries no news about the data.
  if (steps.rename(temp.c_str(), file.c_str()) != 0) return abandon(ReplaceStep::Finalize, errno);
  ::close(f.release());
  // The rename is durable only once the folder entry is on disk.
  std::string reason;
  if (!sync_folder(folder, steps, reason)) return error(ReplaceStep::Finalize, std::move(reason));
  return {};
}

Status save_project(const ComicProject& project, const fs::path& path) {
  return save_project(project, path, FileSteps::system());
}

Status save_project(const ComicProject& project, const fs::path& path, const FileSteps& steps) {
  // Folders first, so that a book that cannot be written still reports the folder it needed.
  fs::path folder = path.parent_path();
  if (!folder.empty()) {
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) return fail(fmt::format("Could not create folder: {}", ec.message()));
  }
  // Written to the file as it is made: a drawn book's text is several times its memory.
  std::string unwritable;
  auto done = replace_file_atomically(
      path,
      [&](const std::function<bool(std::string_view)>& put) {
        bool refused = false;
        Status written = write_json_to(project, put, refused);
        if (!written) unwritable = written.error();
        return bool(written);
      },
      steps);
  if (!unwritable.empty()) return fail(fmt::format("Failed to serialize .orrincomic project: {}", unwritable));
  if (done) return {};
  const char* templ = "";
  switch (done.error().step) {
    case ReplaceStep::Target:
      return fail(fmt::format("Could not save {}: {}", display_path(path), done.error().reason));
    case ReplaceStep::CreateFolder: templ = "Could not create folder: {}"; break;
    case ReplaceStep::CreateTemp: templ = "Could not create temp file: {}"; break;
    case ReplaceStep::Write: templ = "Could not write project bytes: {}"; break;
    case ReplaceStep::Sync: templ = "Failed to sync project file: {}"; break;
    case ReplaceStep::Finalize: templ = "Failed to finalize .orrincomic save: {}"; break;
  }
  return fail(fmt::format(fmt::runtime(templ), done.error().reason));
}

Result<ComicProject> parse_project(std::string_view bytes, const fs::path& shown_as) {
  auto project = parse_json<ComicProject>(bytes);
  if (!project)
    return fail(fmt::format("Invalid .orrincomic file ({}): {}", display_path(shown_as), project.error()));
  attach_builtin_backgrounds(*project);
  return project;
}

Result<ComicProject> load_project(const fs::path& path) {
  auto bytes = read_project_bytes(path);
  if (!bytes && bytes.error().starts_with(NOT_A_BOOK_START))
    return fail(fmt::format("Invalid .orrincomic file ({}): {}", display_path(path), bytes.error()));
  if (!bytes) return fail(fmt::format("Could not read {}: {}", display_path(path), bytes.error()));
  return parse_project(*bytes, path);
}

bool is_project_file(const fs::path& path) {
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) return false;
  // A name whose only dot leads it (".orrincomic") has no extension.
  std::string name = path.filename().string();
  size_t dot = name.rfind('.');
  if (dot == std::string::npos || dot == 0) return false;
  std::string_view ext = std::string_view(name).substr(dot + 1);
  if (ext.size() != PROJECT_EXTENSION.size()) return false;
  for (size_t i = 0; i < ext.size(); ++i) {
    char c = ext[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != PROJECT_EXTENSION[i]) return false;
  }
  return true;
}

}  // namespace vx

// ---- Built-in backgrounds ----

namespace vx {

std::optional<std::string> webp_half_as_png(std::string_view webp, bool right_half) {
  int w = 0, h = 0;
  uint8_t* rgb = WebPDecodeRGB(reinterpret_cast<const uint8_t*>(webp.data()), webp.size(), &w, &h);
  if (!rgb) return std::nullopt;
  int half = std::max(w / 2, 1);
  int x0 = right_half ? half : 0;
  int cut = std::min(half, w - x0);
  std::optional<std::string> out;
  if (cut > 0 && h > 0) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(cut);
    image.height = static_cast<png_uint_32>(h);
    image.format = PNG_FORMAT_RGB;
    const uint8_t* first = rgb + static_cast<size_t>(x0) * 3;
    png_int_32 stride = w * 3;  // rows of the whole picture; the cut starts x0 pixels in
    png_alloc_size_t size = 0;
    if (png_image_write_to_memory(&image, nullptr, &size, 0, first, stride, nullptr) && size > 0) {
      std::string png(size, '\0');
      if (png_image_write_to_memory(&image, png.data(), &size, 0, first, stride, nullptr)) {
        png.resize(size);
        out = std::move(png);
      }
    }
    png_image_free(&image);
  }
  WebPFree(rgb);
  return out;
}

namespace {

std::string_view as_text(std::span<const uint8_t> bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

}  // namespace

std::optional<std::string> harbor_background_png(uint64_t n) {
  return webp_half_as_png(as_text(HARBOR_SPREADS[n <= 1 ? 0 : 1]), n % 2 == 1);
}

std::optional<SharedText> builtin_background(std::string_view name) {
  // Made at most once per process; copies of the SharedText share the bytes.
  if (name == "SampleComicPage") {
    static const SharedText SAMPLE(std::string(as_text(SAMPLE_COMIC_PAGE_PNG)));
    return SAMPLE;
  }
  constexpr std::string_view PREFIX = "Harbor.";
  if (!name.starts_with(PREFIX) || name.size() == PREFIX.size()) return std::nullopt;
  uint64_t n = 0;
  for (char c : name.substr(PREFIX.size())) {
    if (c < '0' || c > '9') return std::nullopt;
    uint64_t digit = static_cast<uint64_t>(c - '0');
    if (n > (UINT64_MAX - digit) / 10) return std::nullopt;  // does not fit 64 bits
    n = n * 10 + digit;
  }
  // Every n gives one of four pictures: the halves of the two spreads.
  size_t which = n <= 1 ? static_cast<size_t>(n) : 2 + static_cast<size_t>(n % 2);
  static std::array<std::once_flag, 4> once;
  static std::array<std::optional<SharedText>, 4> pictures;
  std::call_once(once[which], [&] {
    if (auto png = harbor_background_png(which)) pictures[which] = SharedText(std::move(*png));
  });
  return pictures[which];
}

void attach_builtin_backgrounds(ComicProject& project) {
  for (auto& page : project.pages)
    if (page.background_asset_name && !page.background_image)
      page.background_image = builtin_background(*page.background_asset_name);
}

}  // namespace vx

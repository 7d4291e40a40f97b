#include "core/export/export_files.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <system_error>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <fmt/format.h>

#include "core/model/project_file.h"

namespace vx {

namespace fs = std::filesystem;

static std::string errno_text(int err) { return std::system_category().message(err); }

Status write_export_file(const fs::path& target, std::string_view bytes) {
  auto done = replace_file_atomically(target, bytes);
  if (done) return {};
  const std::string& why = done.error().reason;
  switch (done.error().step) {
    case ReplaceStep::Target: break;
    case ReplaceStep::CreateFolder: return fail(fmt::format("Could not create folder: {}", why));
    case ReplaceStep::CreateTemp: return fail(fmt::format("Could not create temp file: {}", why));
    case ReplaceStep::Write: return fail(fmt::format("Could not write {}: {}", display_path(target), why));
    case ReplaceStep::Sync: return fail(fmt::format("Could not flush {}: {}", display_path(target), why));
    case ReplaceStep::Finalize: break;
  }
  return fail(fmt::format("Could not replace {}: {}", display_path(target), why));
}

Status write_export_file(const fs::path& target, std::span<const uint8_t> bytes) {
  return write_export_file(target, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

fs::path archive_temp_path(const fs::path& target, std::string_view suffix) {
  fs::path temp = target;
  temp.replace_extension(fs::path(std::string(suffix)));
  return temp;
}

// ---- StreamedExportFile ----

static Status write_all(int fd, const char* data, size_t size) {
  for (size_t done = 0; done < size;) {
    ssize_t n = ::write(fd, data + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return fail(errno_text(n < 0 ? errno : EIO));
    done += static_cast<size_t>(n);
  }
  return {};
}

namespace {

// The ZIP library writes the archive under the name it is given plus ".XXXXXX" and renames
// that into place when it closes.
constexpr size_t ZIP_LIBRARY_SUFFIX_BYTES = 7;

// The archive's temporary name, in the folder of the file it replaces and within the file
// name limit: when the name is too long, the part before its suffixes (".cbz.tmp") is cut.
fs::path archive_temp_beside(const fs::path& file, const fs::path& temp) {
  constexpr size_t LIMIT = MAX_FILE_NAME_BYTES - ZIP_LIBRARY_SUFFIX_BYTES;
  std::string name = temp.filename().string();
  if (name.size() > LIMIT) {
    size_t tail = name.size();
    for (int parts = 0; parts < 2 && tail > 1; ++parts) {
      size_t dot = name.rfind('.', tail - 1);
      if (dot == std::string::npos || dot == 0 || name.size() - dot > 32) break;
      tail = dot;
    }
    size_t cut = LIMIT - (name.size() - tail);
    while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;  // not inside a character
    name = name.substr(0, cut) + name.substr(tail);
  }
  return file.parent_path() / name;
}

// "{temp}.XXXXXX": what the ZIP library was writing when its export was killed. Called only
// once the export's own temporary file was found unlocked, so no writer is using them.
void remove_zip_library_leftovers(const fs::path& temp) {
  const std::string name = temp.filename().string();
  const fs::path folder = temp.parent_path();
  std::error_code ec;
  fs::directory_iterator it(folder.empty() ? fs::path(".") : folder, ec), end;
  std::vector<fs::path> found;
  for (; !ec && it != end; it.increment(ec)) {
    const std::string other = it->path().filename().string();
    if (other.size() == name.size() + ZIP_LIBRARY_SUFFIX_BYTES && other.starts_with(name) &&
        other[name.size()] == '.' && it->is_regular_file(ec) && !it->is_symlink(ec))
      found.push_back(it->path());
  }
  for (const auto& path : found) ::unlink(path.c_str());
}

// Where an export through `link_or_target` lands, and a fresh temporary file beside it, open
// for writing and locked as its writer's.
struct FreshTemp {
  fs::path target, temp;
  int fd = -1;
};

Result<FreshTemp> open_fresh_temp(const fs::path& link_or_target, const fs::path& temp_wanted) {
  // Through a link the file it points to is replaced; the link stays.
  auto resolved = resolve_save_target(link_or_target);
  if (!resolved)
    return fail(fmt::format("Could not replace {}: {}", display_path(link_or_target), resolved.error()));
  const fs::path& target = *resolved;
  const fs::path temp = archive_temp_beside(target, temp_wanted);
  std::error_code ec;
  if (temp.has_parent_path()) {
    fs::create_directories(temp.parent_path(), ec);
    if (ec) return fail(fmt::format("Could not create folder: {}", ec.message()));
  }
  // A running export of the same file holds its temporary file locked and keeps it; one that
  // was killed left it (and maybe the ZIP library's own) unlocked: those go, before the disk
  // space they hold is needed.
  struct stat st {};
  if (::lstat(temp.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
    if (remove_if_unlocked(temp) == LeftoverCheck::Held)
      return fail(fmt::format("Could not create temp file: another export is writing {}", display_path(temp)));
    remove_zip_library_leftovers(temp);
  }
  // A fresh file, never one reached through a link left at that name.
  if (::unlink(temp.c_str()) != 0 && errno != ENOENT)
    return fail(fmt::format("Could not create temp file: {}", errno_text(errno)));
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) return fail(fmt::format("Could not create temp file: {}", errno_text(errno)));
  if (take_writer_lock(fd, temp) == TempLock::Lost) {
    ::close(fd);
    return fail(fmt::format("Could not create temp file: another export is writing {}", display_path(temp)));
  }
  return FreshTemp{target, temp, fd};
}

// The finished temporary file renamed over the target, and the folder flushed so the rename
// lasts (best effort: the file itself is already complete and in place).
Status rename_into_place(const fs::path& temp, const fs::path& target) {
  if (::rename(temp.c_str(), target.c_str()) != 0)
    return fail(fmt::format("Could not replace {}: {}", display_path(target), errno_text(errno)));
  fs::path folder = target.parent_path();
  int dir = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return {};
}

}  // namespace

Result<StreamedExportFile> StreamedExportFile::create(const fs::path& link_or_target, const fs::path& temp_wanted) {
  auto fresh = open_fresh_temp(link_or_target, temp_wanted);
  if (!fresh) return fail(fresh.error());
  StreamedExportFile out;
  out.fd_ = fresh->fd;
  out.target_ = std::move(fresh->target);
  out.temp_ = std::move(fresh->temp);
  return out;
}

StreamedExportFile::StreamedExportFile(StreamedExportFile&& o) noexcept
    : fd_(o.fd_), target_(std::move(o.target_)), temp_(std::move(o.temp_)), size_(o.size_), done_(o.done_) {
  o.fd_ = -1;
  o.done_ = true;
}

StreamedExportFile::~StreamedExportFile() {
  if (fd_ >= 0) ::close(fd_);
  if (!done_ && !temp_.empty()) ::unlink(temp_.c_str());
}

Status StreamedExportFile::write(std::string_view bytes) {
  if (fd_ < 0) return fail("The file is closed");
  if (auto ok = write_all(fd_, bytes.data(), bytes.size()); !ok)
    return fail(fmt::format("Could not write {}: {}", display_path(target_), ok.error()));
  size_ += bytes.size();
  return {};
}

Status StreamedExportFile::commit() {
  if (fd_ < 0) return fail("The file is closed");
  const int fd = fd_;
  fd_ = -1;
  if (::fsync(fd) != 0) {
    int err = errno;
    ::close(fd);
    return fail(fmt::format("Could not flush {}: {}", display_path(target_), errno_text(err)));
  }
  // Renamed while still locked, so that no other export takes it for a leftover.
  auto ok = rename_into_place(temp_, target_);
  ::close(fd);
  if (!ok) return ok;
  done_ = true;
  return {};
}

// ---- ZipExport ----

// What the ZIP library writes for an archive with no entries is no file at all; a reader wants
// the end-of-central-directory record alone.
static constexpr char EMPTY_ZIP[22] = {'P', 'K', 5, 6};


Result<ZipExport> ZipExport::create(const fs::path& link_or_target, const fs::path& temp_wanted) {
  // The ZIP library opens the file by name; the fresh file only claims the name.
  auto fresh = open_fresh_temp(link_or_target, temp_wanted);
  if (!fresh) return fail(fresh.error());
  const fs::path temp = fresh->temp;
  ZipExport out;
  out.lock_fd_ = fresh->fd;  // the writer's lock, held until the archive is in place
  out.target_ = std::move(fresh->target);
  out.temp_ = temp;
  int err = 0;
  out.zip_ = zip_open(temp.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
  if (!out.zip_) {
    zip_error_t ze;
    zip_error_init_with_code(&ze, err);
    std::string why = zip_error_strerror(&ze);
    zip_error_fini(&ze);
    return fail(fmt::format("Could not start the archive: {}", why));
  }
  return out;
}

ZipExport::ZipExport(ZipExport&& o) noexcept
    : zip_(o.zip_), target_(std::move(o.target_)), temp_(std::move(o.temp_)), entries_(std::move(o.entries_)),
      made_error_(std::move(o.made_error_)), done_(o.done_), lock_fd_(o.lock_fd_) {
  o.zip_ = nullptr;
  o.done_ = true;
  o.lock_fd_ = -1;
}

ZipExport::~ZipExport() {
  if (zip_) zip_discard(zip_);
  // A failed export leaves no partial archive behind.
  if (!done_ && !temp_.empty()) ::unlink(temp_.c_str());
  if (lock_fd_ >= 0) ::close(lock_fd_);
}

Status ZipExport::add(std::string_view name, std::vector<uint8_t> bytes, ZipMethod method) {
  if (!zip_) return fail("Archive is closed");
  entries_.push_back(std::move(bytes));
  const auto& data = entries_.back();
  zip_source_t* src = zip_source_buffer(zip_, data.data(), data.size(), 0);
  if (!src) return fail(fmt::format("Could not add {} to the archive: {}", name, zip_strerror(zip_)));
  return added(name, src, method);
}

namespace {

// An entry made when the library opens its source and freed when it closes it.
struct MadeEntry {
  std::string name;
  ZipEntryMaker make;
  std::optional<std::string>* first_error;  // the archive's, which outlives its sources
  std::vector<uint8_t> bytes;
  size_t read = 0;
  std::optional<uint64_t> size;  // once made
  zip_error_t error;
};

zip_int64_t made_entry_source(void* state, void* data, zip_uint64_t length, zip_source_cmd_t cmd) {
  auto* e = static_cast<MadeEntry*>(state);
  switch (cmd) {
    case ZIP_SOURCE_OPEN: {
      Result<std::vector<uint8_t>> made;
      try {
        made = e->make();
      } catch (const std::exception&) {  // nothing may unwind through the library
        made = fail(fmt::format("Could not add {} to the archive: not enough memory", e->name));
      }
      if (!made) {
        if (!*e->first_error) *e->first_error = made.error();
        zip_error_set(&e->error, ZIP_ER_READ, 0);
        return -1;
      }
      e->bytes = std::move(*made);
      e->read = 0;
      e->size = e->bytes.size();
      return 0;
    }
    case ZIP_SOURCE_READ: {
      const size_t n = std::min<size_t>(length, e->bytes.size() - e->read);
      if (n > 0) std::memcpy(data, e->bytes.data() + e->read, n);
      e->read += n;
      return static_cast<zip_int64_t>(n);
    }
    case ZIP_SOURCE_CLOSE:
      std::vector<uint8_t>().swap(e->bytes);  // freed before the next entry is made
      return 0;
    case ZIP_SOURCE_STAT: {
      auto* st = ZIP_SOURCE_GET_ARGS(zip_stat_t, data, length, &e->error);
      if (!st) return -1;
      zip_stat_init(st);
      // The size is known only once made; before that the library leaves room for any size.
      if (e->size) {
        st->size = *e->size;
        st->valid |= ZIP_STAT_SIZE;
      }
      return sizeof(zip_stat_t);
    }
    case ZIP_SOURCE_ERROR: return zip_error_to_data(&e->error, data, length);
    case ZIP_SOURCE_FREE:
      zip_error_fini(&e->error);
      delete e;
      return 0;
    case ZIP_SOURCE_SUPPORTS:
      return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                            ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
    default: zip_error_set(&e->error, ZIP_ER_OPNOTSUPP, 0); return -1;
  }
}

}  // namespace

Status ZipExport::add_made(std::string_view name, ZipEntryMaker make, ZipMethod method) {
  if (!zip_) return fail("Archive is closed");
  auto* entry = new MadeEntry{std::string(name), std::move(make), made_error_.get(), {}, 0, {}, {}};
  zip_error_init(&entry->error);
  zip_source_t* src = zip_source_function(zip_, made_entry_source, entry);
  if (!src) {
    zip_error_fini(&entry->error);
    delete entry;
    return fail(fmt::format("Could not add {} to the archive: {}", name, zip_strerror(zip_)));
  }
  return added(name, src, method);  // from here the source owns the entry
}

Status ZipExport::added(std::string_view name, zip_source_t* src, ZipMethod method) {
  zip_int64_t index = zip_file_add(zip_, std::string(name).c_str(), src, ZIP_FL_ENC_UTF_8);
  if (index < 0) {
    zip_source_free(src);
    return fail(fmt::format("Could not add {} to the archive: {}", name, zip_strerror(zip_)));
  }
  auto i = static_cast<zip_uint64_t>(index);
  bool stored = method == ZipMethod::Stored;
  if (zip_set_file_compression(zip_, i, stored ? ZIP_CM_STORE : ZIP_CM_DEFLATE, stored ? 0 : 6) != 0 ||
      zip_file_set_dostime(zip_, i, 0, 0x0021, 0) != 0)
    return fail(fmt::format("Could not add {} to the archive: {}", name, zip_strerror(zip_)));
  return {};
}

Status ZipExport::add(std::string_view name, std::string_view text, ZipMethod method) {
  return add(name, std::vector<uint8_t>(text.begin(), text.end()), method);
}

Status ZipExport::commit() {
  if (!zip_) return fail("Archive is closed");
  bool empty = zip_get_num_entries(zip_, 0) == 0;
  if (zip_close(zip_) != 0) {
    // A maker's own error says what went wrong; the library's would only say a read failed.
    if (*made_error_) return fail(**made_error_);
    return fail(fmt::format("Could not write the archive: {}", zip_strerror(zip_)));
  }
  zip_ = nullptr;
  entries_.clear();
  int fd = ::open(temp_.c_str(), empty ? O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC : O_RDONLY | O_CLOEXEC, 0666);
  if (fd < 0) return fail(fmt::format("Could not write the archive: {}", errno_text(errno)));
  Status written = empty ? write_all(fd, EMPTY_ZIP, sizeof EMPTY_ZIP) : Status{};
  if (!written) {
    ::close(fd);
    return fail(fmt::format("Could not write the archive: {}", written.error()));
  }
  if (::fsync(fd) != 0) {
    int err = errno;
    ::close(fd);
    return fail(fmt::format("Could not flush {}: {}", display_path(temp_), errno_text(err)));
  }
  ::close(fd);
  if (auto ok = rename_into_place(temp_, target_); !ok) return ok;
  done_ = true;
  return {};
}

}  // namespace vx

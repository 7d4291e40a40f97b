#include "core/model/file_read.h"

#include <algorithm>
#include <cerrno>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fmt/format.h>

namespace vx {

namespace {

std::string errno_text(int err) { return std::system_category().message(err); }

struct Fd {
  int fd = -1;
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
};

}  // namespace

Result<std::string> read_regular_file(const std::filesystem::path& path, uint64_t max_bytes) {
  // O_NONBLOCK: opening a FIFO with no writer would otherwise wait forever.
  Fd f{::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY)};
  if (f.fd < 0) return fail(errno_text(errno));
  struct stat st {};
  if (::fstat(f.fd, &st) != 0) return fail(errno_text(errno));
  if (S_ISDIR(st.st_mode)) return fail(errno_text(EISDIR));
  if (!S_ISREG(st.st_mode)) return fail(NOT_A_REGULAR_FILE);
  if (static_cast<uint64_t>(st.st_size) > max_bytes)
    return fail(fmt::format("the file is larger than {} bytes", max_bytes));
  // Regular files ignore O_NONBLOCK; the size may still change while we read. The bytes are
  // read straight into the string's fresh room: zero-filling it first would cost more than the
  // reading.
  std::string bytes;
  size_t used = 0;
  int read_error = 0;
  bytes.resize_and_overwrite(static_cast<size_t>(st.st_size), [&](char* room, size_t size) {
    while (used < size) {
      ssize_t n = ::read(f.fd, room + used, size - used);
      if (n < 0) {
        if (errno == EINTR) continue;
        read_error = errno;
        break;
      }
      if (n == 0) break;
      used += static_cast<size_t>(n);
    }
    return used;
  });
  if (read_error) return fail(errno_text(read_error));
  // Shorter than its size said: the file shrank while it was read, and this is all of it.
  // Otherwise it may have grown: read on, a small buffer at a time, so that a file that did not
  // grow (nearly always) is not followed by as many bytes again of room.
  for (bool at_end = used < static_cast<size_t>(st.st_size); !at_end && used <= max_bytes;) {
    char more[4096];
    ssize_t n = ::read(f.fd, more, static_cast<size_t>(std::min<uint64_t>(sizeof more, max_bytes + 1 - used)));
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail(errno_text(errno));
    }
    at_end = n == 0;
    bytes.append(more, static_cast<size_t>(n));
    used += static_cast<size_t>(n);
  }
  if (used > max_bytes) return fail(fmt::format("the file is larger than {} bytes", max_bytes));
  return bytes;
}

bool is_readable_regular_file(const std::filesystem::path& path, uint64_t max_bytes) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return false;
  return S_ISREG(st.st_mode) && static_cast<uint64_t>(st.st_size) <= max_bytes;
}

}  // namespace vx

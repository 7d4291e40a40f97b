#include "core/export/render_worker.h"

#include <fcntl.h>
#include <malloc.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>

#include <fmt/format.h>

#include "core/export/pdf_import.h"

extern char** environ;

namespace vx {

namespace {

// ---- The budget ----

std::mutex g_budget_lock;
RenderBudget g_budget;

// ---- Messages on the wire ----
// Request: one kind byte, then its fields. Answer: 1 and the value, or 0 and an error text.
// Numbers are little-endian as the machine writes them: both ends are this program.

enum class Kind : uint8_t { Svg = 1, PdfCount = 2, PdfPage = 3 };

constexpr uint64_t MAX_REQUEST_BYTES = uint64_t{1} << 30;
constexpr uint64_t MAX_ANSWER_BYTES = uint64_t{1} << 31;

struct Writer {
  std::vector<uint8_t> out;
  void u8(uint8_t v) { out.push_back(v); }
  void u32(uint32_t v) { raw(&v, 4); }
  void u64(uint64_t v) { raw(&v, 8); }
  void raw(const void* p, size_t n) {
    auto* b = static_cast<const uint8_t*>(p);
    out.insert(out.end(), b, b + n);
  }
  void text(std::string_view s) {
    u64(s.size());
    raw(s.data(), s.size());
  }
};

struct Reader {
  std::span<const uint8_t> in;
  size_t at = 0;
  bool ok = true;
  bool take(void* p, size_t n) {
    if (!ok || in.size() - at < n) return ok = false;
    std::memcpy(p, in.data() + at, n);
    at += n;
    return true;
  }
  uint8_t u8() {
    uint8_t v = 0;
    take(&v, 1);
    return v;
  }
  uint32_t u32() {
    uint32_t v = 0;
    take(&v, 4);
    return v;
  }
  uint64_t u64() {
    uint64_t v = 0;
    take(&v, 8);
    return v;
  }
  std::span<const uint8_t> bytes() {
    uint64_t n = u64();
    if (!ok || in.size() - at < n) {
      ok = false;
      return {};
    }
    auto s = in.subspan(at, n);
    at += n;
    return s;
  }
  std::string text() {
    auto s = bytes();
    return {reinterpret_cast<const char*>(s.data()), s.size()};
  }
};

// ---- The calling side ----

std::string seconds_text(std::chrono::milliseconds time) {
  return fmt::format("{:g}", std::round(time.count() / 100.0) / 10.0);
}

struct Outcome {
  std::vector<uint8_t> answer;
  bool complete = false;  // the helper closed its end after answering
  bool timed_out = false;
  int wait_status = 0;
  bool waited = false;
  std::string start_error;  // the helper could not be started
};

std::chrono::steady_clock::time_point deadline_after(std::chrono::milliseconds time) {
  return std::chrono::steady_clock::now() + time;
}

// Starts the helper, sends the request, collects the answer until the helper closes its end
// or the budget's time is up (then the helper is killed). Always reaps the helper.
Outcome run_helper(const std::vector<uint8_t>& request) {
  Outcome out;
  const RenderBudget budget = render_budget();
  int fds[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0) {
    out.start_error = std::strerror(errno);
    return out;
  }
  const std::string helper = render_helper_path().string();
  const std::string seconds = fmt::format("{}", budget.time.count() / 1000.0);
  const std::string memory = fmt::format("{}", budget.memory_bytes);
  char* argv[] = {const_cast<char*>(helper.c_str()), const_cast<char*>(seconds.c_str()),
                  const_cast<char*>(memory.c_str()), nullptr};

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], 0);
  posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);  // stderr stays for its complaints
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t none, defaults;
  sigemptyset(&none);
  sigemptyset(&defaults);
  for (int s : {SIGPIPE, SIGTERM, SIGINT, SIGHUP, SIGXCPU, SIGABRT, SIGSEGV, SIGBUS, SIGCHLD})
    sigaddset(&defaults, s);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  pid_t pid = -1;
  const auto deadline = deadline_after(budget.time);
  int spawned = ::posix_spawn(&pid, helper.c_str(), &actions, &attr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  ::close(fds[1]);
  const int fd = fds[0];
  if (spawned != 0) {
    ::close(fd);
    out.start_error = fmt::format("{} ({})", std::strerror(spawned), helper);
    return out;
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);

  size_t sent = 0;
  uint8_t chunk[1 << 16];
  for (;;) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      out.timed_out = true;
      break;
    }
    pollfd p{fd, static_cast<short>(POLLIN | (sent < request.size() ? POLLOUT : 0)), 0};
    int n = ::poll(&p, 1, static_cast<int>(std::min<int64_t>(left.count() + 1, 1000)));
    if (n < 0 && errno != EINTR) break;
    if (n <= 0) continue;
    if ((p.revents & POLLOUT) && sent < request.size()) {
      ssize_t w = ::send(fd, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
      if (w > 0) sent += static_cast<size_t>(w);
      else if (w < 0 && errno != EAGAIN && errno != EINTR) sent = request.size();  // it is gone
    }
    if (p.revents & (POLLIN | POLLHUP | POLLERR)) {
      ssize_t r = ::recv(fd, chunk, sizeof chunk, 0);
      if (r == 0) {
        out.complete = true;
        break;
      }
      if (r > 0) {
        if (out.answer.size() + static_cast<size_t>(r) > MAX_ANSWER_BYTES) break;
        out.answer.insert(out.answer.end(), chunk, chunk + r);
      } else if (errno != EAGAIN && errno != EINTR) {
        break;
      }
    }
  }
  ::close(fd);
  if (!out.complete) ::kill(pid, SIGKILL);
  int status = 0;
  pid_t got;
  do got = ::waitpid(pid, &status, 0);
  while (got < 0 && errno == EINTR);
  out.waited = got == pid;
  out.wait_status = status;
  return out;
}

// What the helper said, or why it said nothing: `what` is how the error names the work
// ("SVG: the drawing"), `verb` what it was doing ("draw").
template <class T, class Parse>
Result<T> ask_helper(const std::vector<uint8_t>& request, const std::string& what, const char* verb,
                     const char* start_prefix, Parse parse) {
  Outcome o = run_helper(request);
  if (!o.start_error.empty())
    return fail(fmt::format("{}the picture renderer could not be started: {}", start_prefix, o.start_error));
  const std::string over_time = fmt::format("{} took more than {} s to {} and was stopped", what,
                                            seconds_text(render_budget().time), verb);
  if (o.complete && !o.answer.empty()) {
    Reader r{o.answer};
    if (r.u8() == 0) {
      std::string text = r.text();
      if (r.ok) return fail(std::move(text));
    } else if (auto value = parse(r); value && r.ok) {
      return std::move(*value);
    }
  }
  if (o.timed_out) return fail(over_time);
  const bool out_of_memory = o.waited && ((WIFSIGNALED(o.wait_status) && WTERMSIG(o.wait_status) != SIGXCPU) ||
                                           (WIFEXITED(o.wait_status) && WEXITSTATUS(o.wait_status) == 3));
  if (o.waited && WIFSIGNALED(o.wait_status) && WTERMSIG(o.wait_status) == SIGXCPU) return fail(over_time);
  if (out_of_memory) return fail(fmt::format("{} needed more memory than allowed and was stopped", what));
  return fail(fmt::format("{} could not be finished: the picture renderer ended without an answer", what));
}

// ---- The helper's side ----

bool read_all(int fd, void* p, size_t n) {
  auto* b = static_cast<uint8_t*>(p);
  while (n > 0) {
    ssize_t r = ::read(fd, b, n);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return false;
    b += r;
    n -= static_cast<size_t>(r);
  }
  return true;
}

bool write_all(int fd, const std::vector<uint8_t>& bytes) {
  const uint8_t* b = bytes.data();
  size_t n = bytes.size();
  while (n > 0) {
    ssize_t w = ::write(fd, b, n);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return false;
    b += w;
    n -= static_cast<size_t>(w);
  }
  return true;
}

std::optional<std::vector<uint8_t>> read_request(int fd) {
  uint8_t kind = 0;
  if (!read_all(fd, &kind, 1)) return std::nullopt;
  Writer w;
  w.u8(kind);
  auto field = [&](size_t n) {
    size_t at = w.out.size();
    w.out.resize(at + n);
    return read_all(fd, w.out.data() + at, n);
  };
  auto counted = [&] {
    uint64_t n = 0;
    if (!read_all(fd, &n, 8) || n > MAX_REQUEST_BYTES) return false;
    w.u64(n);
    return field(static_cast<size_t>(n));
  };
  bool ok = false;
  switch (static_cast<Kind>(kind)) {
    case Kind::Svg:
    case Kind::PdfCount: ok = counted(); break;
    case Kind::PdfPage: ok = counted() && field(8); break;
  }
  if (!ok) return std::nullopt;
  return std::move(w.out);
}

std::vector<uint8_t> answer_request(std::span<const uint8_t> request) {
  Reader r{request};
  Writer w;
  auto error = [&](const std::string& text) {
    w.out.clear();
    w.u8(0);
    w.text(text);
  };
  switch (static_cast<Kind>(r.u8())) {
    case Kind::Svg: {
      auto image = decode_svg_image(r.bytes());
      if (!image) {
        error(image.error());
        break;
      }
      w.u8(1);
      w.u32(image->width);
      w.u32(image->height);
      w.text({reinterpret_cast<const char*>(image->pixels.data()), image->pixels.size()});
      break;
    }
    case Kind::PdfCount: {
      auto count = count_pdf_pages_in_process(r.text());
      if (!count) {
        error(count.error());
        break;
      }
      w.u8(1);
      w.u32(*count);
      break;
    }
    case Kind::PdfPage: {
      std::string path = r.text();
      uint32_t index = r.u32(), target = r.u32();
      auto png = render_pdf_page_in_process(path, index, target);
      if (!png) {
        error(png.error());
        break;
      }
      w.u8(1);
      w.text({reinterpret_cast<const char*>(png->data()), png->size()});
      break;
    }
    default: error("the picture renderer was asked for something it does not know");
  }
  return std::move(w.out);
}

void limit(int resource, rlim_t value) {
  rlimit l{value, value};
  ::setrlimit(resource, &l);
}

}  // namespace

// ---- Budget and helper ----

RenderBudget render_budget() {
  std::lock_guard guard(g_budget_lock);
  return g_budget;
}

void set_render_budget(RenderBudget budget) {
  std::lock_guard guard(g_budget_lock);
  g_budget = budget;
}

std::filesystem::path render_helper_path() {
  if (const char* env = std::getenv("VX_RENDER_HELPER"); env && *env) return env;
  std::error_code ec;
  auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (!ec) {
    auto beside = self.parent_path() / "vexlen-render";
    if (std::filesystem::is_regular_file(beside, ec)) return beside;
  }
#ifdef VX_RENDER_HELPER_BUILT
  return VX_RENDER_HELPER_BUILT;
#else
  return self.parent_path() / "vexlen-render";
#endif
}

// ---- Calls ----

Result<DecodedImage> decode_svg_in_helper(std::span<const uint8_t> bytes) {
  if (bytes.empty()) return fail("SVG: no data");
  if (bytes.size() > MAX_REQUEST_BYTES) return fail("SVG: the drawing is too large");
  Writer w;
  w.u8(static_cast<uint8_t>(Kind::Svg));
  w.text({reinterpret_cast<const char*>(bytes.data()), bytes.size()});
  return ask_helper<DecodedImage>(w.out, "SVG: the drawing", "draw", "SVG: ",
                                  [](Reader& r) -> std::optional<DecodedImage> {
                                    DecodedImage image;
                                    image.width = r.u32();
                                    image.height = r.u32();
                                    auto pixels = r.bytes();
                                    if (!r.ok || pixels.size() != uint64_t{image.width} * image.height * 4)
                                      return std::nullopt;
                                    image.pixels.assign(pixels.begin(), pixels.end());
                                    return image;
                                  });
}

Result<uint32_t> count_pdf_pages_in_helper(const std::string& path) {
  Writer w;
  w.u8(static_cast<uint8_t>(Kind::PdfCount));
  w.text(path);
  return ask_helper<uint32_t>(w.out, "Failed to read PDF: the document", "open", "Failed to read PDF: ",
                              [](Reader& r) -> std::optional<uint32_t> { return r.u32(); });
}

Result<std::vector<uint8_t>> render_pdf_page_in_helper(const std::string& path, uint32_t page_index,
                                                       uint32_t target_pixels) {
  Writer w;
  w.u8(static_cast<uint8_t>(Kind::PdfPage));
  w.text(path);
  w.u32(page_index);
  w.u32(target_pixels);
  return ask_helper<std::vector<uint8_t>>(
      w.out, fmt::format("PDF page {}: the page", uint64_t{page_index} + 1), "draw",
      fmt::format("PDF page {}: ", uint64_t{page_index} + 1).c_str(),
      [](Reader& r) -> std::optional<std::vector<uint8_t>> {
        auto png = r.bytes();
        return std::vector<uint8_t>(png.begin(), png.end());
      });
}

int render_helper_main(int argc, char** argv) {
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);  // no helper outlives the program that asked
  const double seconds = argc > 1 ? std::atof(argv[1]) : 0;
  const unsigned long long memory = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 0;
  // Processor time is the backstop of the caller's clock; drawing threads add up, so it gets
  // a few times the wall-clock budget.
  if (seconds > 0) limit(RLIMIT_CPU, static_cast<rlim_t>(std::ceil(seconds * 4)) + 1);
#if !defined(__SANITIZE_ADDRESS__)
  if (memory > 0) limit(RLIMIT_AS, static_cast<rlim_t>(memory));
#else
  (void)memory;
#endif
  ::mallopt(M_ARENA_MAX, 2);  // each arena reserves address space of its own
  auto request = read_request(0);
  if (!request) ::_exit(2);
  std::vector<uint8_t> answer;
  try {
    answer = answer_request(*request);
  } catch (...) {
    ::_exit(3);  // out of memory inside the standard library
  }
  // _exit: the libraries' exit-time clean-up (and leak reports) would only cost time here.
  ::_exit(write_all(1, answer) ? 0 : 4);
}

}  // namespace vx

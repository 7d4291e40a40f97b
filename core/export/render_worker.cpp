/*
 * Runs picture work (drawing an SVG, counting or drawing PDF pages) in a separate helper process
 * under a budget of time and memory. A call packs its request with Writer and passes it to
 * ask_helper along with a function that parses the value. ask_helper has run_helper start the
 * helper, exchange the bytes over one socket and reap it, then turns the answer or the exit status
 * into a value or an error text. The budget and the helper's path are shared program-wide behind
 * g_budget_lock.
 */
#include "core/export/render_worker.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>

#include <fmt/format.h>

#include "core/export/render_wire.h"

extern char** environ;

namespace vx {

namespace {

using namespace render_wire;

// ---- The budget ----

std::mutex g_budget_lock;
RenderBudget g_budget;

// ---- The calling side ----

std::string seconds_text(std::chrono::milliseconds time) {
  // Rounds to a tenth of a second: 1234 ms gives "1.2", 2000 ms gives "2".
  return fmt::format("{:g}", std::round(time.count() / 100.0) / 10.0);
}

// With start_error set, no helper ran and the other fields keep their defaults. wait_status means
// something only when waited is true.
struct Outcome {
  std::vector<uint8_t> answer;
  bool complete = false;  // the helper closed its end after answering
  bool timed_out = false;
  int wait_status = 0;
  bool waited = false;
  std::string start_error;  // the helper could not be started
};

// The steady clock keeps the deadline in place when the system time is changed.
std::chrono::steady_clock::time_point deadline_after(std::chrono::milliseconds time) {
  return std::chrono::steady_clock::now() + time;
}

// Starts the helper, sends the request, collects the answer until the helper closes its end
// or the budget's time is up (then the helper is killed). Always reaps the helper.
Outcome run_helper(const std::vector<uint8_t>& request, uint64_t input_bytes) {
  Outcome out;
  // One copy serves the whole run, so the helper's limits and the deadline agree even if the
  // budget is changed meanwhile.
  const RenderBudget budget = render_budget();
  int fds[2];
  // Close-on-exec keeps both ends out of other programs started at the same time; a stray copy of
  // the helper's end would hold back the end of the answer.
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0) {
    out.start_error = std::strerror(errno);
    return out;
  }
  const std::string helper = render_helper_path().string();
  const std::string seconds = fmt::format("{}", budget.time.count() / 1000.0);
  // The input is held in memory twice over (read, then handed to the library) on top of the
  // budget, so that a large but honest file is not refused for its own size.
  const std::string memory =
      fmt::format("{}", budget.memory_bytes ? budget.memory_bytes + 2 * input_bytes : 0);
  // A memory budget of 0 is passed on as 0, which the helper takes as no limit; otherwise a 10 MB
  // input adds 20 MB.
  char* argv[] = {const_cast<char*>(helper.c_str()), const_cast<char*>(seconds.c_str()),
                  const_cast<char*>(memory.c_str()), nullptr};

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The helper reads and writes the same socket as fd 0 and 1. dup2 leaves close-on-exec off on
  // these copies, so they survive the exec.
  posix_spawn_file_actions_adddup2(&actions, fds[1], 0);
  posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);  // stderr stays for its complaints
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t none, defaults;
  sigemptyset(&none);
  sigemptyset(&defaults);
  // Ignored signals stay ignored across exec, and so does a blocked mask. Both are reset so that
  // SIGXCPU can end the helper and be recognised in its wait status.
  for (int s : {SIGPIPE, SIGTERM, SIGINT, SIGHUP, SIGXCPU, SIGABRT, SIGSEGV, SIGBUS, SIGCHLD})
    sigaddset(&defaults, s);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  pid_t pid = -1;
  // Taken before the spawn, so starting the helper counts against the budget.
  const auto deadline = deadline_after(budget.time);
  int spawned = ::posix_spawn(&pid, helper.c_str(), &actions, &attr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  ::close(fds[1]);
  // With the far end closed on this side, the helper's exit makes recv return 0.
  const int fd = fds[0];
  if (spawned != 0) {
    ::close(fd);
    // posix_spawn returns the error number, so errno is not consulted here.
    out.start_error = fmt::format("{} ({})", std::strerror(spawned), helper);
    return out;
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);

  size_t sent = 0, got = 0;
  constexpr size_t CHUNK = size_t{1} << 20;
  // Sending and receiving share one loop on a non-blocking socket, so neither a large request nor
  // a slow answer can hold the caller past the deadline.
  for (;;) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      out.timed_out = true;
      break;
    }
    // POLLOUT is asked for only while bytes remain to be sent; an idle socket is writable, and
    // poll would return at once each time round.
    pollfd p{fd, static_cast<short>(POLLIN | (sent < request.size() ? POLLOUT : 0)), 0};
    // The cast above drops fractions of a millisecond, hence the + 1. With 250 ms left it waits up
    // to 251, with 5000 left up to 1000, and then looks at the clock again.
    int n = ::poll(&p, 1, static_cast<int>(std::min<int64_t>(left.count() + 1, 1000)));
    if (n < 0 && errno != EINTR) break;
    if (n <= 0) continue;
    if ((p.revents & POLLOUT) && sent < request.size()) {
      // MSG_NOSIGNAL turns a write to a dead helper into an error instead of a SIGPIPE for the
      // whole program.
      ssize_t w = ::send(fd, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
      if (w > 0) sent += static_cast<size_t>(w);
      else if (w < 0 && errno != EAGAIN && errno != EINTR) sent = request.size();  // it is gone
    }
    if (p.revents & (POLLIN | POLLHUP | POLLERR)) {
      // Straight into the answer, which grows by doubling: a drawing's pixels are megabytes.
      if (out.answer.size() - got < CHUNK) {
        // The buffer goes 1 MiB, 2 MiB, 4 MiB and so on up to this cap. Leaving here keeps
        // complete false, so the helper is killed below.
        if (out.answer.size() >= MAX_ANSWER_BYTES) break;
        out.answer.resize(std::max(out.answer.size() * 2, got + CHUNK));
      }
      ssize_t r = ::recv(fd, out.answer.data() + got, out.answer.size() - got, 0);
      if (r == 0) {
        out.complete = true;
        break;
      }
      if (r > 0) {
        got += static_cast<size_t>(r);
      } else if (errno != EAGAIN && errno != EINTR) {
        break;
      }
    }
  }
  ::close(fd);
  out.answer.resize(got);
  // The kill has to come before waitpid, which would otherwise wait for a helper that is still
  // drawing.
  if (!out.complete) ::kill(pid, SIGKILL);
  int status = 0;
  pid_t reaped;
  do reaped = ::waitpid(pid, &status, 0);
  while (reaped < 0 && errno == EINTR);
  out.waited = reaped == pid;
  out.wait_status = status;
  return out;
}

// What the helper said, or why it said nothing: `what` is how the error names the work
// ("SVG: the drawing"), `verb` what it was doing ("draw").
template <class T, class Parse>
Result<T> ask_helper(const std::vector<uint8_t>& request, uint64_t input_bytes, const std::string& what, const char* verb,
                     const char* start_prefix, Parse parse) {
  Outcome o = run_helper(request, input_bytes);
  if (!o.start_error.empty())
    return fail(fmt::format("{}the picture renderer could not be started: {}", start_prefix, o.start_error));
  const std::string over_time = fmt::format("{} took more than {} s to {} and was stopped", what,
                                            seconds_text(render_budget().time), verb);
  if (o.complete && !o.answer.empty()) {
    Reader r{o.answer};
    // An error text counts only if it arrived whole; a cut one falls through to the reasons drawn
    // from the exit status.
    if (r.u8() == 0) {
      std::string text = r.text();
      if (r.ok) return fail(std::move(text));
    } else if (auto value = parse(r); value && r.ok) {
      return std::move(*value);
    }
  }
  // Tested before the signals: a helper killed at the deadline died of SIGKILL, which the next
  // test would report as lack of memory.
  if (o.timed_out) return fail(over_time);
  // Exit code 3 is what the helper returns when an exception reaches its main function.
  const bool out_of_memory = o.waited && ((WIFSIGNALED(o.wait_status) && WTERMSIG(o.wait_status) != SIGXCPU) ||
                                           (WIFEXITED(o.wait_status) && WEXITSTATUS(o.wait_status) == 3));
  if (o.waited && WIFSIGNALED(o.wait_status) && WTERMSIG(o.wait_status) == SIGXCPU) return fail(over_time);
  if (out_of_memory) return fail(fmt::format("{} needed more memory than allowed and was stopped", what));
  return fail(fmt::format("{} could not be finished: the picture renderer ended without an answer", what));
}

// A size that cannot be read counts as 0: no memory is added, and the helper reports the trouble
// with the file.
uint64_t file_bytes(const std::string& path) {
  std::error_code ec;
  auto size = std::filesystem::file_size(path, ec);
  return ec ? 0 : size;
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

std::filesystem::path g_helper_override;  // guarded by g_budget_lock

// An empty path takes the override away again.
void set_render_helper_path(std::filesystem::path path) {
  std::lock_guard guard(g_budget_lock);
  g_helper_override = std::move(path);
}

// The override comes first, then a helper beside the running program, then the built-in fallback.
// The fallback is not checked for existence; a missing file shows up as a start error that names
// the path.
std::filesystem::path render_helper_path() {
  {
    std::lock_guard guard(g_budget_lock);
    if (!g_helper_override.empty()) return g_helper_override;
  }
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
  // The helper refuses a longer field without an answer, so the limit is tested here, where the
  // error can say why.
  if (bytes.size() > MAX_REQUEST_BYTES) return fail("SVG: the drawing is too large");
  Writer w;
  w.u8(static_cast<uint8_t>(Kind::Svg));
  w.text({reinterpret_cast<const char*>(bytes.data()), bytes.size()});
  return ask_helper<DecodedImage>(w.out, bytes.size(), "SVG: the drawing", "draw", "SVG: ",
                                  [](Reader& r) -> std::optional<DecodedImage> {
                                    // The fields are read in the order answer_request writes them.
                                    // A 2 x 3 image must bring 24 bytes; the product is taken in
                                    // 64 bits, as 65536 x 65536 x 4 would wrap to 0 in 32.
                                    DecodedImage image;
                                    image.width = r.u32();
                                    image.height = r.u32();
                                    auto pixels = r.bytes();
                                    if (!r.ok || pixels.size() != uint64_t{image.width} * image.height * 4)
                                      return std::nullopt;
                                    // Copied, because the span points into the answer, which
                                    // ask_helper drops on return.
                                    image.pixels.assign(pixels.begin(), pixels.end());
                                    return image;
                                  });
}

Result<uint32_t> count_pdf_pages_in_helper(const std::string& path) {
  Writer w;
  w.u8(static_cast<uint8_t>(Kind::PdfCount));
  // Just the path is sent; the helper opens the file itself.
  w.text(path);
  return ask_helper<uint32_t>(w.out, file_bytes(path), "Failed to read PDF: the document", "open", "Failed to read PDF: ",
                              [](Reader& r) -> std::optional<uint32_t> { return r.u32(); });
}

Result<std::vector<uint8_t>> render_pdf_page_in_helper(const std::string& path, uint32_t page_index,
                                                       uint32_t target_pixels) {
  Writer w;
  w.u8(static_cast<uint8_t>(Kind::PdfPage));
  w.text(path);
  // Index, then target size: the helper reads these as 8 bytes after the path. The index counts
  // from 0, while the messages below add 1 in 64 bits so that the largest index does not wrap.
  w.u32(page_index);
  w.u32(target_pixels);
  return ask_helper<std::vector<uint8_t>>(
      w.out, file_bytes(path), fmt::format("PDF page {}: the page", uint64_t{page_index} + 1), "draw",
      fmt::format("PDF page {}: ", uint64_t{page_index} + 1).c_str(),
      [](Reader& r) -> std::optional<std::vector<uint8_t>> {
        auto png = r.bytes();
        return std::vector<uint8_t>(png.begin(), png.end());
      });
}

}  // namespace vx

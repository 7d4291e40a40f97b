// Starts the real program the ways a user might outside a desktop session, and in a locale
// that is not UTF-8: it must say why it cannot run instead of running on without a window,
// and its window title must reach the window manager as UTF-8 whatever the locale.
#include <gtest/gtest.h>  // before Xlib, whose macros (None, Bool) it would trip on

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

const char* program() { return std::getenv("VX_PROGRAM"); }

std::filesystem::path fresh_config(const char* name) {
  const char* base = std::getenv("VX_TEST_TMP");
  auto dir = std::filesystem::path(base ? base : "/tmp") / name;
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

// Starts the program with these variables set ("NAME=value") or removed ("NAME"); stderr goes
// into the pipe whose reading end is returned.
pid_t start(const std::vector<std::string>& env, int* err_fd) {
  int fds[2] = {-1, -1};
  if (err_fd && pipe(fds) != 0) return -1;
  pid_t pid = fork();
  if (pid == 0) {
    for (const auto& e : env) {
      size_t eq = e.find('=');
      if (eq == std::string::npos) unsetenv(e.c_str());
      else setenv(e.substr(0, eq).c_str(), e.c_str() + eq + 1, 1);
    }
    setenv("ASAN_OPTIONS", "detect_leaks=0", 1);  // the GL driver's own allocations
    if (err_fd) {
      dup2(fds[1], 2);
      close(fds[0]);
      close(fds[1]);
    }
    execl(program(), program(), static_cast<char*>(nullptr));
    _exit(127);
  }
  if (err_fd) {
    close(fds[1]);
    *err_fd = fds[0];
    fcntl(fds[0], F_SETFL, O_NONBLOCK);
  }
  return pid;
}

TEST(Startup, WithoutADisplayItSaysSoAndExits) {
  ASSERT_NE(program(), nullptr) << "VX_PROGRAM names the vexlen binary";
  auto config = fresh_config("startup_no_display");
  struct Case {
    const char* what;
    std::vector<std::string> env;
    const char* reason;
  } cases[] = {
      {"no display", {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}, "neither DISPLAY nor WAYLAND_DISPLAY is set"},
      {"a display that is not there", {"DISPLAY=:4711", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"},
       "the display \":4711\" could not be opened"},
  };
  for (const auto& c : cases) {
    auto env = c.env;
    env.push_back("XDG_CONFIG_HOME=" + config.string());
    int err = -1;
    pid_t pid = start(env, &err);
    ASSERT_GT(pid, 0);
    std::string text;
    int status = 0;
    bool ended = false;
    // It must end by itself; one that is still running after a minute has no window to show.
    for (auto deadline = Clock::now() + std::chrono::seconds(60); !ended && Clock::now() < deadline;) {
      char buf[512];
      for (ssize_t n; (n = read(err, buf, sizeof buf)) > 0;) text.append(buf, static_cast<size_t>(n));
      ended = waitpid(pid, &status, WNOHANG) == pid;
      if (!ended) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (!ended) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
    }
    char buf[512];
    for (ssize_t n; (n = read(err, buf, sizeof buf)) > 0;) text.append(buf, static_cast<size_t>(n));
    close(err);
    ASSERT_TRUE(ended) << c.what << ": still running without a window";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) != 0) << c.what << ": status " << status;
    EXPECT_NE(text.find("Vexlen needs a graphical display"), std::string::npos) << c.what << ": " << text;
    EXPECT_NE(text.find(c.reason), std::string::npos) << c.what << ": " << text;
  }
}

std::optional<std::string> utf8_property(Display* d, Window w, const char* name) {
  Atom type;
  int format;
  unsigned long count, after;
  unsigned char* data = nullptr;
  std::optional<std::string> out;
  if (XGetWindowProperty(d, w, XInternAtom(d, name, False), 0, 4096, False, XInternAtom(d, "UTF8_STRING", False),
                         &type, &format, &count, &after, &data) == Success &&
      data && type == XInternAtom(d, "UTF8_STRING", False))
    out = std::string(reinterpret_cast<char*>(data), count);
  if (data) XFree(data);
  return out;
}

std::optional<long> window_pid(Display* d, Window w) {
  Atom type;
  int format;
  unsigned long count, after;
  unsigned char* data = nullptr;
  std::optional<long> pid;
  if (XGetWindowProperty(d, w, XInternAtom(d, "_NET_WM_PID", False), 0, 1, False, XA_CARDINAL, &type, &format,
                         &count, &after, &data) == Success &&
      data && count == 1)
    pid = static_cast<long>(*reinterpret_cast<unsigned long*>(data));
  if (data) XFree(data);
  return pid;
}

// The title of the program's window, searched through the whole tree.
std::optional<std::string> window_title(Display* d, Window root, pid_t pid) {
  Window parent, *children = nullptr;
  unsigned int n = 0;
  if (!XQueryTree(d, root, &root, &parent, &children, &n)) return std::nullopt;
  std::optional<std::string> title;
  for (unsigned int i = 0; i < n && !title; ++i) {
    if (window_pid(d, children[i]) == pid) title = utf8_property(d, children[i], "_NET_WM_NAME");
    if (!title) title = window_title(d, children[i], pid);
  }
  if (children) XFree(children);
  return title;
}

TEST(Startup, TheTitleIsUtf8InTheCLocale) {
  ASSERT_NE(program(), nullptr) << "VX_PROGRAM names the vexlen binary";
  Display* d = XOpenDisplay(nullptr);
  if (!d) GTEST_SKIP() << "no X display (make test runs this under Xvfb)";
  auto config = fresh_config("startup_c_locale");
  pid_t pid = start({"LC_ALL=C", "LANG=C", "XDG_CONFIG_HOME=" + config.string()}, nullptr);
  ASSERT_GT(pid, 0);
  const std::string want = "Vexlen \xE2\x80\x94 Aerolark";  // the dash is U+2014
  std::optional<std::string> title;
  for (auto deadline = Clock::now() + std::chrono::seconds(90); title != want && Clock::now() < deadline;) {
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, WNOHANG), 0) << "the program ended before showing its window";
    title = window_title(d, DefaultRootWindow(d), pid);
    if (title != want) std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
  EXPECT_EQ(title.value_or("(no _NET_WM_NAME)"), want);
  kill(pid, SIGTERM);
  int status = 0;
  waitpid(pid, &status, 0);
  XCloseDisplay(d);
}

}  // namespace

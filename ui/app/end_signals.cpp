#include "ui/app/end_signals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <mutex>
#include <thread>

namespace vx {

namespace {

std::atomic<int> noted_signal{0};
int wake_pipe[2] = {-1, -1};

// Only what a handler may do: an atomic store and a write.
void note_end_signal(int sig) {
  int saved = errno;
  noted_signal.store(sig);
  char byte = 1;
  if (wake_pipe[1] >= 0) (void)!::write(wake_pipe[1], &byte, 1);
  errno = saved;
}

}  // namespace

void watch_for_end_signals(std::function<void()> wake) {
  static std::once_flag once;
  std::call_once(once, [&] {
    if (::pipe2(wake_pipe, O_CLOEXEC | O_NONBLOCK) != 0) wake_pipe[0] = wake_pipe[1] = -1;
    if (wake_pipe[0] >= 0) {
      // The reading end blocks: the watcher sleeps until a signal writes.
      ::fcntl(wake_pipe[0], F_SETFL, ::fcntl(wake_pipe[0], F_GETFL) & ~O_NONBLOCK);
      try {
        std::thread([wake = std::move(wake)] {
          char buf[16];
          for (;;) {
            ssize_t n = ::read(wake_pipe[0], buf, sizeof buf);
            if (n > 0) {
              if (wake) wake();
            } else if (n == 0 || errno != EINTR) {
              return;
            }
          }
        }).detach();
      } catch (...) {  // no thread: the signal is still seen at the next frame
      }
    }
    struct sigaction sa {};
    sa.sa_handler = note_end_signal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    for (int sig : {SIGTERM, SIGHUP, SIGINT}) ::sigaction(sig, &sa, nullptr);
  });
}

int take_end_signal() { return noted_signal.exchange(0); }

bool end_signal_pending() { return noted_signal.load() != 0; }

}  // namespace vx

// ui/app/worker_channel.h: one-shot channels from worker threads to the interface thread, the
// wake-up that ends the interface's sleep, and starting a detached worker.
//
// A job gets the sending end and owned copies of its inputs; the interface keeps the
// receiving end and takes from it once per frame without waiting. A job that ends without
// sending (its sender dropped) reads as disconnected, so the interface never waits for ever.
#pragma once
#include <chrono>
#include <cstdint>
#include <exception>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>

namespace vx {

// ---- Channels ----

template <class T>
class OneShotSender {
 public:
  explicit OneShotSender(std::promise<T> promise) : promise_(std::move(promise)) {}
  // A receiver that is gone is no error: the message is dropped.
  void send(T value) {
    try {
      promise_.set_value(std::move(value));
    } catch (...) {
    }
  }

 private:
  std::promise<T> promise_;
};

enum class ChannelPoll { Empty, Taken, Disconnected };

template <class T>
struct OneShotReceiver {
  std::future<T> future;

  // Never waits. Taken fills `out`; Disconnected: the job ended without sending.
  ChannelPoll try_take(std::optional<T>& out) {
    if (!future.valid()) return ChannelPoll::Disconnected;
    if (future.wait_for(std::chrono::seconds(0)) != std::future_status::ready) return ChannelPoll::Empty;
    try {
      out.emplace(future.get());
      return ChannelPoll::Taken;
    } catch (...) {  // broken promise
      return ChannelPoll::Disconnected;
    }
  }
};

template <class T>
std::pair<OneShotSender<T>, OneShotReceiver<T>> one_shot_channel() {
  std::promise<T> promise;
  OneShotReceiver<T> rx{promise.get_future()};
  return {OneShotSender<T>(std::move(promise)), std::move(rx)};
}

// The autosave's message: it carries nothing but "done".
struct JobDone {};

// ---- Waking the interface ----

// Shared by the app and its running jobs. A job that finishes pushes an event into the
// window's queue so that a sleeping loop draws the frame that takes its message. The app
// switches it off when it goes, before the window system does, so no job ever pushes into
// a queue that is being torn down.
struct WakeLink {
  std::mutex mutex;
  bool enabled = true;
  uint64_t wakes = 0;  // wake() calls while enabled, window or not (tests read it)
  void wake();      // from any thread
  void disable();   // from the interface thread, once
};

// The app's end of the link: a fresh link per app, switched off when the app goes.
class WorkerWake {
 public:
  WorkerWake() : link_(std::make_shared<WakeLink>()) {}
  WorkerWake(const WorkerWake&) : WorkerWake() {}
  WorkerWake& operator=(const WorkerWake&) { return *this; }
  WorkerWake(WorkerWake&&) noexcept = default;
  WorkerWake& operator=(WorkerWake&& o) noexcept {
    if (this != &o) {
      if (link_) link_->disable();
      link_ = std::move(o.link_);
    }
    return *this;
  }
  ~WorkerWake() {
    if (link_) link_->disable();
  }
  std::shared_ptr<WakeLink> link() const { return link_; }

 private:
  std::shared_ptr<WakeLink> link_;
};

// ---- Threads ----

// Runs `job` on a thread of its own that nobody joins: it owns everything it touches, so
// the program may end while it runs. The error text when the system refuses a thread.
template <class Job>
std::optional<std::string> start_detached(Job&& job) {
  try {
    std::thread(std::forward<Job>(job)).detach();
    return std::nullopt;
  } catch (const std::exception& e) {  // std::system_error
    return std::string(e.what());
  }
}

}  // namespace vx

// ui/app/end_signals.h: SIGTERM, SIGHUP and SIGINT, the desktop's ways of asking the program
// to end (a logout, `kill`, Ctrl+C in a terminal), turned into a request the frame answers.
//
// The handler only notes the signal and writes a byte to a pipe; a watcher thread reads it and
// wakes the sleeping loop, and the next frame writes the recovery draft and closes the window
// (end_by_signal, drafts.h).
#pragma once
#include <functional>

namespace vx {

// Installs the handlers (replacing the window system's own) and starts the watcher, which calls
// `wake` from its thread after each signal. Once per process; later calls change nothing.
void watch_for_end_signals(std::function<void()> wake);

// The signal that asked for the end, taken once; 0 while none came.
int take_end_signal();

// True while a signal came that no frame has taken yet: an open file dialog gives up on it,
// so that the frame after it can take the signal.
bool end_signal_pending();

}  // namespace vx

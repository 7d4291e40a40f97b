// ui/app/pen_input.h: pen pressure on the X11 desktop, from XInput2.
//
// SDL2 reports no pen pressure there, so a second Xlib connection to the window's display
// listens for XInput2 motion on the window (SDL's own event selection stays untouched). A
// pen is a device with "Abs X", "Abs Y" and "Abs Pressure" axes; the list is scanned again
// whenever devices come and go. Decoding lives in pen_input_x11.h.
#pragma once
#include <memory>
#include <optional>

struct SDL_Window;

namespace vx {

struct PenListenerState;
void free_pen_listener(PenListenerState* state);

struct PenListener {
  std::unique_ptr<PenListenerState, void (*)(PenListenerState*)> state{nullptr, free_pen_listener};
  bool running() const { return state != nullptr; }
};

// A listener on the window's X display; one that is not running when the window is not on
// X11 or the server lacks XInput2 (the pointer then keeps the speed model).
PenListener start_pen_listener(SDL_Window* window);

// Reads what arrived: the pressure (0..1) of the newest motion when that came from a pen,
// none when it came from anything else. Never blocks.
std::optional<float> poll_pen_pressure(PenListener& listener);

}  // namespace vx

// ui/app/window_title.h: the main window's title, as the window manager is given it.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

struct SDL_Window;

namespace vx {

// Window managers (and Xlib on the way) choke on huge titles; no one reads this much.
inline constexpr size_t MAX_WINDOW_TITLE_BYTES = 1024;

// The title as UTF-8 (bytes that are not become U+FFFD), cut to MAX_WINDOW_TITLE_BYTES on a
// character boundary.
std::string window_title_text(std::string_view title);

// Sets the title through SDL and, on X11, also as UTF-8 text properties itself: SDL hands X11
// the title in the locale's encoding, which in a locale that is not UTF-8 (LC_ALL=C) garbles
// every character beyond ASCII.
void set_window_title(SDL_Window* window, std::string_view title);

}  // namespace vx

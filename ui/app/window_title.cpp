/*
 * Cuts a title to a bounded length of whole UTF-8 characters, then gives it to SDL and, under X11,
 * writes the window properties directly.
 */
#include "ui/app/window_title.h"

#include <SDL.h>
#include <SDL_syswm.h>  // Xlib, on X11: kept out of every other file for its macros

#include "core/model/unicode_text.h"

namespace vx {

std::string window_title_text(std::string_view title) {
  // A character split by this first cut starts at byte 1025 or later, so its replacement lies
  // beyond the limit and is dropped below.
  std::string text = utf8_lossy(title.substr(0, MAX_WINDOW_TITLE_BYTES + 4));
  if (text.size() > MAX_WINDOW_TITLE_BYTES) {
    size_t cut = MAX_WINDOW_TITLE_BYTES;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;  // not inside a character
    text.resize(cut);
  }
  return text;
}

void set_window_title(SDL_Window* window, std::string_view title) {
  const std::string text = window_title_text(title);
  SDL_SetWindowTitle(window, text.c_str());
#if defined(SDL_VIDEO_DRIVER_X11)
  SDL_SysWMinfo info;
  // SDL requires the version to be filled in before the query.
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
  Display* display = info.info.x11.display;
  const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
  const int size = static_cast<int>(text.size());
  for (const char* name : {"_NET_WM_NAME", "WM_NAME", "_NET_WM_ICON_NAME", "WM_ICON_NAME"})
    XChangeProperty(display, info.info.x11.window, XInternAtom(display, name, False), utf8, 8, PropModeReplace,
                    bytes, size);
  // Xlib buffers requests, so the new title could otherwise wait there.
  XFlush(display);
#endif
}

}  // namespace vx

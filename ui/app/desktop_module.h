// ui/app/desktop_module.h: the desktop services, loaded when they are first asked for.
//
// The GTK desktop (desktop_gtk.cpp) is built as a module of its own, beside the program, so
// that starting the program loads no GTK: dialogs and the clipboard are rare, and GTK with
// everything it needs is over half the program's shared libraries. The first call of any
// service loads the module; a module that cannot be loaded answers nothing, as a desktop
// without a display does, and says why once on the standard error.
#pragma once
#include <filesystem>

#include "ui/app/desktop.h"

struct SDL_Window;

namespace vx {

// The module's file name, looked for in the program's own folder.
inline constexpr const char* DESKTOP_MODULE_NAME = "vexlen-gtk.so";
// The function the module exports: fills `out` with its services for `window`, whose dialogs
// ask `give_up` (may be null) while they are open.
inline constexpr const char* DESKTOP_MODULE_ENTRY = "vx_desktop_module_make";
using DesktopModuleEntry = void (*)(SDL_Window* window, DialogGiveUp give_up, Desktop* out);

// The services of the module at `module` (by default DESKTOP_MODULE_NAME beside the running
// program), loaded on first use.
Desktop desktop_on_demand(SDL_Window* window, std::filesystem::path module = {}, DialogGiveUp give_up = nullptr);

}  // namespace vx

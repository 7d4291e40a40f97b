// The GTK desktop module's entry (see desktop_module.h): built into the module only.
#include "ui/app/desktop_gtk.h"
#include "ui/app/desktop_module.h"

#include <type_traits>

extern "C" [[gnu::visibility("default")]] void vx_desktop_module_make(SDL_Window* window, vx::DialogGiveUp give_up,
                                                                  vx::Desktop* out) {
  *out = vx::gtk_desktop(window, give_up);
}
static_assert(std::is_same_v<decltype(&vx_desktop_module_make), vx::DesktopModuleEntry>);

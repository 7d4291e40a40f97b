/*
 * Hands out a Desktop whose five services are thin closures over one shared record, so nothing is
 * loaded until one of them is called. That first call opens the module, lets its entry function
 * fill a Desktop, and keeps the result; later calls go straight to the kept services.
 */
#include "ui/app/desktop_module.h"

#include <cstdio>
#include <memory>
#include <optional>
#include <system_error>

#include <dlfcn.h>

namespace vx {

namespace {

std::filesystem::path module_beside_program() {
  std::error_code ec;
  // If the link cannot be read, the bare file name is returned; having no slash, it makes dlopen
  // search the system's library paths instead of one folder.
  std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::filesystem::path(DESKTOP_MODULE_NAME) : program.parent_path() / DESKTOP_MODULE_NAME;
}

// The module's services, or none with the reason on the standard error. The module stays
// loaded for the program's life: its GTK cannot be unloaded.
Desktop load_module(const std::filesystem::path& module, SDL_Window* window, DialogGiveUp give_up) {
  // RTLD_NOW resolves the module's functions here, so a missing library or symbol is reported as a
  // failed load, not in the middle of a dialog.
  void* handle = ::dlopen(module.c_str(), RTLD_NOW | RTLD_LOCAL);
  const char* why = handle ? nullptr : ::dlerror();
  auto entry = handle ? reinterpret_cast<DesktopModuleEntry>(::dlsym(handle, DESKTOP_MODULE_ENTRY)) : nullptr;
  if (handle && !entry) why = "the module has no entry";
  if (!entry) {
    std::fprintf(stderr, "Vexlen: no file dialogs or clipboard: %s\n", why ? why : "unknown error");
    return null_desktop();
  }
  Desktop d;
  entry(window, give_up, &d);
  return d;
}

}  // namespace

Desktop desktop_on_demand(SDL_Window* window, std::filesystem::path module, DialogGiveUp give_up) {
  if (module.empty()) module = module_beside_program();
  struct Loaded {
    std::filesystem::path module;
    SDL_Window* window;
    DialogGiveUp give_up;
    std::optional<Desktop> services;
    const Desktop& get() {
      // A failed load is stored too, as the null desktop, so it is neither retried nor reported
      // again.
      if (!services) services = load_module(module, window, give_up);
      return *services;
    }
  };
  // Shared ownership keeps the record alive as long as any closure, and makes copies of the
  // Desktop use the same load.
  auto loaded = std::make_shared<Loaded>(Loaded{std::move(module), window, give_up, std::nullopt});
  Desktop d;
  d.open_file = [loaded](const FileDialogRequest& r) {
    const Desktop& s = loaded->get();
    return s.open_file ? s.open_file(r) : std::nullopt;
  };
  d.save_file = [loaded](const FileDialogRequest& r) {
    const Desktop& s = loaded->get();
    return s.save_file ? s.save_file(r) : std::nullopt;
  };
  d.pick_folder = [loaded](const FileDialogRequest& r) {
    const Desktop& s = loaded->get();
    return s.pick_folder ? s.pick_folder(r) : std::nullopt;
  };
  d.clipboard_image = [loaded] {
    const Desktop& s = loaded->get();
    return s.clipboard_image ? s.clipboard_image() : std::nullopt;
  };
  d.clipboard_text = [loaded] {
    const Desktop& s = loaded->get();
    return s.clipboard_text ? s.clipboard_text() : std::nullopt;
  };
  return d;
}

}  // namespace vx

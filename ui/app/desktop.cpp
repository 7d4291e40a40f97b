/*
 * Fills the whole service table with stubs that return an empty optional at once, so callers take
 * the same path as for a cancelled dialog.
 */
#include "ui/app/desktop.h"

namespace vx {

Desktop null_desktop() {
  Desktop d;
  // Each member needs a callable, even one with no answer: calling an empty std::function throws
  // std::bad_function_call.
  d.open_file = [](const FileDialogRequest&) { return std::optional<std::filesystem::path>(); };
  d.save_file = [](const FileDialogRequest&) { return std::optional<std::filesystem::path>(); };
  d.pick_folder = [](const FileDialogRequest&) { return std::optional<std::filesystem::path>(); };
  d.clipboard_image = [] { return std::optional<ClipboardImage>(); };
  d.clipboard_text = [] { return std::optional<std::string>(); };
  return d;
}

}  // namespace vx

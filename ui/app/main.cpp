// The program's entry: the command line, the main window, and the one EditorApp.
#include <clocale>
#include <memory>
#include <string>
#include <vector>

#include <SDL.h>

#include "core/model/builtin_pictures.h"
#include "ui/app/command_line.h"
#include "ui/app/desktop_module.h"
#include "ui/app/editor_app.h"
#include "ui/app/end_signals.h"
#include "ui/app/shell.h"

namespace vx {

// The window icon, decoded when the program was built.
static std::optional<ShellImage> app_icon() {
  if (APP_ICON_RGBA.size() != size_t(APP_ICON_RGBA_SIDE) * APP_ICON_RGBA_SIDE * 4) return std::nullopt;
  return ShellImage{APP_ICON_RGBA_SIDE, APP_ICON_RGBA_SIDE, {APP_ICON_RGBA.begin(), APP_ICON_RGBA.end()}};
}

static int user_main(int argc, char** argv) {
  std::vector<std::string> args(argv, argv + argc);
  CommandLine cl = parse_command_line(args);
  ShellOptions options;
  options.title = "Vexlen — Aerolark";  // the frame update puts the book's own title in
  options.width = 1440;
  options.height = 900;
  options.min_width = 1080;
  options.min_height = 680;
  options.icon = app_icon();
  return run_shell(options, [cl]() -> FrameUpdate {
    AppStart start;
    start.screenshot_dir = cl.screenshot_dir;
    start.startup_file = cl.startup_file;
    start.textures = gl_texture_backend();
    // The shell's window, current here. A dialog open when an end signal comes is cancelled, so
    // that the next frame can write the draft.
    start.desktop = desktop_on_demand(SDL_GL_GetCurrentWindow(), {}, end_signal_pending);
    auto app = std::make_shared<EditorApp>(EditorApp::create(start));
    // A logout or `kill` ends the program with the book in its recovery draft, not behind the
    // unsaved-changes prompt.
    watch_for_end_signals([wake = app->worker_wake.link()] {
      if (wake) wake->wake();
    });
    return [app](ShellFrame& frame) { app->update(frame); };
  });
}

}  // namespace vx

int main(int argc, char** argv) {
  // Xlib sends the window title as UTF-8 only under a UTF-8 character locale. Only the
  // character classes are taken from the environment: numbers keep the "C" form.
  setlocale(LC_CTYPE, "");
  return vx::user_main(argc, argv);
}

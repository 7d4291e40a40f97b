// The program as its main() starts it, ended at the start of its second frame (the first one
// drawn and shown): prints the monotonic clock then, in nanoseconds, for bench_startup, which
// started this process. Linked as the program is, so the process loads what the program loads.
#include <cstdio>
#include <ctime>
#include <memory>

#include <SDL.h>

#include "core/model/builtin_pictures.h"
#include "ui/app/desktop_module.h"
#include "ui/app/editor_app.h"
#include "ui/app/shell.h"

namespace {

long long monotonic_ns() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1000000000LL + t.tv_nsec;
}

}  // namespace

int main() {
  using namespace vx;
  setlocale(LC_CTYPE, "");
  ShellOptions options;
  options.title = "Vexlen — Aerolark";
  options.width = 1440;
  options.height = 900;
  options.min_width = 1080;
  options.min_height = 680;
  options.icon = ShellImage{APP_ICON_RGBA_SIDE, APP_ICON_RGBA_SIDE, {APP_ICON_RGBA.begin(), APP_ICON_RGBA.end()}};
  long long shown = 0;
  int status = run_shell(options, [&]() -> FrameUpdate {
    AppStart start;
    start.textures = gl_texture_backend();
    start.desktop = desktop_on_demand(SDL_GL_GetCurrentWindow());
    auto app = std::make_shared<EditorApp>(EditorApp::create(start));
    auto frames = std::make_shared<int>(0);
    return [&shown, app, frames](ShellFrame& frame) {
      if ((*frames)++ == 1) {
        shown = monotonic_ns();
        frame.commands.close = true;
      }
      app->update(frame);
    };
  });
  if (!shown) return status ? status : 1;
  std::printf("%lld\n", shown);
  return 0;
}

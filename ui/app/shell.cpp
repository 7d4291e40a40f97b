#include "ui/app/shell.h"

#include <SDL.h>
#include <SDL_opengl.h>

#include <chrono>
#include <cstdio>

#include "backends/imgui_impl_opengl3.h"
#include "backends/imgui_impl_sdl.h"
#include "imgui.h"

namespace vx {

static ShellImage read_window_pixels(int w, int h) {
  ShellImage img;
  img.width = static_cast<uint32_t>(w);
  img.height = static_cast<uint32_t>(h);
  img.rgba.resize(static_cast<size_t>(w) * h * 4);
  std::vector<uint8_t> flipped(img.rgba.size());
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, flipped.data());
  size_t row = static_cast<size_t>(w) * 4;
  for (int y = 0; y < h; ++y)  // GL's rows start at the bottom
    std::copy_n(flipped.data() + (h - 1 - y) * row, row, img.rgba.data() + y * row);
  return img;
}

int run_shell(const ShellOptions& options, const AppCreator& create) {
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_TIMER | SDL_INIT_EVENTS) != 0) {
    std::fprintf(stderr, "Vexlen: could not start the window system: %s\n", SDL_GetError());
    return 1;
  }
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, SDL_GL_CONTEXT_FORWARD_COMPATIBLE_FLAG);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_EventState(SDL_DROPFILE, SDL_ENABLE);
  SDL_Window* window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                        options.width, options.height,
                                        SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (!window) {
    std::fprintf(stderr, "Vexlen: could not open the window: %s\n", SDL_GetError());
    SDL_Quit();
    return 1;
  }
  SDL_SetWindowMinimumSize(window, options.min_width, options.min_height);
  if (options.icon && options.icon->width && options.icon->height) {
    SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(
        const_cast<uint8_t*>(options.icon->rgba.data()), static_cast<int>(options.icon->width),
        static_cast<int>(options.icon->height), 32, static_cast<int>(options.icon->width * 4),
        SDL_PIXELFORMAT_RGBA32);
    if (icon) {
      SDL_SetWindowIcon(window, icon);
      SDL_FreeSurface(icon);
    }
  }
  SDL_GLContext gl = SDL_GL_CreateContext(window);
  if (!gl) {
    std::fprintf(stderr, "Vexlen: could not create an OpenGL 3 context: %s\n", SDL_GetError());
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 1;
  }
  SDL_GL_MakeCurrent(window, gl);
  SDL_GL_SetSwapInterval(1);

  IMGUI_CHECKVERSION();
  ImGui::CreateContext();
  ImGui::GetIO().IniFilename = nullptr;  // nothing is stored between runs
  ImGui_ImplSDL2_InitForOpenGL(window, gl);
  ImGui_ImplOpenGL3_Init("#version 330 core");

  FrameUpdate update = create();

  using Clock = std::chrono::steady_clock;
  bool running = true;
  bool want_screenshot = false;
  std::optional<ShellImage> pending_screenshot;
  int frames_owed = 2;  // ImGui settles a change over a couple of frames
  std::optional<Clock::time_point> wake_at = Clock::now();
  while (running) {
    ShellFrame frame;
    // Sleep until an event, or the time the application asked to be woken at.
    int timeout = -1;
    if (frames_owed > 0) timeout = 0;
    else if (wake_at) {
      auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(*wake_at - Clock::now()).count();
      timeout = static_cast<int>(std::clamp<long long>(ms, 0, 1000));
    }
    SDL_Event ev;
    bool got = timeout < 0 ? SDL_WaitEvent(&ev) : SDL_WaitEventTimeout(&ev, timeout);
    while (got) {
      ImGui_ImplSDL2_ProcessEvent(&ev);
      if (ev.type == SDL_QUIT) frame.close_requested = true;
      if (ev.type == SDL_WINDOWEVENT && ev.window.event == SDL_WINDOWEVENT_CLOSE) frame.close_requested = true;
      if (ev.type == SDL_DROPFILE && ev.drop.file) {
        frame.dropped_files.emplace_back(ev.drop.file);
        SDL_free(ev.drop.file);
      }
      frames_owed = 2;
      got = SDL_PollEvent(&ev);
    }
    if (frames_owed <= 0 && !(wake_at && Clock::now() >= *wake_at) && !frame.close_requested) continue;
    if (frames_owed > 0) --frames_owed;
    wake_at.reset();

    frame.screenshot = std::move(pending_screenshot);
    pending_screenshot.reset();
    ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplSDL2_NewFrame();
    ImGui::NewFrame();
    update(frame);
    ImGui::Render();
    int w, h;
    SDL_GL_GetDrawableSize(window, &w, &h);
    glViewport(0, 0, w, h);
    // The default clear colour: (12, 12, 12) at alpha 180, premultiplied.
    glClearColor(8 / 255.f, 8 / 255.f, 8 / 255.f, 180 / 255.f);
    glClear(GL_COLOR_BUFFER_BIT);
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
    if (want_screenshot) {
      pending_screenshot = read_window_pixels(w, h);
      want_screenshot = false;
      frames_owed = std::max(frames_owed, 1);
    }
    SDL_GL_SwapWindow(window);

    const ViewportCommands& c = frame.commands;
    if (c.set_title) SDL_SetWindowTitle(window, c.set_title->c_str());
    if (c.screenshot) {
      want_screenshot = true;
      frames_owed = std::max(frames_owed, 1);
    }
    if (c.repaint_after) {
      auto at = Clock::now() + std::chrono::microseconds(static_cast<long long>(*c.repaint_after * 1e6));
      if (*c.repaint_after <= 0) frames_owed = std::max(frames_owed, 1);
      else wake_at = at;
    }
    if (c.close || (frame.close_requested && !c.cancel_close)) running = false;
  }

  update = nullptr;  // the application goes before the context it draws into
  ImGui_ImplOpenGL3_Shutdown();
  ImGui_ImplSDL2_Shutdown();
  ImGui::DestroyContext();
  SDL_GL_DeleteContext(gl);
  SDL_DestroyWindow(window);
  SDL_Quit();
  return 0;
}

}  // namespace vx

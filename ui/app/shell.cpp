#include "ui/app/shell.h"

#include <SDL.h>
#include <SDL_opengl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "backends/imgui_impl_opengl3.h"
#include "backends/imgui_impl_sdl.h"
#include "imgui.h"
#include "ui/app/frame_schedule.h"
#include "ui/app/pen_input.h"
#include "ui/app/window_title.h"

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

CloseOutcome close_outcome(bool close_requested, const ViewportCommands& commands) {
  CloseOutcome out;
  out.end_now = close_requested && !commands.cancel_close;
  out.request_next_frame = !out.end_now && commands.close;
  return out;
}

// Textures let go of during a frame, deleted once that frame is drawn: its draw list may still
// name them (a window drawn after the canvas changes the page, and the page's old texture goes
// while the canvas's draw command holds its name). A deleted name binds nothing, so the draw
// would show whatever texture was bound last, the font atlas.
static std::vector<GLuint>& retired_textures() {
  static std::vector<GLuint> retired;
  return retired;
}

// Deletes the retired textures; true when there were any (what was drawn may have used a
// texture that has since been replaced, so another frame is owed).
static bool delete_retired_textures() {
  std::vector<GLuint>& retired = retired_textures();
  if (retired.empty()) return false;
  glDeleteTextures(static_cast<GLsizei>(retired.size()), retired.data());
  retired.clear();
  return true;
}

ShellCounters& shell_counters() {
  static ShellCounters counters;
  return counters;
}

// Texture pixels the draw lists do not show: every upload changes the picture, even one that
// reuses a texture name.
static uint64_t& texture_changes() {
  static uint64_t changes = 0;
  return changes;
}

TextureBackend gl_texture_backend() {
  TextureBackend b;
  b.upload = [](std::string_view, uint32_t w, uint32_t h, std::span<const uint8_t> rgba) -> TextureId {
    ++texture_changes();
    GLint max_side = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &max_side);
    if (max_side <= 0 || w > static_cast<uint32_t>(max_side) || h > static_cast<uint32_t>(max_side))
      return nullptr;
    GLint previous = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
    GLuint tex = 0;
    glGenTextures(1, &tex);
    if (!tex) return nullptr;
    glBindTexture(GL_TEXTURE_2D, tex);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    while (glGetError() != GL_NO_ERROR) {
    }
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, static_cast<GLsizei>(w), static_cast<GLsizei>(h), 0, GL_RGBA,
                 GL_UNSIGNED_BYTE, rgba.data());
    bool failed = glGetError() != GL_NO_ERROR;
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previous));
    if (failed) {
      glDeleteTextures(1, &tex);
      return nullptr;
    }
    return reinterpret_cast<TextureId>(static_cast<uintptr_t>(tex));
  };
  GLint device_max = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &device_max);
  if (device_max > 0) b.max_side = std::min<uint32_t>(b.max_side, static_cast<uint32_t>(device_max));
  b.release = [](TextureId id) {
    retired_textures().push_back(static_cast<GLuint>(reinterpret_cast<uintptr_t>(id)));
  };
  b.update = [](TextureId id, uint32_t x, uint32_t y, uint32_t w, uint32_t h, std::span<const uint8_t> rgba) {
    if (rgba.size() != size_t(w) * h * 4) return false;
    ++texture_changes();
    GLint previous = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(reinterpret_cast<uintptr_t>(id)));
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    while (glGetError() != GL_NO_ERROR) {
    }
    glTexSubImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(x), static_cast<GLint>(y), static_cast<GLsizei>(w),
                    static_cast<GLsizei>(h), GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    const bool ok = glGetError() == GL_NO_ERROR;
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previous));
    return ok;
  };
  return b;
}

// Without a display SDL settles for a driver that shows nothing, and the program would run
// on with no window: only a driver that was asked for by name may be one of those.
static bool is_headless_driver(const char* driver) {
  return driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0 ||
                    std::strcmp(driver, "evdev") == 0);
}

static void explain_missing_display() {
  const char* x11 = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  std::string why;
  if ((!x11 || !*x11) && (!wayland || !*wayland)) why = "neither DISPLAY nor WAYLAND_DISPLAY is set";
  else if (x11 && *x11) why = std::string("the display \"") + x11 + "\" could not be opened";
  else why = std::string("the Wayland display \"") + wayland + "\" could not be opened";
  std::fprintf(stderr,
               "Vexlen needs a graphical display, and none could be opened: %s.\n"
               "Start it from an X11 or Wayland desktop session (SDL_VIDEODRIVER chooses another video driver).\n",
               why.c_str());
}

int run_shell(const ShellOptions& options, const AppCreator& create) {
  // CJK input methods draw their own pre-edit text; ImGui 1.86 has none to show.
  SDL_SetHint(SDL_HINT_IME_INTERNAL_EDITING, "1");
  const char* asked_driver = std::getenv("SDL_VIDEODRIVER");
  const bool driver_asked = asked_driver && *asked_driver;
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_TIMER | SDL_INIT_EVENTS) != 0) {
    std::fprintf(stderr, "Vexlen: could not start the window system: %s\n", SDL_GetError());
    if (!driver_asked) explain_missing_display();
    return 1;
  }
  if (!driver_asked && is_headless_driver(SDL_GetCurrentVideoDriver())) {
    explain_missing_display();
    SDL_Quit();
    return 1;
  }
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, SDL_GL_CONTEXT_FORWARD_COMPATIBLE_FLAG);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_EventState(SDL_DROPFILE, SDL_ENABLE);
  SDL_Window* window = SDL_CreateWindow(window_title_text(options.title).c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                        options.width, options.height,
                                        SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (!window) {
    std::fprintf(stderr, "Vexlen: could not open the window: %s\n", SDL_GetError());
    SDL_Quit();
    return 1;
  }
  set_window_title(window, options.title);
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
  // A caret that blinks would keep a sleeping loop awake, or stop half-way in its blink.
  ImGui::GetIO().ConfigInputTextCursorBlink = false;
  ImGui_ImplSDL2_InitForOpenGL(window, gl);
  ImGui_ImplOpenGL3_Init("#version 330 core");
  // The input method's candidate window goes to the caret of the focused text field.
  ImGui::GetIO().ImeSetInputScreenPosFn = [](int x, int y) {
    SDL_Rect caret{x, y, 1, static_cast<int>(ImGui::GetFontSize())};
    SDL_SetTextInputRect(&caret);
  };
  PenListener pen = start_pen_listener(window);

  FrameUpdate update = create();

  using Clock = std::chrono::steady_clock;
  bool running = true;
  bool want_screenshot = false;
  bool crosshair = false;
  SDL_Cursor* crosshair_cursor = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_CROSSHAIR);
  std::optional<ShellImage> pending_screenshot;
  FrameSchedule schedule;
  SDL_DisplayMode mode;
  if (SDL_GetWindowDisplayMode(window, &mode) == 0) schedule.set_refresh_rate(mode.refresh_rate);
  ShellCounters& counters = shell_counters();
  // ImGui 1.86 keeps key state, not key events: a key that goes down and up between two
  // frames would never be seen. A key-up for a key pressed in the same batch therefore ends
  // the batch and is handed on, with everything after it, to the next frame.
  std::vector<SDL_Event> carried;
  bool close_asked = false;  // the program's own close command, seen by the next frame
  while (running) {
    ShellFrame frame;
    frame.close_requested = std::exchange(close_asked, false);
    std::vector<SDL_Scancode> went_down;
    bool batch_open = true;
    auto take = [&](SDL_Event& ev) {
      if (!batch_open || (ev.type == SDL_KEYUP && std::find(went_down.begin(), went_down.end(),
                                                            ev.key.keysym.scancode) != went_down.end())) {
        batch_open = false;
        carried.push_back(ev);
        return;
      }
      ImGui_ImplSDL2_ProcessEvent(&ev);
      if (ev.type == SDL_QUIT) frame.close_requested = true;
      if (ev.type == SDL_WINDOWEVENT && ev.window.event == SDL_WINDOWEVENT_CLOSE) frame.close_requested = true;
      if (ev.type == SDL_DROPFILE && ev.drop.file) {
        frame.dropped_files.emplace_back(ev.drop.file);
        SDL_free(ev.drop.file);
      }
      if (ev.type == SDL_KEYDOWN) {
        const SDL_Keysym& k = ev.key.keysym;
        went_down.push_back(k.scancode);
        KeyPress press;
        press.key = (k.sym >= SDLK_a && k.sym <= SDLK_z) ? SDL_SCANCODE_A + (k.sym - SDLK_a) : k.scancode;
        press.ctrl = (k.mod & KMOD_CTRL) != 0;
        press.shift = (k.mod & KMOD_SHIFT) != 0;
        press.alt = (k.mod & KMOD_ALT) != 0;
        press.repeat = ev.key.repeat != 0;
        frame.key_presses.push_back(press);
      }
      schedule.draw_at_once();
    };
    if (!carried.empty()) {
      auto events = std::move(carried);
      carried.clear();
      for (auto& ev : events) take(ev);
    } else {
      // Sleep until an event, or until the next frame is due.
      int timeout = -1;
      if (auto next = schedule.next_frame()) {
        auto now = Clock::now();
        auto us = *next <= now ? 0 : std::chrono::duration_cast<std::chrono::microseconds>(*next - now).count();
        timeout = static_cast<int>(std::clamp<long long>((us + 999) / 1000, 0, 3'600'000));  // not early
      }
      SDL_Event ev;
      bool got = timeout < 0 ? SDL_WaitEvent(&ev) : SDL_WaitEventTimeout(&ev, timeout);
      if (timeout != 0) counters.wakeups.fetch_add(1, std::memory_order_relaxed);
      if (got) take(ev);
    }
    SDL_Event ev;
    while (batch_open && SDL_PollEvent(&ev)) take(ev);
    const Clock::time_point started = Clock::now();
    if (!schedule.due(started) && !frame.close_requested) continue;

    frame.screenshot = std::move(pending_screenshot);
    frame.pen_pressure = poll_pen_pressure(pen);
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
    const bool screenshot_taken = want_screenshot;
    if (want_screenshot) {
      pending_screenshot = read_window_pixels(w, h);
      want_screenshot = false;
    }
    SDL_GL_SwapWindow(window);
    counters.frames.fetch_add(1, std::memory_order_release);
    const ViewportCommands& c = frame.commands;
    // In motion: a held button (a stroke is sampled every frame), the toolkit finishing what
    // it began, or what the application says is still moving.
    schedule.frame_drawn(started, picture_fingerprint(ImGui::GetDrawData(), texture_changes()),
                         c.in_motion || ImGui::IsAnyMouseDown() || toolkit_settling());
    if (screenshot_taken) schedule.draw_at_once();  // the next frame hands the pixels over
    if (delete_retired_textures()) schedule.draw_at_once();

    if (c.rebuild_fonts) {
      c.rebuild_fonts();
      ImGui_ImplOpenGL3_DestroyFontsTexture();
      ImGui_ImplOpenGL3_CreateFontsTexture();
      schedule.draw_at_once();  // drawn again with the new glyphs
    }
    if (c.set_title) set_window_title(window, *c.set_title);
    // ImGui 1.86 has no crosshair cursor: while one is wanted the backend is told to leave
    // the cursor alone and SDL's own crosshair is shown.
    if (c.crosshair_cursor != crosshair && crosshair_cursor) {
      crosshair = c.crosshair_cursor;
      if (crosshair) ImGui::GetIO().ConfigFlags |= ImGuiConfigFlags_NoMouseCursorChange;
      else ImGui::GetIO().ConfigFlags &= ~ImGuiConfigFlags_NoMouseCursorChange;
    }
    if (crosshair && crosshair_cursor) SDL_SetCursor(crosshair_cursor);
    if (c.screenshot) {
      want_screenshot = true;
      schedule.draw_at_once();
    }
    if (c.repaint_after) {
      double after = std::clamp(*c.repaint_after, 0.0, 86400.0);
      if (!(after > 0)) schedule.draw_at_once();
      else schedule.wake_at(Clock::now() + std::chrono::microseconds(static_cast<long long>(after * 1e6)));
    }
    CloseOutcome closing = close_outcome(frame.close_requested, c);
    if (closing.end_now) running = false;
    if (closing.request_next_frame) {
      close_asked = true;
      schedule.draw_at_once();
    }
  }

  update = nullptr;  // the application goes before the context it draws into
  delete_retired_textures();
  pen = PenListener{};
  if (crosshair_cursor) SDL_FreeCursor(crosshair_cursor);
  ImGui_ImplOpenGL3_Shutdown();
  ImGui_ImplSDL2_Shutdown();
  ImGui::DestroyContext();
  SDL_GL_DeleteContext(gl);
  SDL_DestroyWindow(window);
  SDL_Quit();
  return 0;
}

}  // namespace vx

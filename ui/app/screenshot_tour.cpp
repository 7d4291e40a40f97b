// The screenshot tour.
#include "ui/app/screenshot_tour.h"

#include <png.h>

#include <cstring>
#include <iterator>

#include "core/model/sample_books.h"
#include "ui/app/editor_app.h"

namespace vx {

bool write_rgba_png(const std::filesystem::path& path, uint32_t width, uint32_t height,
                    std::span<const uint8_t> rgba) {
  if (!width || !height || rgba.size() < size_t(width) * height * 4) return false;
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = width;
  image.height = height;
  image.format = PNG_FORMAT_RGBA;
  bool ok = png_image_write_to_file(&image, path.c_str(), 0, rgba.data(), 0, nullptr) != 0;
  png_image_free(&image);
  return ok;
}

namespace {

// Sets up the view of the next stage; stage 5 and beyond end the tour.
void follow_up(EditorApp& app, uint32_t stage) {
  switch (stage) {
    case 0:
      app.install_project(build_last_delivery_sample(), std::nullopt);
      app.tools_on_right = true;  // this run only: the preferences are not touched
      app.inspector_tab = InspectorTab::Brush;
      app.current_tool = Tool::FloodFill;
      break;
    case 1:
      app.tools_on_right = false;
      app.install_project(build_aerolark_sample(), std::nullopt);
      app.show_layouts = true;
      break;
    case 2:
      app.show_layouts = false;
      app.show_balloons = true;
      break;
    case 3:
      app.show_balloons = false;
      app.refresh_bookshelf();
      app.show_bookshelf = true;
      break;
    case 4:
      app.show_bookshelf = false;
      app.show_export = true;
      break;
    default: break;
  }
}

}  // namespace

void tour_step(EditorApp& app, ShellFrame& frame) {
  if (!app.tour) return;
  ScreenshotTour tour = std::move(*app.tour);
  app.tour.reset();
  auto keep_going = [&] {
    frame.commands.repaint_after = 0;
    app.tour = std::move(tour);
  };

  if (tour.wait_frames > 0) {
    --tour.wait_frames;
    return keep_going();
  }
  if (!tour.awaiting_shot) {
    frame.commands.screenshot = true;
    tour.awaiting_shot = true;
    tour.frames_awaited = 0;
    return keep_going();
  }
  if (frame.screenshot) {
    const ShellImage& shot = *frame.screenshot;
    if (tour.stage < std::size(SMOKE_SCREENSHOT_FILES))
      (void)write_rgba_png(tour.folder / SMOKE_SCREENSHOT_FILES[tour.stage], shot.width, shot.height, shot.rgba);
  } else if (++tour.frames_awaited < MAX_SCREENSHOT_WAIT_FRAMES) {
    return keep_going();
  }  // else: the shot never came; the tour goes on without its file rather than forever

  if (tour.stage >= 5) {
    // The tour's own books: nothing of the user's is lost, so no prompt holds the close up.
    app.close_confirmed = true;
    frame.commands.close = true;
    return;
  }
  follow_up(app, tour.stage);
  ++tour.stage;
  tour.wait_frames = 5;
  tour.awaiting_shot = false;
  keep_going();
}

}  // namespace vx

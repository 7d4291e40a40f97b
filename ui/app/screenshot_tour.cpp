// The screenshot tour.
#include "ui/app/screenshot_tour.h"

#include "ui/app/editor_app.h"

namespace vx {

void tour_step(EditorApp&, ShellFrame&) {}

}  // namespace vx

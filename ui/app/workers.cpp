// Export and autosave jobs on worker threads, reporting once over a channel.
#include "ui/app/workers.h"

#include "ui/app/editor_app.h"

namespace vx {

void poll_export(EditorApp&) {}
void poll_autosave(EditorApp&) {}
void maybe_start_autosave(EditorApp&, ViewportCommands&) {}

}  // namespace vx

// ui/app/workers.h: the background workers (export, autosave) and their one-shot channels.
#pragma once

namespace vx {

struct EditorApp;
struct ViewportCommands;

// The frame's steps 1 to 3: the export and autosave channel polls, then the autosave start.
void poll_export(EditorApp& app);
void poll_autosave(EditorApp& app);
void maybe_start_autosave(EditorApp& app, ViewportCommands& commands);

}  // namespace vx

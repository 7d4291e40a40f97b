// ui/canvas/text_editor.h: typing an element's text in place, in a box over the element.
//
// The field is bound to the element's text in the open book itself: no buffer, no commit.
// The undo snapshot taken by the double-click that opened it makes the whole edit one step.
#pragma once
#include "core/model/geometry.h"
#include "ui/canvas/canvas_geometry.h"

namespace vx {

struct EditorApp;

// The editor's box on screen: at the element's top-left corner, at least 160 x 70 points.
ScreenRect inline_editor_box(const CanvasRect& frame, const ScreenRect& page_rect, float zoom);

struct InlineEditOutcome {
  bool changed = false;  // the text changed this frame (the book is marked changed)
  bool ended = false;    // editing ended this frame
};

// Shows the editor while EditorApp::inline_edit is active. Editing ends on Escape (the typed
// text stays), when the field loses the keyboard to a pointer press elsewhere, or when the
// element is no longer on the current page.
InlineEditOutcome inline_text_editor(EditorApp& app, const ScreenRect& page_rect, float zoom);

}  // namespace vx

// ui/app/content_actions.h: removing panels and elements by id. The adding, importing and
// pasting actions are EditorApp members (editor_app.h).
#pragma once
#include "core/model/page.h"

namespace vx {

using PanelList = decltype(ComicPage::panels);
using ElementList = decltype(ComicPage::elements);

// Every panel with that id, locked or not; the caller guards, snapshots and marks.
void remove_panel_by_id(PanelList& panels, const Uuid& id);
// Every element with that id that is not locked.
void remove_unlocked_element_by_id(ElementList& elements, const Uuid& id);

}  // namespace vx

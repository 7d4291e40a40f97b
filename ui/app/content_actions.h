// ui/app/content_actions.h: removing panels and elements by id, and what the importing
// actions accept. The adding, importing and pasting actions are EditorApp members
// (editor_app.h).
#pragma once
#include <cstdint>
#include <string_view>

#include "core/model/page.h"

namespace vx {

using PanelList = decltype(ComicPage::panels);
using ElementList = decltype(ComicPage::elements);

// The picture import dialog's file types; "pdf" goes to PDF page import.
inline constexpr std::string_view IMPORT_IMAGE_EXTENSIONS[] = {"png", "jpg", "jpeg", "webp",
                                                               "bmp", "svg", "psd",  "pdf"};
// Picture and script files larger than this are refused before anything is read.
inline constexpr uint64_t MAX_IMPORT_FILE_BYTES = uint64_t{1} << 30;

// Every panel with that id, locked or not; the caller guards, snapshots and marks.
void remove_panel_by_id(PanelList& panels, const Uuid& id);
// Every element with that id that is not locked.
void remove_unlocked_element_by_id(ElementList& elements, const Uuid& id);

}  // namespace vx

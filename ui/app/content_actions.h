// ui/app/content_actions.h: removing panels and elements by id, and what the importing
// actions accept. The adding, importing and pasting actions are EditorApp members
// (editor_app.h).
#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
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

// The file's bytes, or none. Something that is not a regular file or is larger than
// MAX_IMPORT_FILE_BYTES is refused, `refused` true, before a byte is read.
std::optional<std::string> read_import_file(const std::filesystem::path& path, bool& refused);
// A new picture of the page in `frame`, clipped to `panel` when there is one.
ComicPlacedImage placed_picture(SharedText data_b64, CanvasRect frame, std::optional<Uuid> panel);

// Every panel with that id, locked or not; the caller guards, snapshots and marks.
void remove_panel_by_id(PanelList& panels, const Uuid& id);
// Every element with that id that is not locked.
void remove_unlocked_element_by_id(ElementList& elements, const Uuid& id);

}  // namespace vx

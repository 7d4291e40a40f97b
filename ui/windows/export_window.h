// ui/windows/export_window.h: what the export window makes of its settings, apart from drawing.
#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "core/export/export.h"
#include "ui/app/desktop.h"

namespace vx {

struct EditorApp;

// The 0-based pages a "1,3"-style text names, in its order, repeats kept; pieces that are not
// plain unsigned numbers (an optional "+", digits) or not within 1..page_count are skipped.
std::vector<uint64_t> parse_page_list(std::string_view text, uint64_t page_count);

// "pdf", "png", "jpg", "cbz", "epub", "psd", "svg", "zip", "txt".
std::string_view export_extension(ExportFormat format);

// The save dialog for the chosen format: the book title's safe stem with the extension, and
// one filter named with the extension in upper case.
FileDialogRequest export_dialog_request(const EditorApp& app);

// The order the window's settings give for the chosen output file.
ExportRequest build_export_request(const EditorApp& app, const std::filesystem::path& output);

// "✓ Exported {} page(s) at {} DPI → {}" (the first file written).
std::string export_success_line(const ExportResult& result);

}  // namespace vx

// ui/windows/work_windows.h: the PDF page import window and the export window.
#pragma once
#include "ui/app/theme.h"
#include "ui/app/translation.h"

namespace vx {

struct EditorApp;

void pdf_import_window(EditorApp& app, const ThemePalette& pal, UiLanguage lang);
// Lands a finished Import All in the book, whether or not its window is still open.
void poll_pdf_import(EditorApp& app);
// Takes the page count of the document being opened for import (EditorApp::open_pdf_import):
// the window goes on with its first page, or closes with the reader's error.
void poll_pdf_open(EditorApp& app);
void export_window(EditorApp& app, const ThemePalette& pal, UiLanguage lang);

}  // namespace vx

// ui/app/desktop.h: the desktop services the interface asks for, behind one seam.
//
// File dialogs and the clipboard are the desktop's: the program fills this table with GTK
// (desktop_gtk.cpp), tests with fakes (app_test_support.h). Every call blocks the interface
// thread until the user answers (a dialog also until the program is asked to end, see
// DialogGiveUp); none answers "nothing" (a cancelled dialog, an empty
// clipboard, no desktop at all).
#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace vx {

// One named file type of a dialog: "Vexlen" for {"orrincomic"}. Extensions without the dot,
// in lower case; the dialogs match them in any letter case.
struct FileFilter {
  std::string name;
  std::vector<std::string> extensions;
};

struct FileDialogRequest {
  std::vector<FileFilter> filters;
  std::string default_name;  // save dialogs: the name filled in; its extension is appended
                             // to a chosen name that has none of the filters' extensions
  std::filesystem::path start_folder;  // where the dialog opens; empty: the home folder
};

// A picture on the clipboard: straight RGBA8, top row first. A desktop may leave `rgba` empty
// for a picture beyond the page decoder's limits: the paste refuses it by its size.
struct ClipboardImage {
  uint32_t width = 0, height = 0;
  std::vector<uint8_t> rgba;
};

struct Desktop {
  std::function<std::optional<std::filesystem::path>(const FileDialogRequest&)> open_file;
  std::function<std::optional<std::filesystem::path>(const FileDialogRequest&)> save_file;
  std::function<std::optional<std::filesystem::path>(const FileDialogRequest&)> pick_folder;  // no filters
  std::function<std::optional<ClipboardImage>()> clipboard_image;
  std::function<std::optional<std::string>()> clipboard_text;
};

// Asked a few times a second while a file dialog is open: true cancels the dialog as its
// Cancel button would (the program is asked to end, and the frame after the dialog answers
// that). A plain function, so that the desktop module can call into the program.
using DialogGiveUp = bool (*)();

// Answers nothing to everything: for a program without a desktop, and the default.
Desktop null_desktop();

}  // namespace vx
